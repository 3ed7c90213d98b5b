#!/usr/bin/env python3
"""Every file a folder README names in backticks exists.

A backticked word counts when it looks like a file of the tree: a name or path
ending in one of the source tree's file endings (a `Name.*` or `Name.h/.cpp`
stands for its files); folders and pictures are places at run time as often. A path is read from the README's folder,
from each folder above it, from the same place under tests/, or (when its first
folder is no top-level one, e.g. `frame/parts/`) as the tail of a path in the
tree; a bare name is found anywhere in the tree. Build products (bin/, build/,
lib*.so, programs under bench/ and fuzz/) and system paths are not files of the
tree and are left alone. Prints each missing name; exits 1 if any.

Usage: scripts/readme-names.py [ROOT]
"""
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
FILES = subprocess.run(['git', '-C', ROOT, 'ls-files'], capture_output=True, text=True, check=True).stdout.split()
FILESET = set(FILES)
DIRS = {os.path.dirname(f) for f in FILES}
for d in list(DIRS):
    while d:
        DIRS.add(d)
        d = os.path.dirname(d)
BASENAMES = {os.path.basename(f) for f in FILES}
TOP = {f.split('/')[0] for f in FILES if '/' in f}
ENDINGS = ('cpp|h|hpp|c|md|txt|sh|py|xml|json|qrc|lang|cmake|ui|ico|svg|html|js|css|supp|conf|yml|yaml|ini|'
           'dic|aff|tsv|csv|sql|cfg')
LOOKS_LIKE_FILE = re.compile(r'\.(\*|' + ENDINGS + r')$')
WORD = re.compile(r'^[A-Za-z0-9_.\-/*]+$')


def pattern(name):
    return re.compile('^' + re.escape(name).replace(r'\*', '[^/]*') + '$')


def exists(rel):
    rel = os.path.normpath(rel)
    if rel.startswith('..'):
        return False
    if '*' in rel:
        rx = pattern(rel)
        return any(rx.match(f) for f in FILES) or any(rx.match(d) for d in DIRS)
    return rel in FILESET or rel in DIRS


def found(name, folder):
    if '/' not in name:
        rx = pattern(name)
        return any(rx.match(b) for b in BASENAMES)
    places, d = [], folder
    while True:
        places += [os.path.join(d, name), os.path.join('tests', d, name)]
        if not d:
            break
        d = os.path.dirname(d)
    if any(exists(p) for p in places):
        return True
    if name.split('/')[0] in TOP:
        return False
    tail = re.compile('.*' + re.escape('/' + os.path.normpath(name)).replace(r'\*', '[^/]*') + '$')
    return any(tail.match('/' + p) for p in FILES) or any(tail.match('/' + d) for d in DIRS)


def names_in(word):
    if not WORD.match(word) or word.startswith(('.', '/', '-')) or '://' in word:
        return []
    if re.match(r'^(bin|build|lib)/', word) or re.search(r'\.so(\.|$)', word):
        return []
    both = re.match(r'^(.*)\.(\w+)/\.(\w+)$', word)  # Name.h/.cpp
    names = [f'{both[1]}.{both[2]}', f'{both[1]}.{both[3]}'] if both else [word]
    # `Name.*` is a class's files; a lower-case `path.*` is a path of the
    # server's object tree (`settings.*`), a single letter a placeholder.
    return [n for n in names
            if LOOKS_LIKE_FILE.search(n) and not re.match(r'^([a-z]\w*|\w)\.\*$', n)]


missing = 0
for readme in FILES:
    if os.path.basename(readme) != 'README.md':
        continue
    folder = os.path.dirname(readme)
    with open(os.path.join(ROOT, readme), encoding='utf-8') as f:
        text = f.read()
    for word in re.findall(r'`([^`\n]+)`', text):
        for name in names_in(word.strip()):
            if re.match(r'^(bench|fuzz)/\w+$', name) and not exists(name):
                continue  # a program the build makes
            if not found(name, folder):
                missing += 1
                print(f'{readme}: `{name}` names no file of the tree')
sys.exit(1 if missing else 0)
