#!/usr/bin/env python3
"""Checks the include arrows that the link graph cannot see: folders of one
library, or a library that reaches a lower one past the layer meant to stand
between them (cmake/ZanLayers.cmake names the rules).

Arguments: the source root, then one rule per argument, FROM[,FROM...]:TO. A
FROM is a folder (its own sources only) or a folder followed by "/**" (with
its subfolders); TO is the folder whose headers those sources may not
include (with its subfolders). Only the project's own includes count
("folder/header.h", as every source writes them).
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_ENDINGS = ('.cpp', '.h')


def matches(folder, pattern):
    if pattern.endswith('/**'):
        base = pattern[:-3]
        return folder == base or folder.startswith(base + '/')
    return folder == pattern


def main(argv):
    if len(argv) < 2:
        sys.exit('usage: check_includes.py ROOT FROM[,FROM...]:TO...')
    root = argv[0]
    rules = []
    for arg in argv[1:]:
        sources, target = arg.rsplit(':', 1)
        rules.append((sources.split(','), target.rstrip('/') + '/'))
    faults = []
    folders = sorted({pattern[:-3] if pattern.endswith('/**') else pattern
                      for patterns, _ in rules for pattern in patterns})
    seen = set()
    for top in folders:
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            folder = os.path.relpath(dirpath, root)
            for name in sorted(files):
                path = os.path.join(folder, name)
                if not name.endswith(SOURCE_ENDINGS) or path in seen:
                    continue
                seen.add(path)
                with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                    included = INCLUDE.findall(f.read())
                for patterns, target in rules:
                    if not any(matches(folder, p) for p in patterns):
                        continue
                    for header in included:
                        if header.startswith(target):
                            faults.append((path, header, ','.join(patterns)))
    if faults:
        print('Includes that point the wrong way (go through the layer between, or move the code):')
        for path, header, patterns in faults:
            print(f'  {path} includes {header} ({patterns} may not)')
        return 1
    print(f'{len(rules)} include rules hold over {len(seen)} sources')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
