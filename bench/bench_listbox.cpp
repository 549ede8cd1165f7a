// A sorted list box filled as the game fills its list dialogs: n invented
// names sent with LB_ADDSTRING to a sorted list box (a visible child of a
// dialog still hidden, so each insertion lays the list box out and repaints
// it into an empty visible region), then the dialog shown and painted once.
// Each LB_ADDSTRING reads its text from emulated memory, finds its place,
// records its observation and lays out the scroll bar, as in the game.
//
// The peer: the same texts inserted, in the same order, into a
// std::multiset<std::string> ordered by the same case-folding compare (a
// balanced tree: n log n for the whole fill). The "item" counter is the time per item; the
// complexity line fits the times over n = 250 to 4000 (at most 4096 items
// fit a list box).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/support/bench_ratio.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/user_ctl.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/fixtures/font_writer.h"

namespace {

constexpr uint16_t kSel = 0x1008;
constexpr uint32_t kDialogClass = 0x1008'0010;
constexpr uint32_t kListClass = 0x1008'0020;
constexpr uint32_t kNoName = 0x1008'0030;
constexpr uint16_t kTextsAt = 0x0100;

std::vector<uint8_t> g_font;
std::vector<std::string> g_names;
std::vector<uint32_t> g_texts;  // far pointers to the names in emulated memory

// Invented names of 4 to 9 letters, capitalised, many sharing a beginning.
std::vector<std::string> invent_names(int n) {
    std::mt19937 random(20240);
    const char *starts[] = {"Al", "Bar", "Cor", "Dun", "El", "Far", "Gil", "Hal", "Is", "Kar"};
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        std::string s = starts[random() % 10];
        for (int k = int(2 + random() % 6); k > 0; --k) s.push_back(char('a' + random() % 26));
        out.push_back(s);
    }
    return out;
}

// A machine with the palette, an invented 16-pixel system face, the GDI,
// DCs and USER reset, a dialog class and the names in emulated memory.
void setup(int n) {
    vm_init();
    vm_define_segment(0x12D0, SelKind::NeData, nullptr, 0, 0x200);
    vm_define_segment(kSel, SelKind::NeData, nullptr, 0, 0x10000);
    w16_scratch_reset();
    w16_palette_reset();
    g_font = fon_file("VGASYS", {invented_face("System", 16)});
    for (FontFace &f : g_faces) f = FontFace{};
    g_face_count = 0;
    g_system_face = add_ne_fonts(g_font.data(), uint32_t(g_font.size()), -1) > 0 ? 1 : 0;
    w16_gdi_reset();
    w16_dc_reset();
    w16_user_reset();
    const uint32_t wc = vm_addr(kSel, 0x0080);
    mem_write_bytes(kDialogClass, "BenchDlg", 9);
    mem_write_bytes(kListClass, "LISTBOX", 8);
    mem_wr8(kNoName, 0);
    mem_wr32(fp_add(wc, 2), kProcDefault);
    mem_wr16(fp_add(wc, 16), 16);  // a grey background
    mem_wr32(fp_add(wc, 22), kDialogClass);
    w16_RegisterClass(wc);
    g_names = invent_names(n);
    g_texts.clear();
    uint32_t at = kTextsAt;
    for (const std::string &s : g_names) {
        g_texts.push_back(vm_addr(kSel, uint16_t(at)));
        mem_write_bytes(g_texts.back(), s.c_str(), uint32_t(s.size() + 1));
        at += uint32_t(s.size() + 1);
    }
}

// The sizes, from 250 to 4,000 items, with the complexity fitted over them.
void sizes(benchmark::internal::Benchmark *b) {
    for (int n : {250, 500, 1000, 2000, 4000}) b->Arg(n);
    b->Unit(benchmark::kMicrosecond)->Complexity();
}

void per_item(benchmark::State &state) {
    state.counters["item"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}

// Fills a sorted list box in a hidden dialog, then shows and paints it. A
// list box made visible fills as the game's dialogs do (each insertion
// repaints it, into nothing while the dialog is hidden); one made invisible
// and shown at the end shows what the list itself costs.
void fill_and_show(benchmark::State &state, bool visible_list) {
    const int n = int(state.range(0));
    setup(n);
    for (auto _ : state) {
        state.PauseTiming();
        const uint16_t dlg = w16_CreateWindow(kDialogClass, kNoName, WS_POPUP | WS_CAPTION, 100, 60,
                                              300, 260, 0, 0, kGameInstance, 0);
        const uint32_t style = WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY;
        const uint16_t lb =
            w16_CreateWindow(kListClass, kNoName, style | (visible_list ? WS_VISIBLE : 0), 20, 20,
                             200, 180, dlg, 1, kGameInstance, 0);
        state.ResumeTiming();
        for (const uint32_t text : g_texts) w16_SendMessage(lb, LB_ADDSTRING, 0, int32_t(text));
        w16_SendMessage(lb, LB_SETCURSEL, uint16_t(n / 2), 0);
        if (!visible_list) w16_ShowWindow(lb, SW_SHOWNORMAL);
        w16_ShowWindow(dlg, SW_SHOWNORMAL);
        w16_UpdateWindow(dlg);
        w16_UpdateWindow(lb);
        state.PauseTiming();
        w16_DestroyWindow(dlg);
        state.ResumeTiming();
    }
    per_item(state);
}

void BM_listbox_sorted_fill(benchmark::State &state) {
    fill_and_show(state, true);
}
BENCHMARK(BM_listbox_sorted_fill)->Apply(sizes);

void BM_listbox_sorted_fill_unpainted(benchmark::State &state) {
    fill_and_show(state, false);
}
BENCHMARK(BM_listbox_sorted_fill_unpainted)->Apply(sizes);

// The peer: a balanced tree of strings with the list box's order.
struct CaseFolded {
    static uint8_t upper(char c) {
        const uint8_t u = uint8_t(c);
        return u >= 'a' && u <= 'z' ? uint8_t(u - 'a' + 'A') : u;
    }
    bool operator()(const std::string &a, const std::string &b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return upper(x) < upper(y); });
    }
};

void BM_multiset_insert(benchmark::State &state) {
    const int n = int(state.range(0));
    setup(n);
    for (auto _ : state) {
        std::multiset<std::string, CaseFolded> list;
        for (const std::string &s : g_names) list.insert(s);
        benchmark::DoNotOptimize(list.size());
    }
    per_item(state);
}
BENCHMARK(BM_multiset_insert)->Apply(sizes);

ZAN_RATIO("BM_listbox_sorted_fill/1000", "BM_multiset_insert/1000");
ZAN_RATIO("BM_listbox_sorted_fill_unpainted/1000", "BM_multiset_insert/1000");

}  // namespace
