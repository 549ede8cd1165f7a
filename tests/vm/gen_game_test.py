#!/usr/bin/env python3
"""Checks of core/gen/gen_game.py that the real tables cannot show yet: the
fixed call sites of a translated caller, the next free placeholder, the
stand-in of a function whose result is a byte, and the folder of a segment's
header."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'core', 'gen'))
import gen_game  # noqa: E402
from tsv_table import TableError  # noqa: E402

ROWS = [{'name': 'CallerFn', 'address': 0x1030_0000, 'source': 'core/map/seg007_1030.cpp'},
        {'name': 'OtherFn', 'address': 0x1030_0200, 'source': 'standin'}]
SITE = {'ret': 0x1030_00F8, 'caller': 'CallerFn', 'callee': 'GR_DialogOpen', 'where': 'row'}


class PortedSites(unittest.TestCase):
    def check(self, files):
        with tempfile.TemporaryDirectory() as root:
            for name, text in files.items():
                path = os.path.join(root, 'core', *name.split('/'))
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(text)
            gen_game.check_ported_sites([SITE], ROWS, root)

    def test_a_site_written_once_with_at_passes(self):
        self.check({'map/seg007_1030.cpp': "call_c(at(0x1030'00F8, FR_GR_DialogOpen), ...);"})

    def test_a_missing_site_fails(self):
        with self.assertRaisesRegex(TableError, 'found 0'):
            self.check({'map/seg007_1030.cpp': 'nothing here'})

    def test_a_site_written_twice_fails(self):
        with self.assertRaisesRegex(TableError, 'found 2'):
            self.check({'map/seg007_1030.cpp': "at(0x1030'00F8, A); at(0x103000f8, B);"})

    def test_a_site_written_without_at_fails(self):
        with self.assertRaisesRegex(TableError, 'must appear once as at'):
            self.check({'map/seg007_1030.cpp': "call_c(0x1030'00F8, GR_DialogOpen);"})

    def test_a_site_in_another_source_fails(self):
        with self.assertRaisesRegex(TableError, 'appears in core/map/seg007_1030_b.cpp'):
            self.check({'map/seg007_1030.cpp': "at(0x1030'00F8, X);",
                        'map/seg007_1030_b.cpp': "at(0x1030'00F8, X);"})

    def test_a_site_in_a_source_of_another_room_fails(self):
        with self.assertRaisesRegex(TableError, 'appears in core/units/seg007_1030_moves.cpp'):
            self.check({'map/seg007_1030.cpp': "at(0x1030'00F8, X);",
                        'units/seg007_1030_moves.cpp': "at(0x1030'00F8, X);"})

    def test_sites_of_callers_not_translated_are_not_looked_for(self):
        site = dict(SITE, caller='OtherFn')
        with tempfile.TemporaryDirectory() as root:
            gen_game.check_ported_sites([site], ROWS, root)


class Placeholders(unittest.TestCase):
    def test_the_next_placeholder_is_the_first_free_slot_off_the_fixed_addresses(self):
        rows = [{'address': 0x1030_F000}, {'address': 0x1030_F080}]
        fixed = {0x1030_F040}
        self.assertEqual(gen_game.next_placeholder(rows, fixed, 0x1030), 0x1030_F0C0)
        self.assertEqual(gen_game.next_placeholder(rows, set(), 0x1030), 0x1030_F040)


class ByteResults(unittest.TestCase):
    def test_the_stand_in_of_a_byte_result_sets_al_only(self):
        row = {'name': 'ByteFn', 'address': 0x1030_F000, 'source': 'standin', 'result': 'al',
               'params': gen_game.parse_params('i16 x, far rect', 'row'), 'pascal': False}
        text = gen_game.gen_segment_standins(0x1030, [row], 'core/gen/seg/seg007_1030.h')
        self.assertIn('#include "core/gen/seg/seg007_1030.h"', text)
        self.assertIn('uint8_t ByteFn(uint32_t site, int16_t x, uint32_t rect) {', text)
        self.assertIn('const uint32_t args[] = {static_cast<uint16_t>(x), rect};', text)
        self.assertIn('return al(static_cast<uint8_t>(answer));', text)


class SegmentHeaders(unittest.TestCase):
    def test_a_header_lives_in_the_room_that_translates_most_of_its_segment(self):
        cases = [
            ('one room', ['core/map/seg007_1030_a.cpp'] * 2, 'core/gen/seg/map/seg007_1030.h'),
            ('most wins', ['core/units/seg007_1030_a.cpp', 'core/map/seg007_1030_b.cpp',
                           'core/map/seg007_1030_c.cpp', 'standin'],
             'core/gen/seg/map/seg007_1030.h'),
            ('a tie goes to the first by address',
             ['core/units/seg007_1030_a.cpp', 'core/map/seg007_1030_b.cpp'],
             'core/gen/seg/units/seg007_1030.h'),
            ('stand-ins do not count', ['standin', 'standin', 'core/turn/seg007_1030.cpp'],
             'core/gen/seg/turn/seg007_1030.h'),
            ('nothing translated', ['standin'], 'core/gen/seg/seg007_1030.h'),
        ]
        for what, sources, want in cases:
            with self.subTest(what):
                got = gen_game.segment_headers((0x1030, s) for s in sources)
                self.assertEqual(got, {0x1030: want})


if __name__ == '__main__':
    unittest.main()
