#!/usr/bin/env python3
"""Generates the observation hub's watch list: the watched routines and the
watched call sites.

  python3 core/gen/gen_obs.py           writes present/obs_watch.cpp
  python3 core/gen/gen_obs.py --check   fails when it is out of date

The sources are the project's own tables:
  game_functions.tsv  the probe channel and the watched phases of every game
                      function (columns probe and phases)
  callsites.tsv       the fixed call sites; those whose call instruction is
                      known (column call) are the watched ones
  frames.tsv          the address of the one run-time routine that is watched
                      (_ErrorMessage, channel 0, entry only)

OBS_PROBES has one row per channel, 0 to the highest, sorted by address; a
channel no routine takes keeps its place with a row of phase bits 0 at an
address that keeps the order (the address after the row before it).
OBS_CALLSITES is sorted by routine address, then by key (the call's return
address); its name is "<routine>@<call address>". The test obs_watch_fresh
runs --check.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True

import tsv_table  # noqa: E402
from tsv_table import TableError, fmt_addr, parse_addr  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
GEN = os.path.join(ROOT, 'core', 'gen')
OUT = os.path.join(ROOT, 'present', 'obs_watch.cpp')

GAME_COLUMNS = ['name', 'address', 'origin', 'params', 'result', 'conv', 'far', 'probe',
                'phases', 'kind', 'ds', 'saves', 'locals', 'cx', 'source']
SITE_COLUMNS = ['ret', 'call', 'caller', 'callee', 'same', 'ordinal', 'note']

# Watched routines of the run-time library (not in game_functions.tsv): name,
# channel, phase bits; the address comes from frames.tsv ('rt_' + name).
RUNTIME_PROBES = [('_ErrorMessage', 0, 1)]


def read_frames(path):
    rows = {}
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.startswith('#'):
                continue
            cells = line.rstrip('\n').split('\t')
            if len(cells) >= 2:
                rows[cells[0]] = (f'{path}:{number}', cells[1])
    return rows


def build():
    games = tsv_table.read_tsv(os.path.join(GEN, 'game_functions.tsv'), GAME_COLUMNS,
                               'core/gen/game_functions.tsv')
    by_name = {}
    probes = {}  # channel -> (address, name, phases)
    for where, row in games:
        a = parse_addr(row['address'], where)
        by_name[row['name']] = a
        if row['probe'] == '-':
            if row['phases'] != '0':
                raise TableError(f'{where}: phases without a probe channel')
            continue
        channel = int(row['probe'])
        phases = int(row['phases'])
        if phases not in (1, 2, 3):
            raise TableError(f'{where}: a watched function needs phases 1, 2 or 3')
        if channel in probes:
            raise TableError(f'{where}: probe channel {channel} given twice')
        probes[channel] = (a, row['name'], phases)
    frames = read_frames(os.path.join(GEN, 'frames.tsv'))
    for name, channel, phases in RUNTIME_PROBES:
        if ('rt_' + name) not in frames:
            raise TableError(f'core/gen/frames.tsv: no row for rt_{name}')
        where, text = frames['rt_' + name]
        if channel in probes:
            raise TableError(f'{where}: probe channel {channel} given twice')
        probes[channel] = (parse_addr(text, where), name, phases)

    rows = []
    last = max(probes)
    previous = 0
    for channel in range(last + 1):
        if channel in probes:
            a, name, phases = probes[channel]
            if a <= previous:
                raise TableError(f'probe channel {channel} ({name}) breaks the address order')
            rows.append((a, name, phases))
        else:
            a = previous + 1  # keeps the order; never a routine's entry
            if channel + 1 in probes and a >= probes[channel + 1][0]:
                raise TableError(f'no room for the unused probe channel {channel}')
            rows.append((a, '', 0))
        previous = rows[-1][0]

    sites = []
    for where, row in tsv_table.read_tsv(os.path.join(GEN, 'callsites.tsv'), SITE_COLUMNS,
                                         'core/gen/callsites.tsv'):
        if row['call'] == '-':
            continue
        callee = row['callee']
        if callee not in by_name:
            raise TableError(f'{where}: a watched call site needs a named game function')
        call = parse_addr(row['call'], where)
        ret = parse_addr(row['ret'], where)
        step = 3 if row['same'] == '1' else 5
        if ret != call + step:
            raise TableError(f'{where}: the return address is not the call + {step}')
        routine = by_name[callee]
        sites.append((routine, ret, f'{callee}@{fmt_addr(call)}'))
    sites.sort(key=lambda s: (s[0], s[1]))
    return rows, sites


def render(rows, sites):
    out = ['// Generated by core/gen/gen_obs.py from core/gen/game_functions.tsv,',
           '// core/gen/callsites.tsv and core/gen/frames.tsv; do not edit.',
           '#include "present/obs_hub.h"', '',
           '// The watched routines by address; the row number is the probe channel.',
           f'const ObsProbeRow OBS_PROBES[{len(rows)}] = {{']
    for channel, (a, name, phases) in enumerate(rows):
        out.append(f'    {{0x{a:08X}, "{name}", {phases}, 1}},  // {channel}')
    out.append('};')
    out.append('')
    out.append('// The watched call sites by routine, then by key (the return address);')
    out.append('// the row number is the call-site index.')
    out.append(f'const ObsCallsiteRow OBS_CALLSITES[{len(sites)}] = {{')
    for routine, key, name in sites:
        out.append(f'    {{0x{routine:08X}, 0x{key:08X}, 1, "{name}"}},')
    out.append('};')
    return '\n'.join(out) + '\n'


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--check', action='store_true')
    args = parser.parse_args()
    try:
        text = render(*build())
    except TableError as e:
        print(f'gen_obs: {e}', file=sys.stderr)
        return 1
    if tsv_table.sync_outputs(ROOT, {os.path.relpath(OUT, ROOT): text}, args.check) and args.check:
        print('gen_obs: present/obs_watch.cpp is out of date; run python3 core/gen/gen_obs.py',
              file=sys.stderr)
        return 1
    return 0

if __name__ == '__main__':
    sys.exit(main())
