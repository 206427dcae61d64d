#!/usr/bin/env python3
"""What `gridhost --pack` packs of a game, over a game folder made here with
everything an author's folder may hold by accident: links out of it, a FIFO,
a link to /dev/zero, paths in comments, files its scripts write, hostile
names and list entries that reach for the packing machine's own files; and
that the files the game wrote while it ran here (through names held in
variables, with "w" and "r+") stay out. With --site TEMPLATES, also the site
`--pack web` makes of it with the web program of TEMPLATES, and its zip.

    python3 package_test.py GRIDHOST [--site TEMPLATES]
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import zipfile

gridhost = os.path.abspath(sys.argv[1])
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
                 ".config/defaults.lua", "what?.txt", "CON.txt", "line\nbreak.txt"):
        Write(os.path.join(game, name), name + "\n")
    with open(os.path.join(game.encode(), b"latin\xe9.txt"), "w") as file:
        file.write("not UTF-8\n")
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


def Pack(kind, game, out, *options, env=None):
    return subprocess.run([gridhost, "--pack", kind, *options, game, out], capture_output=True, text=True,
                          timeout=120, env=env)


def FakeWindowsProgram(top):
    """A stand-in for gridhost.exe: which files go with it is what counts."""
    folder = os.path.join(top, "windows-template")
    Write(os.path.join(folder, "gridhost.exe"), "MZ not a real program\n")
    return folder


def Zipped(path):
    """The zip's files below its top folder, and the top folder."""
    with zipfile.ZipFile(path) as archive:
        Check(archive.testzip() is None, f"{path}: an entry's CRC does not match")
        names = archive.namelist()
    tops = {name.split("/", 1)[0] for name in names}
    Check(len(tops) == 1, f"{path}: tops {sorted(tops)}")
    return {name.split("/", 1)[1] for name in names}, tops.pop()


def TestChoice(top, state):
    game = MakeGame(top)
    out = os.path.join(top, "paint.zip")
    result = Pack("windows", game, out, "--templates", FakeWindowsProgram(top), env=state)
    Check(result.returncode == 0, f"--pack windows failed: {result.stderr}")
    if result.returncode != 0:
        return
    names, folder = Zipped(out)
    Check(folder == "paint-windows-x86_64", f"the zip's folder: {folder}")
    expected = {"paint/FilesToLoad.lua", "paint/lib/board.lua", "paint/board-link.lua", "paint/highscores.txt",
                "paint/.config/defaults.lua", "common/ui.lua",
                "paint/gridhost.exe", "README.txt", "LICENSE-gridhost.txt"}
    Check(names == expected, f"packed {sorted(names)}, expected {sorted(expected)}")
    with zipfile.ZipFile(out) as archive:
        Check(archive.read(folder + "/paint/board-link.lua") == b"Board = {}\n",
              "a link inside the folder packs its target's bytes")
        Check(b"double-click gridhost.exe" in archive.read(folder + "/README.txt"), "the README names the program")
    out = result.stdout
    for line in ["packs FilesToLoad.lua", "packs highscores.txt", "packs ../common/ui.lua (outside the folder",
                 "leaves out picture.txt: the scripts write it (FilesToLoad.lua:7)",
                 "leaves out autosave.txt: the scripts write it (FilesToLoad.lua:9)",
                 "leaves out key: a link that leaves the folder", "leaves out zero: a link that leaves the folder",
                 "leaves out pipe: a FIFO", "leaves out shared/: a link to a folder", "leaves out .git/: hidden",
                 "leaves out drafts/old.lua: left out by FilesToPack.txt",
                 "leaves out what?.txt: a name that not every system can hold",
                 "leaves out CON.txt: a name that not every system can hold",
                 "suggests ../common/extra.lua: FilesToLoad.lua:11 names it",
                 "the game's folder is paint/ in the package"]:
        Check(line in out, f"the report lacks {line!r}:\n{out}")
    # Paths in comments and inside other strings are not the script's.
    for word in ("hostname", "secret", "quoted"):
        Check(word not in out, f"the report names {word}:\n{out}")


# Entries of FilesToPack.txt that no package may hold, and what is said: an
# outside path reaches only below the folder that holds the game's folder.
BAD_LISTS = [
    ("/etc/hostname", "is an absolute path"),
    ("../../../../../../../../../../proc/self/environ", "lies outside"),
    ("../../../../../../../../../../etc/passwd", "lies outside"),
    ("../../../../../../../../../../dev/zero", "lies outside"),
    ("../../id_rsa", "lies outside"),
    ("../common/passwd-link", "leads to /etc/passwd, outside"),
    ("../common/proc-link", "leads to /proc/"),
    ("../.ssh/id_rsa", "is hidden, or in a hidden folder"),
    ("../missing.lua", "is not a regular file"),
    ("zero", "cannot be packed (a link that leaves the folder)"),
    ("-../common", "is not inside the game's folder"),
]


