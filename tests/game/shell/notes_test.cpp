// Notes: a named text with tokens laid out in the note dialog, which grows
// or shrinks to it and closes on Return; when advice, error and help notes
// are shown; the command-key rewrite; and the settler's advice.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/support/screen_png.h"

#include "core/gen/game_standin.h"
#include "core/gen/seg/shell/seg029_10E0.h"
#include "core/gen/seg/zan_game.h"
#include "core/xlat.h"
#include "tests/game/box_kit.h"
#include "tests/game/map/side_windows_env.h"

namespace notes_test_cpp {

using namespace gv;

constexpr uint16_t kInstance = 0x1422;
constexpr int16_t kNoteTemplate = 135;
constexpr uint16_t kTextId = 700;

std::vector<std::string> fact_list(const char *key) {
    return BoxKit::facts().strs(key);
}

class NoteTest : public BoxKit {
  protected:
    void SetUp() override {
        BoxKit::SetUp();
        g_hInstance = kInstance;
        for (int i = 0; i < 30; ++i) g_zanFonts[i] = w16_GetStockObject(kSystemFont);
        // The note texts of the generator, as named text resources.
        std::vector<RscResource> resources;
        const std::vector<std::string> names = fact_list("notes.text_names");
        const std::vector<std::string> texts = fact_list("notes.texts");
        for (size_t i = 0; i < names.size(); ++i)
            resources.push_back({kTextResType,
                                 static_cast<uint16_t>(kTextId + i),
                                 names[i],
                                 {texts[i].begin(), texts[i].end()}});
        open_test_resources(resources);
        // The note is a dialog of the game's class, opened and closed for
        // real on the master palette.
        make_master_palette();
        register_dialog_class();
        watch(FR_GR_DialogOpen, {2, 2, 4},
              [this](const uint32_t *args, int) { port_out = args[2]; });
        // Once the text is loaded the dialog exists at its template's size:
        // Return is typed, and the OK command it makes ends the note.
        watch(FR_LoadTextResource, {4, 4}, [this](const uint32_t *, int) {
            const uint16_t w = WindowPort{mem_rd32(port_out)}.window();
            height_before = height(w);
            ok_top_before = window_rect(w16_GetDlgItem(w, 101)).top - window_rect(w).top;
            w16_queue_post(w, WM_CHAR, 13, 0);
        });
        watch(FR_DrawTextInRect, {4, 4, 2, 2},
              [this](const uint32_t *args, int) { drawn.push_back(read_text(args[0])); });
        watch(FR_GR_DialogClose, {4}, [this](const uint32_t *args, int) {
            const uint16_t w = WindowPort{args[0]}.window();
            frame = screen_copy();
            frame_rect = window_rect(w);
            height_after = height(w);
            ok_top_after = window_rect(w16_GetDlgItem(w, 101)).top - window_rect(w).top;
        });
    }
    static std::string bytes_at(uint32_t at, size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += static_cast<char>(mem_rd8(fp_add(at, static_cast<int32_t>(i))));
        return s;
    }
    static int32_t height(uint16_t w) { return window_rect(w).bottom - window_rect(w).top; }
    void note(uint32_t prefix, const std::string &label, uint32_t title) {
        call_c(kSite, ShowTextNoteDialog, prefix, put_text(label, 0x3600), title, int16_t{216},
               int16_t{14}, int16_t{3}, int16_t{4}, int16_t{5});
    }
    std::vector<std::string> drawn;
    uint32_t port_out = 0;
    std::vector<uint8_t> frame;  // the screen as the note closes
    W16Rect frame_rect{};
    int32_t height_before = 0, height_after = 0, ok_top_before = 0, ok_top_after = 0;
};

TEST_F(NoteTest, ANoteLaysOutItsNamedTextWithTokensAndClosesOnReturn) {
    const std::vector<std::string> keys = fact_list("notes.keys");
    const std::vector<std::string> labels = fact_list("notes.advice_labels");
    const std::vector<std::string> titles = fact_list("notes.titles");
    const std::string city = "Ostrava";
    for (size_t i = 0; i <= city.size(); ++i)
        g_textSubstParams[0][static_cast<int32_t>(i)] = i < city.size() ? city[i] : 0;
    note(ds(0x29C9), labels[1], ds(0x29CD));
    // The token became the city's name; of the two key names in a row only
    // the first became the PC's, the third did too.
    std::string want = fact_list("notes.texts")[1];
    want.replace(want.find("$CITY$"), 6, city);
    const size_t first = want.find(keys[0]);
    want.replace(first, keys[0].size(), keys[1]);
    want.replace(want.find(keys[0], first + 2 * keys[0].size()), keys[0].size(), keys[1]);
    EXPECT_EQ(message(), want);
    EXPECT_EQ(drawn, (std::vector<std::string>{titles[0]}));
    EXPECT_NE(g_dialogResult, 0);
    // What the note shows: its title and text on its background colour.
    ASSERT_FALSE(frame.empty());
    const IndexedPicture pic = screen_part(frame, frame_rect);
    ASSERT_FALSE(pic.pixels.empty()) << "the note is off the screen";
    EXPECT_TRUE(matches_golden(pic, std::string(ZAN_GAME_GOLDEN_DIR) + "/note.png"));
    EXPECT_NE(height_after, 0) << "the dialog was closed";
}

TEST_F(NoteTest, TheDialogFitsTheTextAndTheOkButtonFollows) {
    const std::vector<std::string> labels = fact_list("notes.advice_labels");
    const std::vector<std::string> prefixes = fact_list("notes.prefixes");
    // The dialog takes the height of the laid-out text: no text (a label
    // without a resource), a short text, a text of many lines, each taller
    // than the one before; the button follows every time.
    note(ds(0x29C9), "NOSUCH", ds(0x29CD));
    const int32_t empty_growth = height_after - height_before;
    EXPECT_EQ(ok_top_after - ok_top_before, empty_growth);
    note(ds(0x29C9), labels[3], ds(0x29CD));
    const int32_t short_growth = height_after - height_before;
    EXPECT_GE(short_growth, empty_growth);
    EXPECT_EQ(ok_top_after - ok_top_before, short_growth);
    note(ds(0x2994), labels[2], put_text("Help", 0x3700));
    EXPECT_GT(height_after - height_before, short_growth + 100);
    EXPECT_EQ(ok_top_after - ok_top_before, height_after - height_before);
}

TEST_F(NoteTest, TheCommandKeyNameBecomesTheControlKeys) {
    const std::vector<std::string> keys = fact_list("notes.keys");
    const std::string mac = keys[0], pc = keys[1];
    const std::string part = mac.substr(0, 4);
    struct Case {
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        {"Use " + mac + "X", "Use " + pc + "X"},
        {mac, pc},
        {mac + mac + "Q", pc + mac + "Q"},  // the second right after: kept
        {mac + "." + mac, pc + "." + pc},   // one character between: both
        {part + mac, part + mac},           // the mismatching character starts it: kept
        {"ab" + part, "ab" + part},         // cut short by the end
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        set_message(c.text);
        // Bytes after the end that would complete a name stay unread.
        for (size_t i = 0; i < mac.size(); ++i)
            g_messageText[static_cast<int32_t>(c.text.size() + 1 + i)] =
                static_cast<uint8_t>(mac[i]);
        call_c(kSite, ReplaceCommandWithControl);
        EXPECT_EQ(message(), c.want);
        EXPECT_EQ(bytes_at(fp_add(g_messageText.addr, static_cast<int32_t>(c.text.size() + 1)),
                           mac.size()),
                  mac);
    }
}

// Which note each kind shows, and when: ShowTextNoteDialog's arguments (the
// note itself is the test above).
class NoteKindTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The game's dialog class is not registered here: no note opens.
        watch(FR_ShowTextNoteDialog, {4, 4, 4, 2, 2, 2, 2, 2});
        for (int i = 0; i < 16; ++i) {
            g_uiColors[i] = static_cast<uint8_t>(0x40 + i);
            g_egaToSystemColor[i] = static_cast<uint8_t>(0x80 + i);
        }
        g_monoDrawColor = 0x33;
        g_humanPlayer = 2;
    }
    // The arguments of the note shown by the call, or none.
    std::vector<uint32_t> shown(void (*fn)(uint32_t, uint32_t), uint32_t label) {
        const size_t before = calls().size();
        call_c(kSite, fn, label);
        for (size_t n = before; n < calls().size(); ++n)
            if (calls()[n].name == "ShowTextNoteDialog") return calls()[n].args;
        return {};
    }
};

