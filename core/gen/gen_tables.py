#!/usr/bin/env python3
"""Generates the frame-record and global-variable tables from their TSV files.

The TSV files are the one source of truth; the generated C++ is checked in so
that readers can grep it, and `--check` (run by the vm tests) fails when a
generated file is out of date.

  gen_tables.py frames  TSV OUT_H OUT_CPP --table NAME [--fixed FILE] [--check]
  gen_tables.py globals TSV OUT_H OUT_CPP OUT_VARS_H --records RECORDS_TSV [--check]
  gen_tables.py records TSV OUT_H [--check]
  gen_tables.py next-placeholder TSV SELECTOR   (prints the next free placeholder)

Frames TSV columns (tab-separated; '#' starts a comment line):
  name      the function's native name (WinMain, rt_strlen, ...)
  address   SSSS:OOOO, its 16-bit entry address
  origin    'fixed' (the known entry address) or 'placeholder' (see below)
  args      argument bytes
  popped    argument bytes the function removes itself (0 or args)
  kind      0 no BP frame, 1 far Windows prologue with DS, 2 BP + 1 without
            DS, 3 plain BP frame, 4 tail-jump stub
  far       1 far return address, 0 near
  ds        1 when the prologue pushes DS below the saved BP
  saves     registers pushed after the locals, in order: SI, DI, DS joined by
            ',' or '-' for none
  locals    local bytes
  cx        1 when the epilogue reloads CX

Placeholder addresses (functions whose entry address is not known): the
function's code selector with offset 0xF000 + 0x40 k, k counting the
placeholders of that selector in the order they were added; never
renumbered, never equal to a fixed address (FILE lists them). The 63
addresses after a placeholder entry are that function's statements and call
sites.

Globals TSV columns: name, selector, offset ('-' when not known yet), size in
bytes (0 when not known), far (1 for far pointers), type (i8 u8 i16 u16 i32
u32 far, f32 f64 f80 for reals, str for text bytes, a record of the records
table, '-' for a block of bytes whose layout no table gives), count (elements:
1 for a scalar, n for an array, RxC for a two-dimensional array of R rows).

Records TSV columns: record, bytes, field, offset, type (i8 u8 i16 u16 i32
u32 far str or a record above), count (1, n, or 0 for the bytes that follow),
note.
"""

import argparse
import os
import re
import sys

from tsv_table import TableError, read_tsv

IDENT = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')
ADDR = re.compile(r'^([0-9A-F]{4}):([0-9A-F]{4})$')
SAVE_CODES = {'SI': 1, 'DI': 2, 'DS': 3}
PLACEHOLDER_BASE = 0xF000
PLACEHOLDER_STEP = 0x40
SAVE_NAMES = {0: '0', 1: 'kSaveSI', 2: 'kSaveDI', 3: 'kSaveDS'}
KIND_NAMES = ['NoBp', 'WinFar', 'IncBp', 'PlainBp', 'TailStub']
# Names the C library defines as macros; their accessors get a trailing '_'.
C_MACROS = {'errno'}


def parse_addr(text, where):
    m = ADDR.match(text)
    if not m:
        raise TableError(f'{where}: address {text!r} is not SSSS:OOOO')
    return int(m.group(1), 16) << 16 | int(m.group(2), 16)


def read_fixed(path):
    fixed = set()
    if not path:
        return fixed
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith('#'):
                fixed.add(parse_addr(line, path))
    return fixed


FRAME_COLUMNS = ['name', 'address', 'origin', 'args', 'popped', 'kind', 'far', 'ds', 'saves',
                 'locals', 'cx']


