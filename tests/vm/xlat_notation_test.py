#!/usr/bin/env python3
"""Checks of scripts/xlat-notation, which rewrites translated code from the
spelled-out statement notation into the short one: what it rewrites, and the
calls it must leave as they are because the short form would give them
another site (or could not be shown to give the same one)."""

import importlib.machinery
import importlib.util
import os
import sys
import unittest

sys.dont_write_bytecode = True
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
_loader = importlib.machinery.SourceFileLoader('xlat_notation',
                                               os.path.join(ROOT, 'scripts', 'xlat-notation'))
_spec = importlib.util.spec_from_loader('xlat_notation', _loader)
xn = importlib.util.module_from_spec(_spec)
_loader.exec_module(xn)

GAME = xn.Game()


def convert(text):
    return xn.convert_text('core/shell/seg069_1220_test.cpp', text, GAME).text


# SplitMenuText and MenuZ lie in segment 1220; GetCStringWidth in 1100.
PLAIN = """\
int16_t SplitMenuText(uint32_t site, uint32_t text) {
    FrameGuard f(FR_SplitMenuText, site);
    constexpr const FrameRecord &R = FR_SplitMenuText;
    stmt(st(R, 1));
    const int16_t w = call_c(after(st(R, 1), FR_GetCStringWidth), GetCStringWidth, text);
    stmt(st(R, 2));
    call_pascal(after(st(R, 2)), API_GetParent, 0);
    call_c(after(st(R, 2), FR_MenuZ), extra(int16_t{3}), MenuZ, 0u, text, 0, 0, 0, 0, 0u);
    return ax(w);
}
"""


class Rewrites(unittest.TestCase):
    def test_marks_and_calls_take_the_short_form(self):
        out = convert(PLAIN)
        # The frame and its marks on one line, the record written once.
        self.assertIn('auto [f, S] = open_frame<FR_SplitMenuText>(site);', out)
        self.assertNotIn('FrameGuard', out)
        self.assertNotIn('Marks<', out)
        self.assertNotIn('FrameRecord &R', out)  # the alias nothing uses any more
        self.assertIn('S(1);', out)
        self.assertIn('call<GetCStringWidth>(text)', out)
        self.assertIn('pascal<API_GetParent>(0)', out)
        self.assertIn('call<MenuZ>(extra(int16_t{3}), 0u, text, 0, 0, 0, 0, 0u)', out)
        self.assertNotIn('after(', out)
        self.assertNotIn('stmt(', out)

    def test_a_second_run_changes_nothing(self):
        once = convert(PLAIN)
        self.assertEqual(convert(once), once)

    def test_a_share_counts_from_its_base(self):
        out = convert("""\
void split_share(uint32_t text) {
    stmt(st(FR_SplitMenuText, kShare + 1));
    call_c(after(st(FR_SplitMenuText, kShare + 1), FR_GetCStringWidth), GetCStringWidth, text);
    stmt(st(FR_SplitMenuText, kShare + 2));
}
""")
        self.assertIn('constexpr Marks<FR_SplitMenuText, kShare> S{};', out)
        self.assertIn('S(1);', out)
        self.assertIn('S(2);', out)
        self.assertIn('call<GetCStringWidth>(text)', out)

    def test_a_site_inside_a_call_is_rewritten_with_it(self):
        out = convert("""\
int16_t SplitMenuText(uint32_t site, uint32_t colour) {
    FrameGuard f(FR_SplitMenuText, site);
    stmt(st(FR_SplitMenuText, 1));
    return ax(call_c(after(st(FR_SplitMenuText, 1), FR_GetCStringWidth), GetCStringWidth,
                     ByValVia<8>{colour, after(st(FR_SplitMenuText, 1)), &rt_F_SPUSH}));
}
""")
        self.assertIn('call<GetCStringWidth>(ByValVia<8>{colour, here(), &rt_F_SPUSH})', out)


    def test_a_frame_takes_its_marks_also_under_the_files_name_for_them(self):
        out = convert("""\
using TextMarks = Marks<FR_SplitMenuText, kShare>;
int16_t SplitMenuText(uint32_t site, uint32_t text) {
    FrameGuard f(FR_SplitMenuText, site);
    using namespace split_text;
    constexpr TextMarks S{};
    S(1);
    return ax(f.bp());
}
""")
        self.assertIn('    auto [f, S] = open_frame<TextMarks>(site);\n    using namespace split_text;\n'
                      '    S(1);', out)
        self.assertNotIn('TextMarks S{}', out)
        self.assertEqual(convert(out), out)

    def test_a_share_with_a_frame_names_its_first_ordinal(self):
        out = convert("""\
void SplitMenuText(uint32_t site) {
    FrameGuard f(FR_SplitMenuText, site);
    constexpr Marks<FR_SplitMenuText, kShare> S{};
    S(1);
}
""")
        self.assertIn('auto [f, S] = open_frame<FR_SplitMenuText, kShare>(site);', out)

    def test_marks_written_with_the_frame_take_spelled_out_statements(self):
        out = convert("""\
int16_t SplitMenuText(uint32_t site, uint32_t text) {
    auto [f, S] = open_frame<FR_SplitMenuText, kShare>(site);
    S(1);
    stmt(st(FR_SplitMenuText, kShare + 2));
    return ax(call_c(after(st(FR_SplitMenuText, kShare + 2), FR_GetCStringWidth), GetCStringWidth,
                     text));
}
""")
        self.assertIn('S(2);', out)
        self.assertIn('call<GetCStringWidth>(text)', out)


