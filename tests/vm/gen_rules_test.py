#!/usr/bin/env python3
"""Checks of the rules the generators share (core/gen/tsv_table.py): the frame
layout that both the game's function table and the run-time routines' frame
table must follow, and the fixed-address list."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'core', 'gen'))
import gen_tables  # noqa: E402
import tsv_table  # noqa: E402
from tsv_table import TableError  # noqa: E402

HEADER = 'name\taddress\torigin\targs\tpopped\tkind\tfar\tds\tsaves\tlocals\tcx\n'


def layout(kind=1, far=1, ds=1, locals_=0, cx=0):
    return {'kind': kind, 'far': far, 'ds': ds, 'locals': locals_, 'cx': cx}


class FrameLayout(unittest.TestCase):
    def test_layouts(self):
        # (layout, the error's words or None when it is sound)
        cases = [
            (layout(), None),
            (layout(locals_=0xFFFE), None),
            (layout(kind=3, far=0, ds=0, locals_=6), None),
            (layout(kind=0, far=0, ds=0), None),
            # Locals are whole words: the first lies a word below BP, the next a word lower.
            (layout(locals_=3), 'whole number of words'),
            (layout(locals_=0xFFFF), 'whole number of words'),
            (layout(locals_=-2), 'whole number of words'),
            (layout(kind=5), 'kind 0..4'),
            (layout(cx=2), 'kind 0..4'),
            (layout(kind=1, ds=0), 'kind-1 frame pushes DS'),
            (layout(kind=2, ds=1), 'kind-2 frame pushes no DS'),
            (layout(kind=0, ds=0, locals_=2), 'without BP'),
            (layout(kind=4, ds=0, cx=1), 'without BP'),
        ]
        for n, error in cases:
            with self.subTest(n=n):
                if error is None:
                    tsv_table.check_layout('here', n)
                else:
                    with self.assertRaisesRegex(TableError, f'^here: .*{error}'):
                        tsv_table.check_layout('here', n)

    def load(self, row):
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, 'frames.tsv')
            with open(path, 'w', encoding='utf-8') as f:
                f.write(HEADER + row + '\n')
            return gen_tables.load_frames(path, set())

    def test_the_frame_table_follows_the_same_rule(self):
        self.assertEqual(len(self.load('Even\tFF00:0010\tfixed\t4\t0\t3\t0\t0\t-\t4\t0')), 1)
        with self.assertRaisesRegex(TableError, r'frames.tsv:2: .*whole number of words'):
            self.load('Odd\tFF00:0010\tfixed\t4\t0\t3\t0\t0\t-\t5\t0')

    def test_the_frame_table_checks_its_argument_bytes(self):
        with self.assertRaisesRegex(TableError, 'argument bytes even'):
            self.load('OddArgs\tFF00:0010\tfixed\t3\t0\t3\t0\t0\t-\t0\t0')
        with self.assertRaisesRegex(TableError, 'pops none or all'):
            self.load('SomeArgs\tFF00:0010\tfixed\t4\t2\t3\t0\t0\t-\t0\t0')


class FixedAddresses(unittest.TestCase):
    def test_a_bad_line_is_named_by_its_number(self):
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, 'fixed.txt')
            with open(path, 'w', encoding='utf-8') as f:
                f.write('# fixed\n1008:0010\n\n1010:00FG\n')
            with self.assertRaisesRegex(TableError, r'^shown:4: address .1010:00FG.'):
                tsv_table.read_fixed(path, 'shown')
            with open(path, 'w', encoding='utf-8') as f:
                f.write('# fixed\n1008:0010\n\n1010:00F0\n')
            self.assertEqual(tsv_table.read_fixed(path), {0x1008_0010, 0x1010_00F0})
        self.assertEqual(tsv_table.read_fixed(''), set())


if __name__ == '__main__':
    unittest.main()
