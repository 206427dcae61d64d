#!/usr/bin/env python3
"""What a package of a game holds (scripts/game-files.py, which both
scripts/package-web.sh and scripts/package-windows.sh use), over a game
folder made here with everything an author's folder may hold by accident:
links out of it, a FIFO, a link to /dev/zero, paths in comments, saved files.
With --site, also the site package-web.sh makes of it, and its zip.

    python3 package_test.py REPO [--site]
"""
import os
import re
import subprocess
import sys
import tempfile
import zipfile

repo = sys.argv[1]
failures = []


def Check(condition, what):
    if not condition:
        failures.append(what)


def Write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text)


GAME = """\
-- LoadFile("../../etc/hostname") once; not any more.
--[[ dofile("../secret.lua") ]]
LoadFile("../common/ui.lua")
LoadFile("lib/board.lua")
local note = "dofile('../common/quoted.lua') in a string"
function Save()
    local picture = io.open("picture.txt", "w")
    local scores = io.open("highscores.txt", "w")
    os.rename("autosave.tmp", "autosave.txt")
end
function Extra() dofile("../common/extra.lua") end
function Update() return true end
function Draw() end
"""

LIST = """\
# Beyond the folder:
../common/ui.lua
# Written by the game, shipped all the same:
highscores.txt
-drafts
.config/defaults.lua
"""


def MakeGame(top):
    """An author's tree; returns the game's folder."""
    games = os.path.join(top, "author", "games")
    game = os.path.join(games, "paint")
    Write(os.path.join(game, "FilesToLoad.lua"), GAME)
    Write(os.path.join(game, "FilesToPack.txt"), LIST)
    Write(os.path.join(game, "lib", "board.lua"), "Board = {}\n")
    for name in ("picture.txt", "highscores.txt", "autosave.txt", "drafts/old.lua", ".git/config", ".hidden",
                 ".config/defaults.lua"):
        Write(os.path.join(game, name), name + "\n")
    Write(os.path.join(games, "common", "ui.lua"), "UI = {}\n")
    Write(os.path.join(games, "common", "extra.lua"), "Extra = {}\n")
    Write(os.path.join(games, "common", "quoted.lua"), "Quoted = {}\n")
    Write(os.path.join(games, "secret.lua"), "secret\n")
    Write(os.path.join(top, "author", "etc", "hostname"), "the author's machine\n")
    Write(os.path.join(top, "author", "id_rsa"), "PRIVATE KEY\n")
    os.symlink(os.path.join(top, "author", "id_rsa"), os.path.join(game, "key"))
    os.symlink("lib/board.lua", os.path.join(game, "board-link.lua"))
    os.symlink("/dev/zero", os.path.join(game, "zero"))
    os.symlink("../common", os.path.join(game, "shared"))
    os.mkfifo(os.path.join(game, "pipe"))
    return game


def Run(game, stage):
    return subprocess.run([sys.executable, os.path.join(repo, "scripts", "game-files.py"), game, stage],
                          capture_output=True, text=True, timeout=60)


def Staged(stage):
    found = set()
    for top, _, names in os.walk(os.path.join(stage, "files")):
        for name in names:
            found.add(os.path.relpath(os.path.join(top, name), os.path.join(stage, "files")))
    return found


