// The game's own controls: their classes, brushes and pens, the words their
// style sets, what they tell their dialog, checking a radio of a group, and
// what the radio draws (pixels of the diamond, its bevel, its dot, its text).
#include <array>
#include <vector>

#include "core/xlat.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/user_msg.h"
#include "tests/game/box_kit.h"
#include "tests/support/screen_png.h"

namespace controls_test_cpp {

using namespace gv;

constexpr uint16_t kInstance = 0x1422;
constexpr uint16_t kHover = 0x0401;  // kHover
// These two window-manager bits lie in the high word, so they can be combined with the controls'
// own low four style bits without disturbing them.
constexpr uint32_t kChild = 0x40000000;
constexpr uint32_t kVisible = 0x10000000;
// The style bits the controls read: checked, fill, opaque, shadow.
constexpr uint32_t kChecked = 1, kFill = 2, kOpaque = 4, kShadow = 8;

// Counts the occupied slots of the object table. Tests compare two counts taken around an action,
// so objects that others own cancel out.
int live_gdi_objects() {
    int n = 0;
    for (const GdiObject *o : g_gdi_objs) n += o != nullptr;
    return n;
}

// Base for the control tests: the four control classes are registered and one parent window stands
// in for the dialog, so whatever a control reports arrives at that parent.
class ControlsTest : public BoxKit {
  protected:
    void SetUp() override {
        BoxKit::SetUp();
        g_hInstance = kInstance;
        ASSERT_EQ(call_c(kSite, RegisterRandomControlClasses, kInstance), 1);
        parent = add_window({20, 20, 300, 200});
        pump_paints();
        // Drops the messages caused by creating and painting the parent, so that a test reads only
        // what its own actions produced.
        take();
    }
    // Creates a visible child of the parent with its control id and the given low style bits on
    // top. The defaults suit tests that care about messages or words rather than place; controls
    // that must not overlap need their own x or y.
    uint16_t control(const char *cls, uint32_t style, int id, int x = 10, int y = 10, int cx = 80,
                     int cy = 12, const char *text = "Option") {
        return create(cls, kChild | kVisible | style, x, y, cx, cy, parent,
                      static_cast<uint16_t>(id), text);
    }
    uint16_t parent = 0;
};

TEST_F(ControlsTest, RegistrationMakesTheClassesBrushesPensAndDefaults) {
    struct Row {
        const char *cls;
        uint32_t proc;
        uint16_t style;
    };
    // In Windows class styles, 1 and 2 ask for a full redraw when the height or width changes and
    // 8 asks for double-clicks. 0x0B is 8 + 2 + 1, so of these four classes the radio's alone has
    // the double-click bit.
    const Row rows[] = {{kShellRadioClass, FR_RandomRadioProc.address, 0x0B},
                        {kShellStaticClass, FR_RandomStaticProc.address, 3},
                        {kShellUserClass, FR_RandomUserProc.address, 3},
                        {kShellRegionClass, FR_RegionProc.address, 3}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.cls);
        const uint16_t w = control(r.cls, 0, 7);
        ASSERT_NE(w, 0);
        // Offset -4 of a window holds its window procedure, so this ties each class name to the
        // procedure it was registered with.
        EXPECT_EQ(static_cast<uint32_t>(w16_wnd_get_long(w, -4)), r.proc);
        EXPECT_EQ(w16_wnd_class_style(w), r.style);
        // A word at offset 18 covers bytes 18 and 19, the last two of the 20. The call returns the
        // previous value, so 0 also shows that the extra bytes start cleared.
        EXPECT_EQ(w16_SetWindowWord(w, 18, 0x1234), 0);  // 20 extra bytes
        EXPECT_EQ(w16_GetWindowWord(w, 18), 0x1234);
    }
    // Windows colour values keep red in the low byte and blue in the third, so 0x0000E0 is a red
    // and 0xE00000 a blue.
    const std::array<std::pair<uint16_t, uint32_t>, 5> brushes = {{{g_ctlGrayBrush, 0xC0C0C0},
                                                                   {g_ctlWhiteBrush, 0xFFFFFF},
                                                                   {g_ctlBlackBrush, 0},
                                                                   {g_ctlRedBrush, 0x0000E0},
                                                                   {g_ctlBlueBrush, 0xE00000}}};
    for (const auto &[h, colour] : brushes) {
        const GdiObject *o = w16_obj_kind(h, kGdiBrush);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->brush.colour, colour);
    }
    const std::array<std::pair<uint16_t, uint32_t>, 3> pens = {
        {{g_ctlGrayPen, 0xC0C0C0}, {g_ctlBlackPen, 0}, {g_ctlWhitePen, 0xFFFFFF}}};
    for (const auto &[h, colour] : pens) {
        const GdiObject *o = w16_obj_kind(h, kGdiPen);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->pen.colour, colour);
        EXPECT_EQ(o->pen.width, 1);
    }
    EXPECT_EQ(g_radioShadowColorDefault, 0x404040u);
    EXPECT_EQ(g_radioBkColorDefault, 0xC0C0C0u);
    // The default brushes and pens are the same handles as the shared ones above, not copies. They
    // add no objects of their own to delete.
    EXPECT_EQ(g_radioFaceBrushDefault, g_ctlGrayBrush);
    EXPECT_EQ(g_radioDarkPenDefault, g_ctlBlackPen);
    EXPECT_EQ(g_radioLightPenDefault, g_ctlWhitePen);
    EXPECT_EQ(g_staticShadowColorDefault, 0x404040u);
    EXPECT_EQ(g_staticBkBrushDefault, g_ctlGrayBrush);

    // Shut-down deletes them and clears the handles.
    const int before = live_gdi_objects();
    call_c(kSite, DeleteRandomControlObjects);
    // Eight is the five brushes plus the three pens checked above.
    EXPECT_EQ(live_gdi_objects(), before - 8);
    EXPECT_EQ(g_ctlGrayBrush, 0);
    EXPECT_EQ(g_ctlBlackPen, 0);
}