def TestBadLists(top):
    for number, (entry, said) in enumerate(BAD_LISTS):
        games = os.path.join(top, f"bad{number}", "author", "games")
        game = os.path.join(games, "game")
        Write(os.path.join(game, "FilesToLoad.lua"), "function Update() return true end\n")
        Write(os.path.join(game, "FilesToPack.txt"), "# only this:\n" + entry + "\n")
        Write(os.path.join(games, ".ssh", "id_rsa"), "PRIVATE KEY\n")
        Write(os.path.join(top, f"bad{number}", "author", "id_rsa"), "PRIVATE KEY\n")
        os.makedirs(os.path.join(games, "common"))
        os.symlink("/etc/passwd", os.path.join(games, "common", "passwd-link"))
        os.symlink("/proc/self/environ", os.path.join(games, "common", "proc-link"))
        os.symlink("/dev/zero", os.path.join(game, "zero"))
        out = os.path.join(top, f"bad{number}", "out.zip")
        result = Pack("windows", game, out, "--templates", FakeWindowsProgram(top))
        # The refusal names the entry, and where it is.
        Check(result.returncode == 1 and said in result.stderr and f"FilesToPack.txt:2: {entry.lstrip('-')}"
              in result.stderr.replace("FilesToPack.txt:2: -", "FilesToPack.txt:2: "),
              f"list {entry!r}: status {result.returncode}, said {result.stderr!r}")
        Check(not os.path.exists(out), f"list {entry!r}: a zip was written")


# A game that saves through names held in variables, as games do: a score
# file written ("w") and a saved state changed in place ("r+"), and an
# io.output through a name made at run time.
SAVING_GAME = """\
SCORE_FILE = "scores.txt"
local saves = { state = "save" .. ".dat" }
function Update()
    local scores = assert(io.open(SCORE_FILE, "w"))
    scores:write("100\\n")
    scores:close()
    local state = assert(io.open(saves.state, "r+"))
    state:write("level 2")
    state:close()
    io.output("lo" .. "g.txt")
    io.write("played\\n")
    io.output():close()
    local reading = assert(io.open("levels.txt", saves.mode or "r"))
    reading:close()
    return true
end
function Draw() end
"""


def TestSavesLeftOut(top, state):
    game = os.path.join(top, "saving", "breakout")
    Write(os.path.join(game, "FilesToLoad.lua"), SAVING_GAME)
    for name in ("save.dat", "levels.txt"):
        Write(os.path.join(game, name), "level 1\n")
    # The author plays it once, without a terminal: it saves and ends.
    played = subprocess.run([gridhost, game], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                            timeout=60, env=state)
    Check(played.returncode == 0, f"the game's run: {played.returncode} {played.stderr}")
    with open(os.path.join(game, "scores.txt")) as file:
        Check(file.read() == "100\n", "the game saved its score")
    # Noted outside the folder, in the user's state folder, nothing inside.
    Check(sorted(os.listdir(game)) == ["FilesToLoad.lua", "levels.txt", "log.txt", "save.dat", "scores.txt"],
          f"the game's folder holds {sorted(os.listdir(game))}")
    records = os.path.join(state["XDG_STATE_HOME"], "gridhost", "written")
    Check(os.path.isdir(records) and len(os.listdir(records)) == 1, "one record of the game's saves")
    out = os.path.join(top, "saving", "breakout.zip")
    result = Pack("windows", game, out, "--templates", FakeWindowsProgram(top), env=state)
    Check(result.returncode == 0, f"--pack after playing: {result.stderr}")
    if result.returncode != 0:
        return
    names, _ = Zipped(out)
    # The game's folder is the package's top: it names no file outside.
    Check("FilesToLoad.lua" in names and "levels.txt" in names, f"packed {sorted(names)}")
    for name in ("scores.txt", "save.dat", "log.txt"):
        Check(name not in names, f"{name}, which the game wrote here, was packed")
        Check(f"leaves out {name}: the game wrote it when it ran here" in result.stdout,
              f"the report on {name}:\n{result.stdout}")
    # Listed, a saved file is the game's starting state all the same.
    Write(os.path.join(game, "FilesToPack.txt"), "save.dat\n")
    result = Pack("windows", game, out, "--templates", FakeWindowsProgram(top), env=state)
    names, _ = Zipped(out)
    Check("save.dat" in names and "scores.txt" not in names, f"listed: packed {sorted(names)}")