class Keeps(unittest.TestCase):
    def kept(self, body):
        text = ('int16_t SplitMenuText(uint32_t site, uint32_t text) {\n'
                '    FrameGuard f(FR_SplitMenuText, site);\n' + body + '    return ax(0);\n}\n')
        out = convert(text)
        return out, [l.strip() for l in out.splitlines() if 'after(' in l]

    def test_a_call_after_a_loop_that_marks_keeps_its_site(self):
        # After the loop the last mark may be statement 3, not 1.
        _, left = self.kept("""\
    stmt(st(FR_SplitMenuText, 1));
    for (int i = 0; i < 3; ++i) {
        stmt(st(FR_SplitMenuText, 3));
    }
    call_c(after(st(FR_SplitMenuText, 1), FR_GetCStringWidth), GetCStringWidth, text);
""")
        self.assertEqual(len(left), 1)

    def test_a_call_in_a_loop_that_marks_after_it_keeps_its_site(self):
        # From the second pass on, statement 2 was the last one marked.
        _, left = self.kept("""\
    stmt(st(FR_SplitMenuText, 1));
    for (int i = 0; i < 3; ++i) {
        call_c(after(st(FR_SplitMenuText, 1), FR_GetCStringWidth), GetCStringWidth, text);
        stmt(st(FR_SplitMenuText, 2));
    }
""")
        self.assertEqual(len(left), 1)

    def test_a_call_after_a_helper_that_marks_keeps_its_site(self):
        _, left = self.kept("""\
    auto mark_two = [&] { stmt(st(FR_SplitMenuText, 2)); };
    stmt(st(FR_SplitMenuText, 1));
    mark_two();
    call_c(after(st(FR_SplitMenuText, 1), FR_GetCStringWidth), GetCStringWidth, text);
""")
        self.assertEqual(len(left), 1)

    def test_a_mark_under_the_files_name_for_the_marks_is_seen(self):
        # S(2) is a mark although its Marks are named by the file: the call
        # after it is made from statement 2, not from the spelled-out 1.
        out = convert("""\
using TextMarks = Marks<FR_SplitMenuText>;
void split_share(uint32_t text) {
    constexpr TextMarks S{};
    stmt(st(FR_SplitMenuText, 1));
    S(2);
    call_c(after(st(FR_SplitMenuText, 1), FR_GetCStringWidth), GetCStringWidth, text);
}
""")
        self.assertIn('call_c(after(st(FR_SplitMenuText, 1), FR_GetCStringWidth), GetCStringWidth, text);',
                      out)

    def test_a_frame_whose_marks_are_another_records_keeps_both_lines(self):
        out = convert("""\
void SplitMenuText(uint32_t site) {
    FrameGuard f(FR_SplitMenuText, site);
    constexpr Marks<FR_MenuZ> S{};
    S(1);
}
""")
        self.assertIn('FrameGuard f(FR_SplitMenuText, site);', out)
        self.assertIn('constexpr Marks<FR_MenuZ> S{};', out)

    def test_a_guard_opened_in_place_keeps_its_line(self):
        # The frame of another function opened inside a block: the marks of
        # the function around it stay its own.
        out = convert("""\
void SplitMenuText(uint32_t site) {
    FrameGuard f(FR_SplitMenuText, site);
    constexpr Marks<FR_SplitMenuText> S{};
    S(1);
    {
        FrameGuard in_place(FR_MenuZ, here(FR_MenuZ));
        constexpr Marks<FR_MenuZ> M{};
        M(1);
    }
}
""")
        self.assertIn('auto [f, S] = open_frame<FR_SplitMenuText>(site);', out)
        self.assertIn('FrameGuard in_place(FR_MenuZ, here(FR_MenuZ));', out)
        self.assertIn('constexpr Marks<FR_MenuZ> M{};', out)

    def test_a_call_past_a_case_label_keeps_its_site(self):
        _, left = self.kept("""\
    stmt(st(FR_SplitMenuText, 1));
    switch (text) {
        case 1:
            stmt(st(FR_SplitMenuText, 2));
        case 2:
            call_c(after(st(FR_SplitMenuText, 2), FR_GetCStringWidth), GetCStringWidth, text);
    }
""")
        self.assertEqual(len(left), 1)

    def test_a_far_site_for_a_function_of_the_callers_segment_is_kept(self):
        # The short form would call MenuZ near (+ 3), the spelled-out one far.
        _, left = self.kept("""\
    stmt(st(FR_SplitMenuText, 1));
    call_c(after(st(FR_SplitMenuText, 1)), MenuZ, 0u, text, 0, 0, 0, 0, 0u);
""")
        self.assertEqual(len(left), 1)

    def test_a_site_that_names_another_callee_is_kept(self):
        _, left = self.kept("""\
    stmt(st(FR_SplitMenuText, 1));
    call_c(after(st(FR_SplitMenuText, 1), FR_MenuZ), GetCStringWidth, text);
""")
        self.assertEqual(len(left), 1)

    def test_a_statement_whose_sites_meet_a_fixed_address_stays_spelled_out(self):
        out = convert("""\
void ShowTextNoteDialog(uint32_t site) {
    FrameGuard f(FR_ShowTextNoteDialog, site);
    stmt(st(FR_ShowTextNoteDialog, 28));
    stmt(st(FR_ShowTextNoteDialog, 29));
    call_pascal(after(st(FR_ShowTextNoteDialog, 29)), API_GetParent, 0);
}
""")
        self.assertIn('S(28);', out)
        self.assertIn('stmt(st(FR_ShowTextNoteDialog, 29));', out)
        self.assertIn('call_pascal(after(st(FR_ShowTextNoteDialog, 29)), API_GetParent, 0);', out)


class Measure(unittest.TestCase):
    def test_lines_carrying_plumbing_and_lines_of_nothing_else(self):
        code, carry, alone, frames = xn.measure("""\
// a comment, not code
void f() {
    S(1);
    x = call<F>(2);
    stmt(st(R, 2)); // marked
    y = call_c(after(st(R, 2), FR_G), G);

}
""")
        self.assertEqual((code, carry, alone, frames), (6, 3, 2, 0))

    def test_named_marks_count_frames_apart_and_members_named_alike_not(self):
        code, carry, alone, frames = xn.measure("""\
void g(uint32_t site) {
    auto [f, S] = open_frame<FR_G>(site);
    S(1);
}
void h() {
    constexpr CommandMarks S{};
    S(2);
    player.tick() = 0;
}
""")
        self.assertEqual((code, carry, alone, frames), (9, 3, 3, 1))


if __name__ == '__main__':
    unittest.main()