TEST_F(ControlsTest, TheStyleSetsTheWordsAtCreation) {
    // The words do not follow the order of the style bits: checked goes to offset 0, shadow to 2,
    // fill to 4 and opaque to 6. So kShadow, the highest of the four bits, sets the second word
    // and gives {0, 1, 0, 0}.
    const std::pair<uint32_t, std::array<uint16_t, 4>> cases[] = {
        // words 0, 2, 4, 6
        {0, {0, 0, 0, 0}},       {kChecked, {1, 0, 0, 0}},
        {kFill, {0, 0, 1, 0}},   {kOpaque, {0, 0, 0, 1}},
        {kShadow, {0, 1, 0, 0}}, {kChecked | kFill | kOpaque | kShadow, {1, 1, 1, 1}},
    };
    // All four classes store the words alike, even the user and region classes, which draw nothing
    // from them.
    for (const char *cls :
         {kShellRadioClass, kShellStaticClass, kShellUserClass, kShellRegionClass}) {
        for (const auto &[style, words] : cases) {
            SCOPED_TRACE(std::string(cls) + " style " + std::to_string(style));
            const uint16_t w = control(cls, style, 9);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(w16_GetWindowWord(w, int16_t(2 * k)), words[k]);
        }
    }
}

TEST_F(ControlsTest, CheckingARadioOfAGroup) {
    const uint16_t r10 = control(kShellRadioClass, kChecked, 10, 10, 10);
    const uint16_t r11 = control(kShellRadioClass, 0, 11, 10, 30);
    const uint16_t r12 = control(kShellRadioClass, kChecked, 12, 10, 50);
    const uint16_t r14 = control(kShellRadioClass, kChecked, 14, 10, 70);  // 13 has no window
    // Flushes the paints and messages of creation, so that the paints counted and the messages
    // examined at the end can only come from the checking calls.
    pump_paints();
    take();
    struct Case {
        int16_t first, last, check;
        std::array<uint16_t, 4> words;  // of 10, 11, 12, 14
    };
    // The cases run in turn on the same radios, so each starts from the words the one before left;
    // their order matters. The first clears 10 and 12, checks 11 and leaves 14 checked from its
    // creation. The second clears 11 and checks 14, and the third clears 14. The last has first
    // above last, so radio 12 stays unchecked although it is the one asked for.
    const Case cases[] = {
        {10, 12, 11, {0, 1, 0, 1}},  // 14 lies outside the range
        {10, 14, 14, {0, 0, 0, 1}},  // 13 is skipped
        {10, 14, 20, {0, 0, 0, 0}},  // outside the range: every radio unchecked
        {12, 10, 12, {0, 0, 0, 0}},  // an empty range changes nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.check);
        call_c(kSite, CheckRandomRadioButton, parent, c.first, c.last, c.check);
        const uint16_t ws[] = {r10, r11, r12, r14};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(w16_GetWindowWord(ws[k], 0), c.words[k]) << k;
    }
    // Nothing is sent to the dialog; the radios are repainted.
    EXPECT_TRUE(to(take(), parent).empty());
    EXPECT_GT(pump_paints(), 0);
}

