// The ways into the Zanlore encyclopedia that list names: a section's list
// (or all five sections) in the list dialog, the modal wait on an entry page
// with its window procedure, the terrain picture cells, and the find-city
// list that centres the map on the chosen city.
#include "core/game_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_qsort.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg014_1068_zanlore_lists_cpp {

// The entry page's buttons and the key that acts as OK.
constexpr int16_t kPageOk = 101;
constexpr int16_t kPageCancel = 102;
constexpr uint16_t kReturnKey = 13;
constexpr int16_t kDialogOk = 1;
constexpr int16_t kDialogCancel = -1;
constexpr uint32_t kPageTextColour = 0x202020;
constexpr uint32_t kPageBkColour = 0xC0C0C0;

// The terrain picture cells.
constexpr int16_t kTerrainCells = 12;
constexpr int16_t kNoCell = -1;

// The section lists.
constexpr uint32_t kNamesBlockBytes = 32767;
constexpr uint16_t kTxtNoMemory = 0x0FFA;
constexpr uint32_t kNoMemoryValue = 3;
constexpr int16_t kMaxNames = 250;
// A name as the string reader gives it: a length byte's worth of characters
// and the zero.
constexpr uint32_t kLongestName = 256;
constexpr int16_t kListTemplate = 130;
constexpr int16_t kListFrameStyle = 130;
constexpr int16_t kListUnusedWord = 3;
constexpr int16_t kFixedWidth = 512;
constexpr int16_t kFixedHeight = 320;
constexpr int16_t kSections = 5;
constexpr int16_t kAllSections = 0;

struct SectionRange {
    int16_t list;
    int16_t first;
    int16_t last;
};
// Sections 1 to 5 in order: advances, improvements and wonders, unit types,
// terrain, concepts. The kind of entry equals the section number.
constexpr SectionRange kSectionRanges[kSections] = {
    {130, 1, 67}, {131, 2, 999}, {132, 1, 999}, {133, 1, 12}, {134, 1, 999},
};

// ShowZanloreSection's frame: the selection word, the count, the two
// cursors the string reader advances and the two arrays of name pointers.
constexpr int16_t kZsSelection = -4;
constexpr int16_t kZsCount = kZsSelection - 2;
constexpr int16_t kZsPoolCursor = kZsCount - 4;
constexpr int16_t kZsItemsCursor = kZsPoolCursor - 4;
constexpr int16_t kZsItems = kZsItemsCursor - 4 * kMaxNames;
constexpr int16_t kZsItemsCopy = kZsItems - 4 * kMaxNames;
static_assert(-2 - kZsItemsCopy == 2012);

// The find-city list.
constexpr uint32_t kCityBlockBytes = 4096;
constexpr uint16_t kCityNameRoom = 32;
constexpr int16_t kCitySlots = 128;
constexpr uint8_t kFreeCity = 0xFF;
constexpr int16_t kFindTemplate = 131;
constexpr int16_t kFindFrameStyle = 0;
constexpr int16_t kFindUnusedWord = 1;
constexpr int16_t kFindChosen = 101;
constexpr uint16_t kPointerBytes = 4;
constexpr int16_t kFcSelection = -4;
constexpr int16_t kFcItems = kFcSelection - 4 * kCitySlots;
static_assert(-2 - kFcItems == 514);

// The entry rectangle of the list's dialog.
constexpr int16_t kEntryLeft = 16;
constexpr int16_t kEntryTop = 16;
constexpr int16_t kEntryRight = 496;
constexpr int16_t kEntryBottom = 274;
// OnZanloreListSelect's frame: the entry rectangle.
constexpr int16_t kSelRect = -4 - int16_t{RectRecord::kSize} + 2;
static_assert(-2 - kSelRect == 8);

// PediaDialogSubclassProc's frame: the paint structure.
constexpr int16_t kPsPaint = -2 - int16_t{PaintStructRecord::kSize};

// Whether the human has seen the city's square; a square outside the map
// counts as never seen (its visibility byte would lie past the table).
bool human_has_seen(const CityRecord &city) {
    const uint8_t x = city.x();
    const uint8_t y = city.y();
    if (x >= game_rules::kMapWidth || y >= game_rules::kMapHeight) return false;
    return ((g_tileVisibility[x][y] >> g_humanPlayer.get()) & 1) != 0;
}

}  // namespace seg014_1068_zanlore_lists_cpp