def load_frames(path, fixed):
    records = []
    names, addresses = set(), set()
    for where, r in read_tsv(path, FRAME_COLUMNS):
        name = r['name']
        if not IDENT.match(name) or name in names:
            raise TableError(f'{where}: bad or repeated name {name!r}')
        names.add(name)
        address = parse_addr(r['address'], where)
        if address in addresses:
            raise TableError(f'{where}: address {r["address"]} used twice')
        addresses.add(address)
        offset = address & 0xFFFF
        if r['origin'] == 'placeholder':
            if offset < PLACEHOLDER_BASE or (offset - PLACEHOLDER_BASE) % PLACEHOLDER_STEP:
                raise TableError(f'{where}: placeholder offset must be 0xF000 + 0x40 k')
            if address in fixed:
                raise TableError(f'{where}: placeholder {r["address"]} equals a fixed address')
        elif r['origin'] == 'fixed':
            if offset >= PLACEHOLDER_BASE and (address >> 16) < 0xFF00:
                raise TableError(f'{where}: fixed address in the placeholder range')
        else:
            raise TableError(f'{where}: origin must be fixed or placeholder')
        try:
            nums = {k: int(r[k]) for k in ('args', 'popped', 'kind', 'far', 'ds', 'locals', 'cx')}
        except ValueError as e:
            raise TableError(f'{where}: {e}') from None
        saves = [] if r['saves'] == '-' else r['saves'].split(',')
        if any(s not in SAVE_CODES for s in saves) or len(saves) > 3 or len(set(saves)) != len(saves):
            raise TableError(f'{where}: saves must be up to three of SI, DI, DS')
        check_layout(where, nums)
        records.append((address, name, nums, [SAVE_CODES[s] for s in saves]))
    records.sort()
    return records


def check_layout(where, n):
    if n['kind'] not in range(5) or n['far'] not in (0, 1) or n['ds'] not in (0, 1) \
            or n['cx'] not in (0, 1):
        raise TableError(f'{where}: kind 0..4, far, ds and cx 0 or 1')
    if n['args'] % 2 or n['args'] < 0 or n['locals'] < 0 or n['locals'] > 0xFFFF:
        raise TableError(f'{where}: argument bytes even, local bytes 0..65535')
    if n['popped'] not in (0, n['args']):
        raise TableError(f'{where}: a function pops none or all of its argument bytes')
    if n['kind'] == 1 and not n['ds']:
        raise TableError(f'{where}: a kind-1 frame pushes DS')
    if n['kind'] == 2 and n['ds']:
        raise TableError(f'{where}: a kind-2 frame pushes no DS')
    if n['kind'] in (0, 4) and (n['locals'] or n['ds'] or n['cx']):
        raise TableError(f'{where}: a frame without BP has no locals, DS or CX reload')


def hex_addr(a):
    return f'0x{a >> 16:04X}{a & 0xFFFF:04X}'


def frames_outputs(records, table, header_path, source):
    guard_name = table
    h = [f'// Generated by core/gen/gen_tables.py from {source}; do not edit.',
         '#pragma once', '', '#include "platform/vm/vm_frame.h"', '']
    for address, name, n, saves in records:
        codes = ', '.join(SAVE_NAMES[s] for s in saves + [0] * (4 - len(saves)))
        h.append(f'// {address >> 16:04X}:{address & 0xFFFF:04X} {name}')
        h.append(f'inline constexpr FrameRecord FR_{name}{{{hex_addr(address)}, "{name}", '
                 f'{n["args"]}, {n["popped"]}, FrameKind::{KIND_NAMES[n["kind"]]}, {n["far"]}, {n["ds"]}, '
                 f'{len(saves)}, {{{codes}}}, {n["locals"]}, {n["cx"]}}};')
    h += ['', f'// Every record above, ascending by address.',
          f'extern const FrameRecord *const {guard_name}[];',
          f'extern const int {guard_name}_count;', '']
    c = [f'// Generated by core/gen/gen_tables.py from {source}; do not edit.',
         f'#include "{header_path}"', '',
         f'const FrameRecord *const {table}[] = {{']
    for _, name, _, _ in records:
        c.append(f'    &FR_{name},')
    c.append('    nullptr,')
    c += ['};', f'const int {table}_count = {len(records)};', '']
    return '\n'.join(h), '\n'.join(c)


CTYPES = {'i8': 'int8_t', 'u8': 'uint8_t', 'i16': 'int16_t', 'u16': 'uint16_t',
          'i32': 'int32_t', 'u32': 'uint32_t', 'far': 'uint32_t', 'str': 'uint8_t'}