TEST_F(ControlsTest, ClicksTellTheDialog) {
    const uint16_t radio = control(kShellRadioClass, 0, 21);
    const uint16_t stat = control(kShellStaticClass, 0, 22, 10, 30);
    const uint16_t user = control(kShellUserClass, 0, 23, 10, 50);
    take();
    w16_SendMessage(radio, WM_LBUTTONUP, 0, 0x00030003);
    EXPECT_EQ(g_lastClickedControl, radio);
    w16_SendMessage(radio, WM_LBUTTONDBLCLK, 0, 0x00030003);
    w16_SendMessage(stat, WM_LBUTTONUP, 0, 0);
    w16_SendMessage(stat, WM_LBUTTONDBLCLK, 0, 0);
    w16_SendMessage(user, WM_LBUTTONUP, 0, 0);
    // The user control was clicked last, yet the static is still the one recorded: a user control
    // does not enter itself here.
    EXPECT_EQ(g_lastClickedControl, stat);
    // Five clicks give four commands. Each of the radio's two carries its id and handle; the
    // static's two clicks together give 101 without a handle and then its own id and handle; the
    // user control sends none.
    EXPECT_TRUE(same_sequence(only(take(), {WM_COMMAND}), {{parent, WM_COMMAND, 21, radio},
                                                           {parent, WM_COMMAND, 21, radio},
                                                           {parent, WM_COMMAND, 101, 0},
                                                           {parent, WM_COMMAND, 22, stat}}));
    // A radio does not check itself.
    EXPECT_EQ(w16_GetWindowWord(radio, 0), 0);
}

