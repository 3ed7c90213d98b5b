#!/usr/bin/env python3
"""Checks that every C++ file the batched build hides compiles on its own.

The test command's builds compile each target's files in batches of eight,
and a file in a batch also sees what the files before it included and
declared: a missing include or a helper borrowed from a neighbour compiles
there and fails in a build without batches (a packager's, a developer's).
The first file of each batch, and the files that compile outside a batch,
are already compiled alone by that build. Each of the others is parsed alone
here, front end only (-fsyntax-only), with its batch's own flags (the
project's warnings as errors), several at once.

Usage: compile-alone.py <configured build tree with batches> <jobs>
"""
import json
import os
import re
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

INCLUDE = re.compile(r'^#include "(.+)"$', re.MULTILINE)


def hidden_files(tree):
    """(source, directory, arguments) for each file that only ever compiles after another in its batch."""
    with open(os.path.join(tree, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    alone, hidden = set(), {}
    for entry in entries:
        source = os.path.join(entry["directory"], entry["file"])
        args = entry.get("arguments") or shlex.split(entry["command"])
        if not os.path.basename(source).startswith("unity_"):
            alone.add(os.path.realpath(source))
            continue
        with open(source, encoding="utf-8") as f:
            members = INCLUDE.findall(f.read())
        for position, member in enumerate(members):
            member = os.path.realpath(member)
            if position == 0:
                alone.add(member)
            elif member not in hidden:
                hidden[member] = (entry["directory"], [member if a == entry["file"] else a for a in args])
    for source in sorted(set(hidden) - alone):
        directory, args = hidden[source]
        out, skip = [], False
        for arg in args:
            if skip:
                skip = False
            elif arg in ("-o", "-MF", "-MT", "-MQ"):
                skip = True
            elif arg in ("-c", "-MD", "-MMD") or arg.startswith(("-fsanitize", "-fno-sanitize", "-g")):
                continue  # no object is made: code generation's flags only cost time
            else:
                out.append(arg)
        yield source, directory, out + ["-fsyntax-only"]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    tree, jobs = sys.argv[1], int(sys.argv[2])
    root = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    todo = list(hidden_files(tree))
    start = time.monotonic()

    def check(item):
        source, directory, args = item
        done = subprocess.run(args, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return source, done.returncode, done.stdout

    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, code, output in pool.map(check, todo):
            if code != 0:
                failed.append(os.path.relpath(source, root))
                sys.stdout.write(output)
    took = time.monotonic() - start
    print(f"== {len(todo)} files that the build compiles after others in a batch, compiled alone in {took:.0f}s")
    for name in failed:
        print(f"!! does not compile on its own: {name}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
