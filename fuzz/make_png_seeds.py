#!/usr/bin/env python3
"""Writes the seed files of fuzz_png into fuzz/corpus/fuzz_png: small
pictures of every accepted colour form whose rows use all five row filters,
one with an unknown filter, one whose pixels name a colour its palette lacks,
one with its data split over three IDAT chunks, and descriptions for the
harness's picture mode. Every value is invented. Run from the tree's root."""
import os
import struct
import zlib

OUT = os.path.join('fuzz', 'corpus', 'fuzz_png')


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))


def png(width, height, depth, colour, rows, palette=b'', pieces=1):
    head = struct.pack('>IIBBBBB', width, height, depth, colour, 0, 0, 0)
    stream = zlib.compress(rows, 9)
    step = len(stream) // pieces + 1
    idat = b''.join(chunk(b'IDAT', stream[i:i + step]) for i in range(0, len(stream), step))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', head) +
            (chunk(b'PLTE', palette) if palette else b'') + idat + chunk(b'IEND', b''))


def rows_of(height, row_bytes, filters=(0, 1, 2, 3, 4)):
    out = b''
    for y in range(height):
        out += bytes([filters[y % len(filters)]])
        out += bytes((x * 29 + y * 13 + (x * y) % 7) & 0xFF for x in range(row_bytes))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    palette16 = bytes((i * 53 + c * 71) & 0xFF for i in range(16) for c in range(3))
    files = {
        'grey8_filters.png': png(7, 10, 8, 0, rows_of(10, 7)),
        'rgb8_filters.png': png(7, 10, 8, 2, rows_of(10, 21)),
        'grey_alpha8_filters.png': png(7, 10, 8, 4, rows_of(10, 14)),
        'rgba8_filters.png': png(7, 10, 8, 6, rows_of(10, 28)),
        'pal1_filters.png': png(13, 5, 1, 3, rows_of(5, 2), palette16[:6]),
        'pal2_filters.png': png(13, 5, 2, 3, rows_of(5, 4), palette16[:12]),
        'pal4_filters.png': png(13, 5, 4, 3, rows_of(5, 7), palette16),
        'pal8_short_palette.png': png(6, 5, 8, 3, rows_of(5, 6), palette16[:9]),
        'unknown_filter.png': png(7, 4, 8, 2, rows_of(4, 21, (0, 2, 7, 1))),
        'three_idat.png': png(9, 9, 8, 6, rows_of(9, 36), pieces=3),
        # Picture mode (no signature): form, depth choice, sizes, palette, rows.
        'describe_grey_alpha': bytes([3, 1, 9, 6, 1, 1, 5, 2, 0]) + bytes(range(64)),
        'describe_palette': bytes([2, 2, 7, 7, 1, 1, 4, 1, 9, 1]) + bytes(range(255, 0, -3)),
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