def TestQuietGame(top, state):
    """A game that writes nothing leaves no record."""
    game = os.path.join(top, "quiet", "game")
    Write(os.path.join(game, "FilesToLoad.lua"), "function Update() return true end\nfunction Draw() end\n")
    quiet = {**state, "XDG_STATE_HOME": os.path.join(top, "quiet", "state")}
    played = subprocess.run([gridhost, game], stdin=subprocess.DEVNULL, capture_output=True, timeout=60, env=quiet)
    Check(played.returncode == 0, f"the quiet game's run: {played.returncode}")
    Check(not os.path.exists(quiet["XDG_STATE_HOME"]), "a game that writes nothing left a record")


def TestOutsideTheFolder(top):
    """The package may not land where the game's next package would take it."""
    game = MakeGame(os.path.join(top, "inside"))
    result = subprocess.run([gridhost, "--pack", "windows", "--templates", FakeWindowsProgram(top), "."],
                            cwd=game, capture_output=True, text=True, timeout=60)
    Check(result.returncode == 1 and "lies inside the game's folder" in result.stderr,
          f"packing into the game's folder: {result.returncode} {result.stderr!r}")
    Check(not [name for name in os.listdir(game) if name.endswith(".zip")], "a zip in the game's folder")


def TestSite(top, templates):
    game = MakeGame(os.path.join(top, "site"))
    Write(os.path.join(game, "GameInfo.txt"), "# Paint's own name\ntitle = Paint <&> \"all\"\nname = paint-it\n")
    out = os.path.join(top, "site", "out")
    result = Pack("web", game, out, "--zip", "--templates", templates)
    Check(result.returncode == 0, f"--pack web failed: {result.stderr}")
    if result.returncode != 0:
        return
    Check("packs ../common/ui.lua" in result.stdout, f"--pack web does not show what it packs:\n{result.stdout}")
    # No path of this machine: not the game's, not the site's, not the author's.
    for name in os.listdir(out):
        with open(os.path.join(out, name), "rb") as file:
            data = file.read()
        for path in (game, out, top, os.path.realpath(top)):
            Check(path.encode() not in data, f"{name} holds {path}")
    with open(os.path.join(out, "game.js")) as file:
        script = file.read()
    facts = json.loads(script[script.index("{"):script.rindex("}") + 1])
    Check(facts["directory"] == "/game/paint" and facts["name"] == "paint-it", f"game.js: {facts}")
    Check(facts["title"] == 'Paint <&> "all"' and "<" not in script, f"the title in game.js: {script}")
    # game.data is the listed files' bytes, one after another.
    with open(os.path.join(out, "game.data"), "rb") as file:
        data = file.read()
    at = 0
    for path, size in facts["files"]:
        source = os.path.join(top, "site", "author", "games", path)
        with open(os.path.realpath(source), "rb") as file:
            Check(data[at:at + size] == file.read(), f"game.data at {path}")
        at += size
    Check(at == len(data), "game.data holds more than game.js lists")
    names, _ = set(zipfile.ZipFile(out + ".zip").namelist()), None
    Check(names == set(os.listdir(out)), f"the zip holds {sorted(names)}, the site {sorted(os.listdir(out))}")
    Check("index.html" in names and "gridhost-sw.js" in names, "index.html and the service worker at the zip's top")
    # Every script the page loads.
    with open(os.path.join(out, "index.html")) as file:
        loaded = re.findall(r'<script src="([^"]+)"', file.read())
    Check(loaded and set(loaded) <= names, f"the page loads {loaded}; the site holds {sorted(names)}")


with tempfile.TemporaryDirectory() as top:
    # The records of saved files go to a state folder of the test's own.
    state = {**os.environ, "XDG_STATE_HOME": os.path.join(top, "state")}
    TestChoice(top, state)
    TestBadLists(top)
    TestSavesLeftOut(top, state)
    TestQuietGame(top, state)
    TestOutsideTheFolder(top)
    if "--site" in sys.argv:
        TestSite(top, os.path.abspath(sys.argv[sys.argv.index("--site") + 1]))
for failure in failures:
    print("FAIL " + failure)
print(f"package tests: {'failed' if failures else 'passed'} ({len(failures)} failures)")
sys.exit(1 if failures else 0)
