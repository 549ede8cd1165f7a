#!/usr/bin/env python3
"""Checks that each of the project's static libraries uses only symbols that
it defines itself or that a library it declares below it defines.

Arguments: --nm NM, then one NAME=PATH=BELOW per library, BELOW being the
comma-separated names of every library below it (cmake/ZanLayers.cmake).
A symbol used by one library and defined (strongly) only by a library that is
not below it is a call that goes up: it links only because of the order of the
link line, and the lower library cannot be linked on its own.
"""
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def symbols(nm, path):
    """(strong definitions, undefined references) of an archive."""
    out = subprocess.run([nm, '--format=posix', '--extern-only', path],
                         check=True, capture_output=True, text=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        # "name type [value size]"; archive member headers end with ':'.
        if len(parts) < 2 or parts[0].endswith(':'):
            continue
        name, kind = parts[0], parts[1]
        if kind == 'U':
            undefined.add(name)
        elif kind in 'TDBRCGS':  # strong; weak ones (W, V, u) are inline copies
            defined.add(name)
    return defined, undefined - defined


def demangle(names):
    try:
        out = subprocess.run(['c++filt'], input='\n'.join(names) + '\n', check=True,
                             capture_output=True, text=True).stdout.splitlines()
        return out if len(out) == len(names) else names
    except OSError:
        return names


def main(argv):
    if len(argv) < 3 or argv[0] != '--nm':
        sys.exit('usage: check_layers.py --nm NM NAME=PATH=BELOW...')
    nm = argv[1]
    libs = {}
    for arg in argv[2:]:
        name, path, below = arg.split('=', 2)
        libs[name] = (path, set(filter(None, below.split(','))))
    # nm runs once per archive; the archives are read side by side.
    with ThreadPoolExecutor() as pool:
        tables = dict(zip(libs, pool.map(lambda lib: symbols(nm, lib[0]), libs.values())))
    defs = {name: d for name, (d, _) in tables.items()}
    refs = {name: r for name, (_, r) in tables.items()}
    owner = {}
    for name, names in defs.items():
        for s in names:
            owner.setdefault(s, set()).add(name)
    faults = []
    for name, (_, below) in sorted(libs.items()):
        for s in sorted(refs[name]):
            owners = owner.get(s)
            if owners and not owners & (below | {name}):
                faults.append((name, s, ', '.join(sorted(owners))))
    if faults:
        readable = demangle([s for _, s, _ in faults])
        print('Calls that go up between libraries (declare the dependency or move the code):')
        for (name, _, owners), s in zip(faults, readable):
            print(f'  {name} uses {s}, defined in {owners}, which is not below it')
        return 1
    print(f'{len(libs)} libraries, every symbol they use is theirs or below them')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