TEST_F(NoteKindTest, AdviceErrorAndHelpNotesAreShownOnlyWhenTheyApply) {
    const uint32_t label = g_szAdviceRoad.addr;
    const std::vector<uint32_t> advice = {ds(0x29C9), label, ds(0x29CD), 216, 14, 0x4D, 0x33, 0x33};
    const std::vector<uint32_t> error = {ds(0x29E5), label, ds(0x29E9), 216, 14, 0x4D, 0x33, 0x43};
    struct Case {
        const char *what;
        void (*fn)(uint32_t, uint32_t);
        uint16_t options;
        int16_t year;
        int16_t active;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {"advice", ShowInstantAdvice, 0x01, -500, 0, advice},
        {"advice, option off", ShowInstantAdvice, 0x02, -500, 0, {}},
        {"advice in year 0", ShowInstantAdvice, 0x01, 0, 0, {}},
        {"advice after year 0", ShowInstantAdvice, 0xFF, 10, 0, {}},
        {"error of the human", ShowErrorNote, 0, 10, 2, error},
        {"error of a computer nation", ShowErrorNote, 0x01, -10, 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_gameOptions = c.options;
        g_gameYear = c.year;
        g_activeZan = c.active;
        EXPECT_EQ(shown(c.fn, label), c.want);
    }
    // A help note is titled by its label and clears the help request.
    g_dialogHelpRequested = 1;
    EXPECT_EQ(shown(ShowHelpNote, label),
              (std::vector<uint32_t>{ds(0x2994), label, label, 216, 14, 0x82, 0x80, 0x8F}));
    EXPECT_EQ(g_dialogHelpRequested, 0);
    // A note whose dialog cannot open loads no text.
    g_messageText[0] = 'u';
    call_c(kSite, ShowTextNoteDialog, ds(0x29E5), label, ds(0x29E9), int16_t{216}, int16_t{14},
           int16_t{1}, int16_t{2}, int16_t{3});
    EXPECT_EQ(g_messageText[0], 'u');
}

// The settler's advice on the squares of the map layer buffer; water for
// irrigation is an ocean square north of the settler's.
class SettlerAdviceTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        for (int c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
        g_units[kNation][kUnit].x() = kX;
        g_units[kNation][kUnit].y() = kY;
        g_humanPlayer = kNation;
        // The map layer buffer the advice reads, as the start-up allocates it.
        g_lpScreenBuffer = call_c(kSite, NewPtr, uint32_t{64000});
        // The map and its side windows are there, hidden: the centring
        // draws nothing; it is watched.
        open_hidden_map_windows();
        watch(FR_CenterMapViewOn, {2, 2, 2});
        for (const char *name : {"DrawMiniPalace"})
            if (game_is_standin(name)) add_double(name);
        watch(FR_ShowInstantAdvice, {4});
        // A terrain whose food and shields make a site; the road terrain.
        g_terrainTypes[kTerrainPlain].food() = 1;
        g_terrainTypes[kTerrainPlain].shields() = 1;
        g_terrainTypes[kTerrainPlain].moveCost() = 1;
        g_terrainTypes[kTerrainHill].moveCost() = 2;
        g_terrainTypes[kTerrainHill].food() = 0;
        g_terrainTypes[kTerrainHill].shields() = 0;
    }
    void own_city_at(int dx, int dy, int owner) {
        g_cities[7].status() = 0;
        g_cities[7].x() = static_cast<uint8_t>(kX + dx);
        g_cities[7].y() = static_cast<uint8_t>(kY + dy);
        g_cities[7].owner() = static_cast<int8_t>(owner);
    }
    // The map centred and the advice labels shown since the last advise(),
    // in order.
    std::vector<std::string> advice() {
        const std::vector<std::string> labels = facts().strs("notes.advice_labels");
        const uint32_t at[4] = {g_szAdviceBuildCity.addr, g_szAdviceMining.addr,
                                g_szAdviceIrrigate.addr, g_szAdviceRoad.addr};
        std::vector<std::string> out;
        for (size_t n = seen_; n < calls().size(); ++n) {
            const GameCall &c = calls()[n];
            if (c.name == "CenterMapViewOn") out.push_back("centre");
            if (c.name != "ShowInstantAdvice") continue;
            for (int i = 0; i < 4; ++i)
                if (c.args[0] == at[i]) out.push_back(labels[i]);
        }
        return out;
    }
    // The unit's square as the members say, in the map layer buffer: its
    // terrain code (the first of its terrain type), its improvements, and the
    // site values of it and of its neighbours.
    void lay_out_square() const {
        const std::vector<int64_t> &types = facts().nums("rules.terrain_of_code");
        const auto code = std::find(types.begin(), types.end(), terrain) - types.begin();
        auto put = [](int x, int y, int v) {
            mem_wr8(fp_add(g_lpScreenBuffer.get(), 320 * y + x), static_cast<uint8_t>(v));
        };
        put(kX, kY, static_cast<int>(code));
        // Water beside the square, or dry land (code 0, neither ocean nor river).
        const auto ocean = std::find(types.begin(), types.end(), 10) - types.begin();
        put(kX, kY - 1, water != 0 ? static_cast<int>(ocean) : 0);
        put(kX, kY + 100, improvements & 0x0F);
        put(kX, kY + 150, improvements >> 4);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                put(kX + 80 + dx, kY + dy, dx == 0 && dy == 0 ? site_value : neighbour);
    }
    void advise(int16_t unit = kUnit) {
        lay_out_square();
        seen_ = calls().size();
        call_c(kSite, GiveSettlerAdvice, int16_t{kNation}, unit);
    }
    size_t seen_ = 0;
    static constexpr int kNation = 1, kUnit = 5, kX = 30, kY = 20;
    static constexpr int kTerrainPlain = 1, kTerrainHill = 4;
    int terrain = kTerrainPlain, improvements = 0, water = 0, site_value = 0, neighbour = 0;
};

