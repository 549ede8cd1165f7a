// One Zanlore entry opened from elsewhere in the game (a discovery, a
// finished wonder, a production choice): its page in a dialog of its own.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace seg005_1020_zanlore_entry_cpp {

constexpr int16_t kTemplate = 130;
constexpr int16_t kOpenFlags = 97;
constexpr int16_t kDialogOpened = 0;
constexpr int16_t kFrameStyle = 0;
constexpr int16_t kFixedWidth = 512;
constexpr int16_t kFixedHeight = 320;
// The entry rectangle inside the dialog.
constexpr int16_t kEntryLeft = 16;
constexpr int16_t kEntryTop = 16;
constexpr int16_t kEntryRight = 496;
constexpr int16_t kEntryBottom = 274;

struct SectionEntry {
    int16_t kind;
    int16_t list;
};
// By the caller's section: advances, improvements and wonders, unit types,
// terrain, concepts.
constexpr int16_t kSections = 5;
constexpr SectionEntry kSectionEntries[kSections] = {
    {1, 130}, {2, 131}, {3, 132}, {4, 133}, {5, 134},
};
// The page counts improvements from 1 at index 0.
constexpr int16_t kImprovementSection = 1;

// The frame: the dialog's port and the entry rectangle.
constexpr int16_t kPortAt = -4 - 2;
constexpr int16_t kRectAt = kPortAt - 8;
static_assert(-2 - kRectAt == 12);

}  // namespace seg005_1020_zanlore_entry_cpp

// 1020:0000 ShowZanloreEntry: section 0 advances, 1 improvements and
// wonders, 2 unit types, 3 terrain, 4 concepts.
void ShowZanloreEntry(uint32_t site, int16_t index, int16_t section) {
    using namespace seg005_1020_zanlore_entry_cpp;
    auto [f, S] = open_frame<FR_ShowZanloreEntry>(site);
    const Mem<uint32_t> port = f.local<uint32_t>(kPortAt);
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);

    S(1);
    g_dialogFixedSizeRequest = 1;
    g_dialogFixedWidth = kFixedWidth;
    g_dialogFixedHeight = kFixedHeight;
    S(2);
    if (call_c(at(0x1020'0045, FR_GR_DialogOpen), GR_DialogOpen, kTemplate, kOpenFlags,
               port.addr) != kDialogOpened)
        return;
    const WindowPort wp{port.get()};
    S(3);
    call<DrawWindowFrame>(port.get(), kFrameStyle);
    S(4);
    pascal<API_SetRect>(rect.addr, kEntryLeft, kEntryTop, kEntryRight, kEntryBottom);
    S(5);
    pascal<API_FrameRect>(wp.dc().get(), rect.addr, pascal<API_GetStockObject>(win16::BLACK_BRUSH));
    // A section outside 0..4 names no list: the page shows no entry kind
    // and an empty name.
    S(6);
    int16_t kind = 0;
    int16_t list = 0;
    if (section >= 0 && section < kSections) {
        kind = kSectionEntries[section].kind;
        list = kSectionEntries[section].list;
    }
    S(7);
    const uint32_t name = call<GetIndCString>(list, index);
    S(8);
    if (section == kImprovementSection) index = i16(index - 1);
    S(9);
    call<ShowPediaEntry>(port.get(), rect.addr, kind, index, name);
    S(10);
    call<GR_DialogClose>(port.get());
}
