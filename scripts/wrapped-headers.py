#!/usr/bin/env python3
"""No file includes a library header that has a wrapper of ours, but the wrapper.

A wrapper checks what the library needs of the files that include it (the
switches the library was built with, say) and refuses to compile without it;
an include of the library's header itself would go round that check. Reads
every tracked C++ file, the working tree's copy where there is one; prints
each include that goes round its wrapper; exits 1 if any.

Usage: scripts/wrapped-headers.py [ROOT]
"""
import os
import re
import subprocess
import sys

# The library's header -> the wrapper every other file includes instead.
WRAPPED = {
    'httplib.h': 'testserver/HttpLib.h',
}

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
FILES = subprocess.run(['git', '-C', ROOT, 'ls-files', '*.cpp', '*.h', '*.hpp', '*.cc', '*.c'],
                       capture_output=True, text=True, check=True).stdout.split()
INCLUDE = re.compile(r'^\s*#\s*include(?:_next)?\s*[<"]([^>"]+)[>"]')

found = []
for rel in FILES:
    path = os.path.join(ROOT, rel)
    if not os.path.isfile(path):
        continue
    with open(path, encoding='utf-8', errors='replace') as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            wrapper = WRAPPED.get(name) or WRAPPED.get(os.path.basename(name))
            if wrapper and rel != wrapper:
                found.append(f'{rel}:{number}: includes {name}; include "{wrapper}" instead')
for line in found:
    print(line)
sys.exit(1 if found else 0)