// 1068:F000 GetPediaTerrainPictureSlot: the first terrain picture cell that
// shows the terrain, or -1.
int16_t GetPediaTerrainPictureSlot(uint32_t site, int16_t terrain) {
    using namespace seg014_1068_zanlore_lists_cpp;
    auto [f, S] = open_frame<FR_GetPediaTerrainPictureSlot>(site);
    for (int16_t s = 0; s < kTerrainCells; ++s) {
        S(1);
        if (g_pediaTerrainPicOrder[s] == terrain) return ax(s);
    }
    return ax(kNoCell);
}

// 1068:F040 RunPediaModalLoop: the entry page's messages until OK (or
// Return) or Cancel; *result gets 101 or 102.
int16_t RunPediaModalLoop(uint32_t site, uint32_t port, uint32_t result) {
    using namespace seg014_1068_zanlore_lists_cpp;
    auto [f, S] = open_frame<FR_RunPediaModalLoop>(site);
    const WindowPort wp{port};
    S(1);
    const uint32_t instance =
        pascal<API_MakeProcInstance>(FR_PediaDialogSubclassProc.address, g_hInstance.get());
    S(2);
    const int32_t old_proc = pascal<API_SetWindowLong>(wp.window().get(), win16::GWL_WNDPROC,
                                                       static_cast<int32_t>(instance));
    S(3);
    g_dialogResult = 0;
    for (;;) {
        S(4);
        if (g_dialogResult != 0) break;
        S(5);
        if (pascal<API_PeekMessage>(g_msg.addr, 0, 0, 0, win16::PM_REMOVE) != 0) {
            S(6);
            pascal<API_TranslateMessage>(g_msg.addr);
            S(7);
            pascal<API_DispatchMessage>(g_msg.addr);
        }
        S(8);
        if (g_msg.message() == win16::WM_CHAR && g_msg.wParam() == kReturnKey) {
            S(9);
            pascal<API_SendMessage>(wp.window().get(), win16::WM_COMMAND, u16(kPageOk), 0);
        }
    }
    S(10);
    Mem<int16_t>{result} = g_dialogResult == kDialogOk ? kPageOk : kPageCancel;
    S(11);
    pascal<API_SetWindowLong>(wp.window().get(), win16::GWL_WNDPROC, old_proc);
    S(12);
    pascal<API_FreeProcInstance>(instance);
    return ax(int16_t{1});
}

// 1068:282D PediaDialogSubclassProc: repaints the page from its port, ends
// the page on OK, Return or Cancel and notes the left button.
uint32_t PediaDialogSubclassProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                                 uint32_t lparam) {
    using namespace seg014_1068_zanlore_lists_cpp;
    auto [f, S] = open_frame<FR_PediaDialogSubclassProc>(site);
    switch (message) {
        case win16::WM_PAINT: {
            const PaintStructRecord ps = f.local_record<PaintStructRecord>(kPsPaint);
            S(1);
            const uint16_t hdc = pascal<API_BeginPaint>(hwnd, ps.addr);
            S(2);
            pascal<API_SetBkMode>(hdc, win16::OPAQUE);
            S(3);
            pascal<API_SetTextColor>(hdc, kPageTextColour);
            S(4);
            pascal<API_SetBkColor>(hdc, kPageBkColour);
            S(5);
            if (g_pediaPortOpen != 0) {
                const RectRecord r = ps.rcPaint();
                S(6);
                pascal<API_BitBlt>(hdc, r.left().get(), r.top().get(), i16(r.right() - r.left()),
                                   i16(r.bottom() - r.top()), g_pediaPort.dc().get(),
                                   r.left().get(), r.top().get(), win16::SRCCOPY);
            }
            S(7);
            pascal<API_EndPaint>(hwnd, ps.addr);
            return dxax(uint32_t{0});
        }
        case win16::WM_CHAR:
            S(8);
            if (wparam == kReturnKey) {
                S(9);
                pascal<API_SendMessage>(hwnd, win16::WM_COMMAND, u16(kPageOk), 0);
                return dxax(uint32_t{0});
            }
            break;
        case win16::WM_COMMAND:
            S(10);
            if (wparam == u16(kPageOk)) {
                g_dialogResult = kDialogOk;
                return dxax(uint32_t{1});
            }
            S(11);
            if (wparam == u16(kPageCancel)) {
                g_dialogResult = kDialogCancel;
                return dxax(uint32_t{1});
            }
            break;
        case win16::WM_LBUTTONDOWN:
            S(12);
            g_mouseX = i16(lo16(lparam));
            g_mouseY = i16(hi16(lparam));
            g_mouseHwnd = hwnd;
            g_mouseAnyButtonDown = 1;
            g_mouseButtonDown = 1;
            g_pediaClickFlag = 0;
            return dxax(uint32_t{0});
        case win16::WM_LBUTTONUP:
            S(13);
            g_mouseX = i16(lo16(lparam));
            g_mouseY = i16(hi16(lparam));
            g_mouseHwnd = hwnd;
            g_mouseAnyButtonDown = 0;
            g_mouseButtonDown = 0;
            return dxax(uint32_t{0});
        default:
            break;
    }
    S(14);
    return dxax(static_cast<uint32_t>(
        pascal<API_DefDlgProc>(hwnd, message, wparam, static_cast<int32_t>(lparam))));
}