TYPE_BYTES = {'i8': 1, 'u8': 1, 'i16': 2, 'u16': 2, 'i32': 4, 'u32': 4, 'far': 4, 'str': 1}
REAL_BYTES = {'f32': 4, 'f64': 8, 'f80': 10}

RECORD_COLUMNS = ['record', 'bytes', 'field', 'offset', 'type', 'count', 'note']


def load_records(path):
    """The record layouts, in table order (a nested record comes first):
    [(name, bytes, note, [(field, offset, type, count)])]."""
    records = []
    by_name = {}
    for where, r in read_tsv(path, RECORD_COLUMNS):
        name, field = r['record'], r['field']
        if not IDENT.match(name) or not IDENT.match(field):
            raise TableError(f'{where}: bad record or field name')
        try:
            size, offset, count = int(r['bytes']), int(r['offset']), int(r['count'])
        except ValueError as e:
            raise TableError(f'{where}: {e}') from None
        if name not in by_name:
            if r['note'] == '-':
                raise TableError(f'{where}: the first row of {name} says what it is')
            by_name[name] = (name, size, r['note'], [])
            records.append(by_name[name])
        elif by_name[name] is not records[-1]:
            raise TableError(f'{where}: the rows of {name} must follow each other')
        elif by_name[name][1] != size:
            raise TableError(f'{where}: {name} has two sizes')
        fields = by_name[name][3]
        if any(f[0] == field for f in fields):
            raise TableError(f'{where}: field {field} twice')
        typ = r['type']
        if typ in TYPE_BYTES:
            each = TYPE_BYTES[typ]
        elif typ in by_name and typ != name:
            each = by_name[typ][1]
        else:
            raise TableError(f'{where}: unknown type {typ} (a record must come first)')
        if count < 0 or (count == 0 and typ not in ('u8', 'str')) or \
                (typ in by_name and count != 1):
            raise TableError(f'{where}: count {count} for {typ}')
        if offset < 0 or offset + each * count > size:
            raise TableError(f'{where}: {field} lies outside the {size} bytes of {name}')
        fields.append((field, offset, typ, count))
    return records


def records_outputs(records):
    v = ['// Generated by core/gen/gen_tables.py from records.tsv; do not edit.',
         '//',
         '// Views of the game\'s records in emulated memory: a view holds the record\'s',
         '// far address and names its fields, each a typed reference through the',
         '// checked accessors (offsets wrap inside the selector as in the 16-bit code):',
         '//   CityRecord c = gv::g_cities[city];  c.status() |= 0x01;  int16_t l = port.rect().left();',
         '#pragma once', '', '#include <cstdint>', '', '#include "platform/vm/vm_ref.h"', '']
    for name, size, note, fields in records:
        v += [f'// {note}', f'struct {name} {{', f'    static constexpr uint32_t kSize = {size};',
              '    uint32_t addr;']
        for field, offset, typ, count in fields:
            at = f'fp_add(addr, {offset})'
            if typ not in TYPE_BYTES:
                v.append(f'    {typ} {field}() const {{ return {typ}{{{at}}}; }}')
            elif count == 0:
                v.append(f'    uint32_t {field}() const {{ return {at}; }}  // the bytes that follow')
            elif count == 1 and typ != 'str':
                v.append(f'    Mem<{CTYPES[typ]}> {field}() const {{ return Mem<{CTYPES[typ]}>{{{at}}}; }}')
            else:
                v.append(f'    MemArray<{CTYPES[typ]}> {field}() const {{ return MemArray<{CTYPES[typ]}>'
                         f'{{{at}, {count}}}; }}')
        v += ['};', '']
    return '\n'.join(v)


GLOBAL_COLUMNS = ['name', 'selector', 'offset', 'size', 'far', 'type', 'count']
COUNT = re.compile(r'^(\d+)(?:x(\d+))?$')


