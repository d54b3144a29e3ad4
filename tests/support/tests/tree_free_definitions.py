#!/usr/bin/env python3
"""Lists the compile commands whose macro definitions name the checkout or
the build folder, and fails when there is one.

    tree_free_definitions.py <compile_commands.json> <checkout> <build folder>

Such an object is compiled again in every clone whatever the compiler cache
holds. A test names the tree's files through station_test_paths() instead.
"""
import json
import os
import shlex
import sys


def definitions(command):
    words = shlex.split(command)
    for index, word in enumerate(words):
        if word == "-D" and index + 1 < len(words):
            yield words[index + 1]
        elif word.startswith("-D") and len(word) > 2:
            yield word[2:]


def offenders(entries, roots):
    found = {}
    for entry in entries:
        command = entry.get("command") or " ".join(shlex.quote(a) for a in entry.get("arguments", []))
        for definition in definitions(command):
            name, _, value = definition.partition("=")
            if any(root in value for root in roots):
                found.setdefault(name, []).append(os.path.relpath(entry["file"], entry.get("directory", ".")))
    return found


def main(arguments):
    if len(arguments) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    database, *roots = arguments
    with open(database, encoding="utf-8") as file:
        entries = json.load(file)
    roots = [os.path.realpath(root) for root in roots] + [os.path.abspath(root) for root in roots]
    found = offenders(entries, sorted(set(roots)))
    for name, files in sorted(found.items()):
        print(f"{name} names the tree in {len(files)} compile commands, such as {files[0]}")
    print(f"{len(entries)} compile commands, {sum(len(f) for f in found.values())} with a folder of the tree in a definition")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
