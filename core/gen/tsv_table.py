"""Reading the tab-separated tables that the generators turn into C++."""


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