def load_globals(path, records=()):
    record_bytes = {name: size for name, size, _, _ in records}
    rows = []
    names = set()
    last = None
    for where, r in read_tsv(path, GLOBAL_COLUMNS):
        name = r['name']
        if not IDENT.match(name) or name in names:
            raise TableError(f'{where}: bad or repeated name {name!r}')
        names.add(name)
        sel = int(r['selector'], 16)
        if sel & 7 or sel >= 0x8000:
            raise TableError(f'{where}: bad selector')
        off = None if r['offset'] == '-' else int(r['offset'], 16)
        size, far = int(r['size']), int(r['far'])
        m = COUNT.match(r['count'])
        if not m:
            raise TableError(f'{where}: count {r["count"]!r} is not n or RxC')
        rows_, cols = (int(m.group(1)), int(m.group(2))) if m.group(2) else (None, int(m.group(1)))
        count = cols * (rows_ or 1)
        typ = r['type']
        if typ == '-':
            each = None
        elif typ in TYPE_BYTES:
            each = TYPE_BYTES[typ]
        elif typ in REAL_BYTES:
            each = REAL_BYTES[typ]
        elif typ in record_bytes:
            each = record_bytes[typ]
        else:
            raise TableError(f'{where}: unknown type {typ}')
        if each is not None and count < 1 and not (typ == 'str' and rows_ is None):
            raise TableError(f'{where}: no elements (only a text of unknown length has 0)')
        if each is not None and size and each * count != size:
            raise TableError(f'{where}: {r["count"]} x {typ} is not {size} bytes')
        if far and typ not in ('far', '-') or typ == 'far' and not far:
            raise TableError(f'{where}: a far pointer has type far, and type far the far flag')
        if rows_ is not None and typ == '-':
            raise TableError(f'{where}: rows of a block')
        key = (sel, off if off is not None else -1)
        if off is not None:
            if last is not None and key <= last:
                raise TableError(f'{where}: rows must ascend by selector:offset')
            last = key
        elif last is not None and sel < last[0]:
            raise TableError(f'{where}: rows must ascend by selector')
        rows.append((name, sel, off, size, far, typ, (rows_, cols)))
    return rows


def globals_outputs(rows, header_path, vars_path):
    h = ['// Generated by core/gen/gen_tables.py from globals.tsv; do not edit.',
         '#pragma once', '', '#include <cstdint>', '',
         '// One global variable of the game: where it lives and how big it is.',
         'struct GlobalRow {',
         '    const char *name;',
         '    uint16_t offset;        // valid when offset_known',
         '    uint16_t selector;',
         '    uint32_t size;          // bytes; 0 while not known',
         '    uint8_t far_pointer;    // 1 when it holds a far pointer',
         '    uint8_t offset_known;   // 0: only the selector is known so far',
         '};', '',
         '// Every global of the game, ascending by selector:offset (rows whose offset',
         '// is not known yet stand where their neighbours place them).',
         'extern const GlobalRow zan_globals[];',
         'extern const int zan_globals_count;', '']
    c = ['// Generated by core/gen/gen_tables.py from globals.tsv; do not edit.',
         f'#include "{header_path}"', '', 'const GlobalRow zan_globals[] = {']
    for name, sel, off, size, far, _, _ in rows:
        c.append(f'    {{"{name}", 0x{(off or 0):04X}, 0x{sel:04X}, {size}, {far}, '
                 f'{0 if off is None else 1}}},')
    c += ['};', f'const int zan_globals_count = {len(rows)};', '']
    v = ['// Generated by core/gen/gen_tables.py from globals.tsv; do not edit.',
         '// Typed references to the game\'s globals by name, for translated code:',
         '//   using namespace gv;  g_gameTurn = g_gameTurn + 1;',
         '// Only globals whose address is known have one.',
         '#pragma once', '', '#include <cstdint>', '', '#include "core/gen/zan_records.h"',
         '#include "platform/vm/vm_ref.h"', '', 'namespace gv {', '']
    for name, sel, off, size, far, typ, (rows_, cols) in rows:
        if off is None:
            continue
        ident = name + '_' if name in C_MACROS else name
        addr = f'0x{sel:04X}{off:04X}'
        if typ == '-':
            ref = f'MemBlock {ident}{{{addr}, {size}}}'
        elif typ in REAL_BYTES:
            b = REAL_BYTES[typ]
            if rows_ is not None:
                raise TableError(f'{name}: rows of reals')
            ref = (f'MemReal<{b}> {ident}{{{addr}}}' if cols == 1 else
                   f'MemRealArray<{b}> {ident}{{{addr}, {cols}}}')
        elif typ in CTYPES:
            t = CTYPES[typ]
            if rows_ is not None:
                ref = f'MemArray2<{t}, {cols}> {ident}{{{addr}, {rows_}}}'
            elif cols == 1 and typ != 'str':
                ref = f'Mem<{t}> {ident}{{{addr}}}'
            else:
                ref = f'MemArray<{t}> {ident}{{{addr}, {cols}}}'
        else:
            if rows_ is not None:
                ref = f'MemRecords2<{typ}, {cols}> {ident}{{{addr}, {rows_}}}'
            elif cols == 1:
                ref = f'{typ} {ident}{{{addr}}}'
            else:
                ref = f'MemRecords<{typ}> {ident}{{{addr}, {cols}}}'
        line = f'inline constexpr {ref};'
        if len(line) > 100:
            head, brace = ref.rsplit('{', 1)
            line = f'inline constexpr {head}{{\n    {brace};'
        v.append(line)
    v += ['', '}  // namespace gv', '']
    return '\n'.join(h), '\n'.join(c), '\n'.join(v)


