#!/usr/bin/env python3
"""Lists the files a game needs in the browser, for scripts/package-web.sh.

The game is its folder, whole (scripts may read any of its files), and every
file outside it that its scripts name in LoadFile, dofile, loadfile or
io.open with a literal path, followed through the files so found. Paths in
scripts are relative to the game's folder, the current directory of the run.

Prints the folder that holds them all, then the game's folder relative to
it, then each file relative to it; one per line.
"""
import os
import re
import sys

NAMED = re.compile(r"""(?:LoadFile|dofile|loadfile|io\.open)\s*\(?\s*(["'])([^"'\n]+)\1""")


def main():
    game = os.path.realpath(sys.argv[1])
    if not os.path.isfile(os.path.join(game, "FilesToLoad.lua")):
        sys.exit(f"web-game-files: {sys.argv[1]} holds no FilesToLoad.lua")
    files = set()
    for folder, subfolders, names in os.walk(game):
        subfolders[:] = [name for name in subfolders if not name.startswith(".")]
        files.update(os.path.join(folder, name) for name in names if not name.startswith("."))
    pending = [path for path in files if path.endswith(".lua")]
    while pending:
        with open(pending.pop(), encoding="latin-1") as source:
            text = source.read()
        for match in NAMED.finditer(text):
            named = match.group(2)
            if os.path.isabs(named):
                print(f"web-game-files: {named} is an absolute path; left out", file=sys.stderr)
                continue
            path = os.path.realpath(os.path.join(game, named))
            if path not in files and os.path.isfile(path):
                files.add(path)
                if path.endswith(".lua"):
                    pending.append(path)
    root = os.path.commonpath([game] + sorted(files))
    print(root)
    print(os.path.relpath(game, root))
    for path in sorted(files):
        print(os.path.relpath(path, root))


main()
