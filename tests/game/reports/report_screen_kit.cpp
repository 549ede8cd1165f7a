/*
 * Opens the game's real report screens in an emulated window and keeps what the player would see:
 * the texts in texts and a picture of each page in pages. SetUp fills the game's state and name
 * tables; prepare then loads the colours and pictures and installs the hooks, so a test calls it
 * before it opens a report. A report that waits for the player is photographed at that moment and
 * then given a key, so it runs to its end unattended.
 */
#include "tests/game/reports/report_screen_kit.h"

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "platform/w16/user/queue.h"
#include "rt/rt_string.h"

using namespace gv;

namespace report_screen_kit_cpp {

constexpr int16_t kAdjectiveList = 148;
constexpr int16_t kPluralList = 149;
constexpr int16_t kLeaderList = 140;
constexpr int16_t kTitleList = 146;
constexpr int16_t kTitles = 13;
constexpr int16_t kCityNameList = 135;
constexpr int16_t kCityNameSlots = 256;

}  // namespace report_screen_kit_cpp

void ReportScreenKit::SetUp() {
    BoxKit::SetUp();
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    for (int c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
    for (int w = 0; w < 22; ++w) g_wonderCities[w] = -1;
    g_humanPlayer = kHuman;
    // One bit for each human player, so this has to agree with g_humanPlayer: slot 3 would give 8.
    g_humanZansMask = 1 << kHuman;
    g_gameYear = -1250;
    // Each slot starts with the tribe of its own number; a test can call name_nation again to
    // change one.
    for (int16_t n = 0; n < 8; ++n) name_nation(n, n);
    // The city names as the start-up fills them from their list.
    for (int16_t n = 0; n < report_screen_kit_cpp::kCityNameSlots; ++n)
        call_c(kSite, rt_strcpy, g_cityNames[n].addr,
               call_c(kSite, GetIndCString, report_screen_kit_cpp::kCityNameList, n));
    for (int16_t t = 0; t < report_screen_kit_cpp::kTitles; ++t)
        call_c(kSite, rt_strcpy, g_leaderTitles[t].addr,
               call_c(kSite, GetIndCString, report_screen_kit_cpp::kTitleList, t));
}

void ReportScreenKit::prepare(bool with_window) {
    make_master_palette();
    // Leaving the class unregistered is how a test gets a report whose window cannot open.
    if (with_window) register_dialog_class();
    // The sheet's colours (the nations' among them) in the master palette,
    // as the start-up puts them there.
    call_c(kSite, LoadGameSpriteSheet);
    call_c(kSite, AnimatePortPalette, g_mapWindowPort.addr, g_hColorTable.get(), int16_t{0},
           int16_t{72});
    call_c(kSite, InitGameColorTables);
    // The advisors' portraits and their colours.
    call_c(kSite, LoadAdvisors);
    // The outermost of the text routines only: the centred ones draw
    // through the plain one.
    auto text = [this](const uint32_t *a, int) {
        // Only a call that finds the count at 0 is recorded. A centred text raises it to 1 and is
        // kept, the plain routine inside it raises it to 2 and is not, and the hooks on return
        // bring it back to 0. A routine without its return hook would silence all later texts.
        if (text_depth_++ == 0)
            texts.push_back({read_text(a[0]), static_cast<int16_t>(a[1]),
                             static_cast<int16_t>(a[2]), static_cast<int16_t>(a[3])});
    };
    for (const FrameRecord *r : {&FR_DrawScreenText, &FR_DrawShadowedScreenText,
                                 &FR_DrawCenteredScreenText, &FR_DrawCenteredShadowedScreenText})
        watch(*r, {4, 2, 2, 2}, text, [this] { --text_depth_; });
    // The page while the report waits; then a key once the wait has
    // flushed the input.
    watch(FR_WaitForKeyOrClick, {}, [this](const uint32_t *, int) {
        // The window is looked up at each wait, as it exists only while the report is open. A
        // report that waits three times gives three pages.
        const uint16_t w = WindowPort{g_reportWindow.get()}.window();
        pages.push_back(screen_part(screen_copy(), client_rect_screen(w)));
    });
    // The key is posted after the flush because one posted earlier would be thrown away, leaving
    // the wait without input.
    watch(FR_FlushInputEvents, {}, {}, [] { w16_queue_post(0, win16::WM_CHAR, ' ', 0); });
}

void ReportScreenKit::follow(const char *name, const FrameRecord &record, std::vector<int> widths,
                             std::function<void(const uint32_t *args)> seen, uint32_t result) {
    // Either way seen gets the arguments. The result is used only by the double, since a
    // translated routine returns its own, and name and record must mean the same routine.
    if (game_is_standin(name))
        add_double(name, [seen, result](const uint32_t *a, int) {
            if (seen) seen(a);
            return result;
        });
    else
        watch(record, std::move(widths), [seen](const uint32_t *a, int) {
            if (seen) seen(a);
        });
}

std::string ReportScreenKit::list_entry(int16_t id, int16_t n) {
    return read_text(call_c(kSite, GetIndCString, id, n));
}

void ReportScreenKit::name_nation(int16_t n, int16_t tribe) {
    using namespace report_screen_kit_cpp;
    // The lists are indexed by tribe and the tables by slot: name_nation(2, 5) copies entry 5 of
    // each list into slot 2. The id and the three names change together so that they describe one
    // nation.
    g_playerZanId[n] = tribe;
    call_c(kSite, rt_strcpy, g_zanAdjectives[n].addr,
           call_c(kSite, GetIndCString, kAdjectiveList, tribe));
    call_c(kSite, rt_strcpy, g_zanPluralNames[n].addr,
           call_c(kSite, GetIndCString, kPluralList, tribe));
    call_c(kSite, rt_strcpy, g_leaderNames[n].addr,
           call_c(kSite, GetIndCString, kLeaderList, tribe));
}

// GoogleTest finds this by its name and prints a readable text when a comparison of texts fails.
void PrintTo(const ReportScreenKit::Drawn &d, std::ostream *os) {
    *os << "\"" << d.text << "\" at (" << d.x << ", " << d.y << ") colour " << d.colour;
}

// The name comes without its extension, as in report_header.
std::string ReportScreenKit::golden(const std::string &name) {
    return std::string(ZAN_REPORTS_GOLDEN_DIR) + "/" + name + ".png";
}
