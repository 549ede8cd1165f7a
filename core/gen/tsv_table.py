"""Reading the tab-separated tables that the generators turn into C++, and
writing or checking what they make of them."""

import os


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