TEST_F(SettlerAdviceTest, AGoodSiteCentresTheMapAndAdvisesACity) {
    const std::vector<std::string> labels = facts().strs("notes.advice_labels");
    struct Case {
        int site, neighbour;
        bool advised;
    };
    const Case cases[] = {{12, 13, false}, {12, 12, true}, {12, 3, true}, {9, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.site) + " beside " + std::to_string(c.neighbour));
        site_value = c.site;
        neighbour = c.neighbour;
        advise();
        if (c.advised)
            EXPECT_EQ(advice(), (std::vector<std::string>{"centre", labels[0]}));
        else
            EXPECT_EQ(advice(), std::vector<std::string>{});
    }
}

TEST_F(SettlerAdviceTest, BesideItsOwnCityTheSettlerGetsTheWorkThatFits) {
    const std::vector<std::string> labels = facts().strs("notes.advice_labels");
    struct Case {
        const char *what;
        int terrain, improvements, water, city_dx, owner, units;
        std::vector<std::string> want;
    };
    const std::string mine = labels[1], irrigate = labels[2], road = labels[3];
    const Case cases[] = {
        {"hill: mining, no road (move cost 2)", kTerrainHill, 0, 0, 1, kNation, 1, {mine}},
        {"plain with water: irrigation only", kTerrainPlain, 0, 1, 1, kNation, 1, {irrigate}},
        {"plain without water: road", kTerrainPlain, 0, 0, 1, kNation, 1, {road}},
        {"irrigated plain: road", kTerrainPlain, 0x02, 1, 1, kNation, 1, {road}},
        {"plain with a road: nothing", kTerrainPlain, 0x08, 0, 1, kNation, 1, {}},
        {"two settlers: no road", kTerrainPlain, 0, 0, 1, kNation, 2, {}},
        {"two squares away: nothing", kTerrainPlain, 0, 1, 2, kNation, 1, {}},
        {"another nation's city: nothing", kTerrainPlain, 0, 1, 1, 3, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        terrain = c.terrain;
        improvements = c.improvements;
        water = c.water;
        own_city_at(c.city_dx, 0, c.owner);
        g_activeUnits[kNation][0] = static_cast<int16_t>(c.units);
        advise();
        EXPECT_EQ(advice(), c.want);
    }
    // A hill with the road terrain's move cost: mining, then the road.
    g_terrainTypes[kTerrainHill].moveCost() = 1;
    terrain = kTerrainHill;
    improvements = 0;
    own_city_at(1, 0, kNation);
    g_activeUnits[kNation][0] = 1;
    advise();
    EXPECT_EQ(advice(), (std::vector<std::string>{mine, road}));
    // Unit slots above 127 get nothing.
    const size_t before = calls().size();
    advise(128);
    EXPECT_EQ(calls().size(), before);
}

}  // namespace notes_test_cpp