def emit(path, text, check):
    text = text if text.endswith('\n') else text + '\n'
    # The first line names the generator; formatting tools leave the rest alone.
    first, rest = text.split('\n', 1)
    text = first + '\n// clang-format off\n' + rest
    if check:
        old = open(path, encoding='utf-8').read() if os.path.exists(path) else None
        if old != text:
            raise TableError(f'{path} is out of date: run core/gen/gen_tables.py')
        return
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def include_path(path):
    """The path of a generated header as included from the top of the tree."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    return os.path.relpath(os.path.abspath(path), root)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    sub = p.add_subparsers(dest='what', required=True)
    f = sub.add_parser('frames')
    f.add_argument('tsv')
    f.add_argument('out_h')
    f.add_argument('out_cpp')
    f.add_argument('--table', required=True)
    f.add_argument('--fixed')
    f.add_argument('--check', action='store_true')
    g = sub.add_parser('globals')
    g.add_argument('tsv')
    g.add_argument('out_h')
    g.add_argument('out_cpp')
    g.add_argument('out_vars_h')
    g.add_argument('--records', required=True)
    g.add_argument('--check', action='store_true')
    rc = sub.add_parser('records')
    rc.add_argument('tsv')
    rc.add_argument('out_h')
    rc.add_argument('--check', action='store_true')
    n = sub.add_parser('next-placeholder')
    n.add_argument('tsv')
    n.add_argument('selector')
    n.add_argument('--fixed')
    a = p.parse_args(argv)
    try:
        if a.what == 'frames':
            records = load_frames(a.tsv, read_fixed(a.fixed))
            h, c = frames_outputs(records, a.table, include_path(a.out_h), os.path.basename(a.tsv))
            emit(a.out_h, h, a.check)
            emit(a.out_cpp, c, a.check)
        elif a.what == 'records':
            emit(a.out_h, records_outputs(load_records(a.tsv)), a.check)
        elif a.what == 'globals':
            rows = load_globals(a.tsv, load_records(a.records))
            h, c, v = globals_outputs(rows, include_path(a.out_h), include_path(a.out_vars_h))
            emit(a.out_h, h, a.check)
            emit(a.out_cpp, c, a.check)
            emit(a.out_vars_h, v, a.check)
        else:
            sel = int(a.selector, 16)
            fixed = read_fixed(a.fixed)
            taken = [addr & 0xFFFF for addr, *_ in load_frames(a.tsv, fixed)
                     if addr >> 16 == sel and addr & 0xFFFF >= PLACEHOLDER_BASE]
            off = max(taken) + PLACEHOLDER_STEP if taken else PLACEHOLDER_BASE
            while (sel << 16 | off) in fixed:
                off += PLACEHOLDER_STEP
            if off > 0xFFFF - PLACEHOLDER_STEP + 1:
                raise TableError(f'no placeholder left in selector {sel:04X}')
            print(f'{sel:04X}:{off:04X}')
    except (TableError, OSError) as e:
        print(f'gen_tables: {e}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