TEST_F(ControlsTest, RegionsReportHoverAndClicksPressedAndReleasedOnThem) {
    const uint16_t a = control(kShellRegionClass, 0, 31);
    const uint16_t b = control(kShellRegionClass, 0, 32, 10, 30);
    take();
    // Hovering is reported for each move, not just on entry: the two moves over the same region
    // must give two hover messages.
    w16_SendMessage(a, WM_MOUSEMOVE, 0, 0);
    w16_SendMessage(a, WM_MOUSEMOVE, 0, 0);
    w16_SendMessage(a, WM_LBUTTONDOWN, 0, 0);
    // A press sends nothing by itself; it only records the flag and the window, which the release
    // then checks.
    EXPECT_EQ(g_regionPressed, 1);
    EXPECT_EQ(g_regionPressedHwnd, a);
    w16_SendMessage(b, WM_LBUTTONUP, 0, 0);  // released over another: nothing
    // The release clears the press even though it landed on another region, so a later release
    // over the first region cannot complete the old press.
    EXPECT_EQ(g_regionPressed, 0);
    EXPECT_EQ(g_regionPressedHwnd, 0);
    w16_SendMessage(a, WM_LBUTTONUP, 0, 0);  // no press any more: nothing
    w16_SendMessage(b, WM_LBUTTONDOWN, 0, 0);
    w16_SendMessage(b, WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(same_sequence(
        only(take(), {WM_COMMAND, kHover}),
        {{parent, kHover, 31, 0}, {parent, kHover, 31, 0}, {parent, WM_COMMAND, 32, 0}}));
}

// The radio's mark at the client's top-left corner: a 12 x 12 diamond with
// the centre (6, 6); the bevel's upper-left edges pass (3, 3), its
// upper-right edges (9, 3).
struct RadioLook {
    // Each member is the palette index of one sampled pixel. The face sample at (3, 6) lies inside
    // the diamond but left of the dot, which spans columns 4 to 8, so it keeps the face colour
    // whether or not the radio is checked.
    uint8_t upper_left, upper_right, centre, face, text;
};

class RadioPaintTest : public ControlsTest {
  protected:
    // The radio filled with its grey background brush, so that its text
    // stands out whatever its colour.
    RadioLook paint(uint32_t style, bool enabled) {
        const uint16_t w = control(kShellRadioClass, style | kFill, 41, 20, 20, 120, 16, "MMMM");
        // Disabled before the paints are pumped, so the first paint already shows the disabled
        // look.
        if (!enabled) w16_EnableWindow(w, 0);
        pump_paints();
        const int x = 20 + 20, y = 20 + 20;  // the parent's client at (20, 20)
        RadioLook l{screen_at(x + 3, y + 3), screen_at(x + 9, y + 3), screen_at(x + 6, y + 6),
                    screen_at(x + 3, y + 6), 0};
        // The text: its first pixel right of the mark that is not the background.
        bool found = false;
        for (int ty = y; ty < y + 16 && !found; ++ty) {
            // Starting 16 columns in skips the 12-pixel mark, so a bevel pixel cannot be taken for
            // text.
            for (int tx = x + 16; tx < x + 60 && !found; ++tx) {
                const uint8_t p = screen_at(tx, ty);
                if (p != slot(0xC0C0C0)) {
                    l.text = p;
                    found = true;
                }
            }
        }
        // The next look is drawn by a new radio at the same place, so this one has to go first.
        w16_DestroyWindow(w);
        return l;
    }
};

TEST_F(RadioPaintTest, CheckedUncheckedAndDisabledLooks) {
    const uint8_t black = slot(0x000000), white = slot(0xFFFFFF), grey = slot(0x808080),
                  face = slot(0xC0C0C0);
    struct Case {
        const char *what;
        uint32_t style;
        bool enabled;
        RadioLook want;
    };
    // Checking swaps the bevel: black on the upper left and white on the upper right, the reverse
    // when unchecked. Disabling turns both edges and the text grey but leaves the dot of a checked
    // radio black.
    const Case cases[] = {
        {"checked", kChecked, true, {black, white, black, face, black}},
        {"unchecked", 0, true, {white, black, face, face, black}},
        {"disabled checked", kChecked, false, {grey, grey, black, face, grey}},
        {"disabled unchecked", 0, false, {grey, grey, face, face, grey}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the radio exists, and paint destroys the radio again, so any difference
        // afterwards is an object that drawing left behind.
        const int objects = live_gdi_objects();
        const RadioLook l = paint(c.style, c.enabled);
        EXPECT_EQ(l.upper_left, c.want.upper_left);
        EXPECT_EQ(l.upper_right, c.want.upper_right);
        EXPECT_EQ(l.centre, c.want.centre);
        EXPECT_EQ(l.face, c.want.face);
        EXPECT_EQ(l.text, c.want.text);
        // The disabled radio's pens are gone again, the defaults back.
        EXPECT_EQ(live_gdi_objects(), objects);
        EXPECT_EQ(g_radioLightPen, g_ctlWhitePen);
        EXPECT_EQ(g_radioDarkPen, g_ctlBlackPen);
    }
}

TEST_F(RadioPaintTest, TheDotIsTwentyOnePixels) {
    // The empty caption keeps text pixels out of the count.
    const uint16_t w = control(kShellRadioClass, kChecked, 42, 20, 20, 16, 16, "");
    pump_paints();
    const int x = 40, y = 40;
    int dots = 0;
    // Walks the 5 x 5 square around the centre (6, 6), columns and rows 4 to 8. A full square
    // would give 25; without its four corners it is 21. The black upper-left bevel passes (3, 3),
    // outside the square, and is not counted.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) dots += screen_at(x + 6 + dx, y + 6 + dy) == slot(0);
    EXPECT_EQ(dots, 21);
    EXPECT_NE(screen_at(x + 4, y + 4), slot(0));  // the corners of the 5 x 5 square stay
    w16_DestroyWindow(w);
}

TEST_F(ControlsTest, UserControlsAndRegionsDrawNothing) {
    const std::vector<uint8_t> before = screen_copy();
    const uint16_t u = control(kShellUserClass, kFill | kOpaque, 51);
    const uint16_t r = control(kShellRegionClass, kFill | kOpaque, 52, 10, 30);
    // Paints must have been handled; otherwise an unchanged screen would prove nothing.
    EXPECT_GT(pump_paints(), 0);
    // No rectangle and a last argument of 1 mean the whole client with its background erased, so
    // erasing must leave the pixels alone as well.
    w16_InvalidateRect(u, 0, 1);
    w16_InvalidateRect(r, 0, 1);
    pump_paints();
    EXPECT_TRUE(screen_copy() == before);
}

// A gallery of the radio and static looks, against a picture made once and
// looked at: checked, unchecked and disabled radios, a radio with a shadow,
// statics plain, filled, opaque and with a shadow.
TEST_F(ControlsTest, GalleryOfLooks) {
    struct Item {
        const char *cls;
        uint32_t style;
        bool enabled;
        const char *text;
    };
    const Item items[] = {
        {kShellRadioClass, kChecked, true, "Checked"},
        {kShellRadioClass, 0, true, "Unchecked"},
        {kShellRadioClass, kChecked, false, "Disabled"},
        {kShellRadioClass, kShadow | kFill, true, "Shadow"},
        {kShellStaticClass, 0, true, "Static"},
        {kShellStaticClass, kFill, true, "Filled"},
        {kShellStaticClass, kOpaque, true, "Opaque"},
        {kShellStaticClass, kShadow, true, "Shadowed"},
    };
    // On the dialogs' grey.
    const uint16_t dc = w16_GetDC(parent);
    // Painted straight onto the parent before any control exists, so the same grey lies under all
    // eight looks.
    w16_FillRect(dc, put_rect({0, 0, 280, 180}), g_ctlGrayBrush);
    w16_ReleaseDC(parent, dc);
    int y = 4;
    for (const Item &it : items) {
        const uint16_t w = control(it.cls, it.style, 60, 4, y, 100, 18, it.text);
        if (!it.enabled) w16_EnableWindow(w, 0);
        y += 20;
    }
    pump_paints();
    // Eight controls 20 pixels apart start at row 4, so the last covers rows 144 to 161, and their
    // columns run from 4 to 103. The 110 x 168 cut from the parent's corner at (20, 20) therefore
    // holds them all.
    const IndexedPicture pic = screen_part(screen_copy(), {20, 20, 20 + 110, 20 + 168});
    EXPECT_TRUE(matches_golden(pic, std::string(ZAN_GAME_GOLDEN_DIR) + "/controls.png"));
}

}  // namespace controls_test_cpp
