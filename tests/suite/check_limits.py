#!/usr/bin/env python3
"""Checks that every test CTest knows has a time limit of its own, so that a
test that no longer ends fails at once instead of holding CI for CTest's
default of 1,500 seconds. zan_test() gives one to every test binary; a test
added with add_test must set its TIMEOUT property.

Arguments: the ctest program and the build folder."""
import json
import subprocess
import sys


def main(argv):
    if len(argv) != 2:
        sys.exit('usage: check_limits.py CTEST BUILD_DIR')
    ctest, build = argv
    out = subprocess.run([ctest, '--show-only=json-v1'], cwd=build, check=True,
                         capture_output=True, text=True).stdout
    tests = json.loads(out)['tests']
    missing = []
    for t in tests:
        props = {p['name']: p['value'] for p in t.get('properties', [])}
        if float(props.get('TIMEOUT', 0) or 0) <= 0:
            missing.append(t['name'])
    if missing:
        print('Tests without a time limit (give them a TIMEOUT):')
        for name in missing:
            print('  ' + name)
        return 1
    print(f'{len(tests)} tests, each with a time limit')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
