"""Reading the tab-separated tables that the generators turn into C++, the
rules their rows share (addresses, frame layouts), the wrapping of the C++
they write, and writing or checking what they make of them."""

import os
import re

IDENT = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')
ADDR = re.compile(r'^([0-9A-F]{4}):([0-9A-F]{4})$')
# The longest line the generated C++ may have.
WIDTH = 100


class TableError(Exception):
    """A row of a table that cannot be used; the message names the place."""


def read_tsv(path, columns, where_path=None):
    """The rows of a table as (place, {column: cell}); '#' lines, empty lines
    and the header line are skipped. The place is 'path:line', with
    where_path standing for path when given."""
    shown = where_path or path
    rows = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            cells = line.split('\t')
            if cells[0] == columns[0]:
                continue  # the header line
            if len(cells) != len(columns):
                raise TableError(f'{shown}:{number}: {len(cells)} columns, want {len(columns)}')
            rows.append((f'{shown}:{number}', dict(zip(columns, cells))))
    return rows


def parse_addr(text, where):
    """An address SSSS:OOOO as the 32-bit value SSSSOOOO."""
    m = ADDR.match(text)
    if not m:
        raise TableError(f'{where}: address {text!r} is not SSSS:OOOO')
    return int(m.group(1), 16) << 16 | int(m.group(2), 16)


def fmt_addr(a):
    """A 32-bit address as SSSS:OOOO."""
    return f'{a >> 16:04X}:{a & 0xFFFF:04X}'


def read_fixed(path, where_path=None):
    """The fixed entry addresses a file lists, one a line ('#' lines and empty
    lines skipped); none when there is no path. The place of an error is
    'path:line', with where_path standing for path when given."""
    fixed = set()
    if not path:
        return fixed
    shown = where_path or path
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if line and not line.startswith('#'):
                fixed.add(parse_addr(line, f'{shown}:{number}'))
    return fixed


def check_layout(where, n):
    """The rule of a frame layout: n holds the numbers kind, far, ds, locals
    and cx. Local bytes are whole words (the first local word lies a word
    below BP or the saved DS, each further one a word lower)."""
    if n['kind'] not in range(5) or n['far'] not in (0, 1) or n['ds'] not in (0, 1) \
            or n['cx'] not in (0, 1):
        raise TableError(f'{where}: kind 0..4, far, ds and cx 0 or 1')
    if n['locals'] < 0 or n['locals'] > 0xFFFF or n['locals'] % 2:
        raise TableError(f'{where}: local bytes a whole number of words up to 65534')
    if n['kind'] == 1 and not n['ds']:
        raise TableError(f'{where}: a kind-1 frame pushes DS')
    if n['kind'] == 2 and n['ds']:
        raise TableError(f'{where}: a kind-2 frame pushes no DS')
    if n['kind'] in (0, 4) and (n['locals'] or n['ds'] or n['cx']):
        raise TableError(f'{where}: a frame without BP has no locals, DS or CX reload')


def call_text(head, items, tail, indent='', brackets='()'):
    """head(items...)tail on one line, or wrapped after commas with the items
    aligned under the first one. A head ending in '=' takes a braced list."""
    opening, closing = brackets
    sep = ' ' if head.endswith('=') else ''
    one = f'{indent}{head}{sep}{opening}{", ".join(items)}{closing}{tail}'
    if len(one) <= WIDTH:
        return [one]
    lines = []
    lead = f'{indent}{head}{sep}{opening}'
    pad = ' ' * len(lead)
    current = lead
    for i, item in enumerate(items):
        piece = item + (', ' if i + 1 < len(items) else f'{closing}{tail}')
        if current not in (lead, pad) and len(current + piece.rstrip()) > WIDTH:
            lines.append(current.rstrip())
            current = pad
        current += piece
    lines.append(current.rstrip())
    return lines


def sync_outputs(root, files, check):
    """Writes each generated file (path relative to root: text) whose content
    differs from what is on disk, creating folders as needed; with check,
    writes nothing. Gives the relative paths that were (or would be) out of
    date."""
    stale = []
    for rel, text in files.items():
        path = os.path.join(root, rel)
        old = None
        if os.path.exists(path):
            with open(path, encoding='utf-8') as f:
                old = f.read()
        if old == text:
            continue
        stale.append(rel)
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)
    return stale