// 1068:0295 ShowZanloreSection: the names of a section (0: all five) in the
// list dialog; each chosen name opens its entry page.
void ShowZanloreSection(uint32_t site, int16_t section) {
    using namespace seg014_1068_zanlore_lists_cpp;
    auto [f, S] = open_frame<FR_ShowZanloreSection>(site);
    const Mem<int16_t> selection = f.local<int16_t>(kZsSelection);
    const Mem<int16_t> count = f.local<int16_t>(kZsCount);
    const Mem<uint32_t> pool = f.local<uint32_t>(kZsPoolCursor);
    const Mem<uint32_t> cursor = f.local<uint32_t>(kZsItemsCursor);
    const uint32_t items = f.local_block(kZsItems, 4 * kMaxNames).addr;
    const uint32_t items_copy = f.local_block(kZsItemsCopy, 4 * kMaxNames).addr;

    S(1);
    const uint32_t block = call<NewPtr>(kNamesBlockBytes);
    if (block == 0) {
        S(2);
        call<ShowErrorMessage>(ds(kTxtNoMemory), kNoMemoryValue);
        return;
    }
    S(3);
    g_pediaSectionIds[0] = section;
    count = 0;
    pool = block;
    cursor = items;
    // One range of names, cut where the pointer array or the block would
    // run out: a list longer than the room keeps the names that fit. The
    // block's room is counted in longest names (each read may write that
    // much), so a range is read in parts, each as long as the room left
    // after the names already read, until its first empty entry, its last
    // entry or the end of the room.
    auto load = [&](const SectionRange &r) {
        int16_t first = r.first;
        while (first <= r.last) {
            const int16_t room_names = i16(kMaxNames - count);
            const uint32_t used = lo16(pool.get()) - lo16(block);
            const int16_t room_bytes = i16((kNamesBlockBytes - used) / kLongestName);
            const int16_t room = room_names < room_bytes ? room_names : room_bytes;
            if (room <= 0) return;
            const int16_t asked = i16(r.last - first + 1);
            const int16_t last = asked > room ? i16(first + room - 1) : r.last;
            const int16_t before = count;
            call<LoadIndStringRange>(r.list, first, last, pool.addr, cursor.addr, count.addr);
            // An empty entry ended the range early.
            if (i16(count - before) < i16(last - first + 1)) return;
            first = i16(last + 1);
        }
    };
    S(4);
    if (section == kAllSections) {
        for (int16_t s = 0; s < kSections; ++s) {
            S(5);
            load(kSectionRanges[s]);
            S(6);
            g_pediaSectionIds[s] = i16(s + 1);
            g_pediaSectionEnds[s] = count.get();
        }
    } else if (section >= 1 && section <= kSections) {
        S(7);
        load(kSectionRanges[section - 1]);
        S(8);
        g_pediaSectionEnds[0] = count.get();
    }
    S(9);
    g_pediaEntryCount = count.get();
    g_pediaItems = items;
    g_pediaItemsCopy = items_copy;
    for (int16_t i = 0; i < count; ++i) {
        S(10);
        mem_wr32(fp_add(items_copy, u16(4 * i)), mem_rd32(fp_add(items, u16(4 * i))));
    }
    S(11);
    selection = 0;
    g_dialogFixedSizeRequest = 1;
    g_dialogFixedWidth = kFixedWidth;
    g_dialogFixedHeight = kFixedHeight;
    g_listDialogMultiColumn = 1;
    S(12);
    call_c(at(0x1068'0549, FR_RunListBoxDialog), RunListBoxDialog, kListTemplate, kListFrameStyle,
           count.get(), items, kListUnusedWord, selection.addr, FR_OnZanloreListSelect.address);
    S(13);
    call<DisposPtr>(block);
}

// 1068:004C ShowFindCityDialog: the cities the human has seen, by name; the
// map centres on the chosen one.
void ShowFindCityDialog(uint32_t site) {
    using namespace seg014_1068_zanlore_lists_cpp;
    auto [f, S] = open_frame<FR_ShowFindCityDialog>(site);
    const Mem<int16_t> selection = f.local<int16_t>(kFcSelection);
    const uint32_t items = f.local_block(kFcItems, 4 * kCitySlots).addr;

    S(1);
    const uint32_t block = call<NewPtr>(kCityBlockBytes);
    if (block == 0) return;
    S(2);
    uint32_t next = block;
    int16_t count = 0;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(3);
        const CityRecord city = g_cities[c];
        if (city.status() == kFreeCity || !human_has_seen(city)) continue;
        S(4);
        // A name keeps at most its slot's 31 characters and the zero, so the
        // 128 slots always fit the block.
        const uint32_t name = g_cityNames[city.nameIndex().get()].addr;
        call<rt_strncpy>(next, name, u16(kCityNameRoom - 1));
        mem_wr8(fp_add(next, kCityNameRoom - 1), 0);
        S(5);
        mem_wr32(fp_add(items, u16(kPointerBytes * count)), next);
        next = fp_add(next, kCityNameRoom);
        ++count;
    }
    S(6);
    call<rt_qsort>(items, u16(count), kPointerBytes, FR_CompareCStrPtrsNoCase.address);
    S(7);
    selection = 0;
    S(8);
    const int16_t chosen =
        call_c(at(0x1068'0188, FR_RunListBoxDialog), RunListBoxDialog, kFindTemplate,
               kFindFrameStyle, count, items, kFindUnusedWord, selection.addr, uint32_t{0});
    S(9);
    if (chosen == kFindChosen && selection >= 0) {
        const uint32_t picked = mem_rd32(fp_add(items, u16(kPointerBytes * selection.get())));
        for (int16_t c = 0; c < kCitySlots; ++c) {
            S(10);
            const CityRecord city = g_cities[c];
            if (city.status() == kFreeCity || !human_has_seen(city)) continue;
            S(11);
            if (call<rt_strcmp>(g_cityNames[city.nameIndex().get()].addr, picked) != 0) continue;
            S(12);
            call<CenterMapViewOn>(g_humanPlayer.get(), i16(city.x().get()), i16(city.y().get()));
            break;
        }
    }
    S(13);
    call<DisposPtr>(block);
}

// 1068:056E OnZanloreListSelect: the chosen name's entry page, its kind and
// index found from where the name lies among the sections' names.
void OnZanloreListSelect(uint32_t site, uint32_t window, int16_t /*index: the name decides*/,
                         uint32_t name) {
    using namespace seg014_1068_zanlore_lists_cpp;
    auto [f, S] = open_frame<FR_OnZanloreListSelect>(site);
    const RectRecord rect = f.local_record<RectRecord>(kSelRect);
    S(1);
    pascal<API_SetRect>(rect.addr, kEntryLeft, kEntryTop, kEntryRight, kEntryBottom);
    int16_t i = 0;
    for (;; ++i) {
        S(2);
        if (i >= g_pediaEntryCount) return;
        S(3);
        if (call<rt_strcmp>(mem_rd32(fp_add(g_pediaItemsCopy.get(), u16(kPointerBytes * i))),
                            name) == 0)
            break;
    }
    // The section the name lies in; the index counts from its first name.
    int16_t s = 0;
    for (;;) {
        S(4);
        if (s >= kSections - 1 || i < g_pediaSectionEnds[s]) break;
        ++s;
    }
    S(5);
    const int16_t first = s > 0 ? g_pediaSectionEnds[s - 1].get() : int16_t{0};
    S(6);
    call<ShowPediaEntry>(window, rect.addr, g_pediaSectionIds[s].get(), i16(i - first), name);
}