def TestChoice(top):
    game = MakeGame(top)
    stage = os.path.join(top, "stage")
    result = Run(game, stage)
    Check(result.returncode == 0, f"game-files failed: {result.stderr}")
    expected = {"paint/FilesToLoad.lua", "paint/lib/board.lua", "paint/board-link.lua", "paint/highscores.txt",
                "paint/.config/defaults.lua", "common/ui.lua"}
    Check(Staged(stage) == expected, f"packed {sorted(Staged(stage))}, expected {sorted(expected)}")
    with open(os.path.join(stage, "files", "paint", "board-link.lua")) as link:
        Check(link.read() == "Board = {}\n", "a link inside the folder packs its target's bytes")
    with open(os.path.join(stage, "folder")) as folder:
        Check(folder.read() == "paint\n", "the game's place in the package")
    out = result.stdout
    for line in ["packs FilesToLoad.lua", "packs highscores.txt", "packs ../common/ui.lua (outside the folder",
                 "leaves out picture.txt: the scripts write it (FilesToLoad.lua:7)",
                 "leaves out autosave.txt: the scripts write it (FilesToLoad.lua:9)",
                 "leaves out key: a link that leaves the folder", "leaves out zero: a link that leaves the folder",
                 "leaves out pipe: a FIFO", "leaves out shared/: a link to a folder", "leaves out .git/: hidden",
                 "leaves out drafts/old.lua: left out by FilesToPack.txt",
                 "suggests ../common/extra.lua: FilesToLoad.lua:11 names it"]:
        Check(line in out, f"the report lacks {line!r}:\n{out}")
    # Paths in comments and inside other strings are not the script's.
    for word in ("hostname", "secret", "quoted"):
        Check(word not in out, f"the report names {word}:\n{out}")


# Entries of FilesToPack.txt that no package may hold, and what is said.
BAD_LISTS = [
    ("/etc/hostname", "is an absolute path"),
    ("../../../../../../../../../../dev/zero", "is not a regular file"),
    ("../missing.lua", "is not a regular file"),
    ("zero", "cannot be packed (a link that leaves the folder)"),
    ("-../common", "is not inside the game's folder"),
]


def TestBadLists(top):
    for number, (entry, said) in enumerate(BAD_LISTS):
        game = os.path.join(top, f"bad{number}", "game")
        Write(os.path.join(game, "FilesToLoad.lua"), "function Update() return true end\n")
        Write(os.path.join(game, "FilesToPack.txt"), entry + "\n")
        os.symlink("/dev/zero", os.path.join(game, "zero"))
        stage = os.path.join(top, f"bad{number}", "stage")
        result = Run(game, stage)
        Check(result.returncode != 0 and said in result.stderr,
              f"list {entry!r}: status {result.returncode}, said {result.stderr!r}")
        Check(not os.path.exists(os.path.join(stage, "files")), f"list {entry!r}: files staged")


def TestSite(top):
    game = MakeGame(os.path.join(top, "site"))
    out = os.path.join(top, "site", "out")
    result = subprocess.run(["sh", os.path.join(repo, "scripts", "package-web.sh"), game, out, "--zip"],
                            capture_output=True, text=True, timeout=300, env={**os.environ, "GRIDHOST_WEB_BUILT": "1"})
    Check(result.returncode == 0, f"package-web failed: {result.stderr}")
    if result.returncode != 0:
        return
    Check("packs ../common/ui.lua" in result.stdout, f"package-web does not show what it packs:\n{result.stdout}")
    # No path of this machine: not the game's, not the site's, not the author's.
    for name in os.listdir(out):
        with open(os.path.join(out, name), "rb") as file:
            data = file.read()
        for path in (game, out, top, os.path.realpath(top)):
            Check(path.encode() not in data, f"{name} holds {path}")
    with open(os.path.join(out, "game.js")) as file:
        Check('"directory": "/game/paint"' in file.read(), "game.js places the game at /game/paint")
    with zipfile.ZipFile(out + ".zip") as archive:
        names = set(archive.namelist())
    Check(names == set(os.listdir(out)), f"the zip holds {sorted(names)}, the site {sorted(os.listdir(out))}")
    Check("index.html" in names and "gridhost-sw.js" in names, "index.html and the service worker at the zip's top")
    # Every script the page loads, those the build writes among them.
    with open(os.path.join(out, "index.html")) as file:
        loaded = re.findall(r'<script src="([^"]+)"', file.read())
    Check(loaded and set(loaded) <= names,
          f"the page loads {loaded}; the site holds {sorted(names)}")


with tempfile.TemporaryDirectory() as top:
    TestChoice(top)
    TestBadLists(top)
    if "--site" in sys.argv:
        TestSite(top)
for failure in failures:
    print("FAIL " + failure)
print(f"package tests: {'failed' if failures else 'passed'} ({len(failures)} failures)")
sys.exit(1 if failures else 0)
