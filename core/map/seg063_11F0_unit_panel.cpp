// The status window's unit panel: the active unit's nation, type, moves,
// home city and square, and the pictures of the units stored in a city
// there and of its stack companions; or the end-of-turn prompt; or nothing.
#include "core/game_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg063_11F0_unit_panel_cpp {

// Paints one panel of the status window off screen and then copies the result to the window, so a
// half-drawn panel does not show. Control runs straight down a single function: record what is
// shown, clear the panel, pick one of three contents, copy, restore the ports. Text is built piece
// by piece in the shared g_messageText buffer and printed by a small helper that moves a running y
// down, so each later item depends on how many lines came before. Pictures are delegated to
// DrawUnitAt, which takes a nation and a slot; a unit stored in a city is therefore written into a
// spare slot for the length of the call.
constexpr int16_t kNoNation = -1;
constexpr int16_t kEndOfTurn = 128;
constexpr int16_t kPanelFont = 1;
constexpr int16_t kRadix = 10;
constexpr int16_t kPanelColour = 13;
constexpr int16_t kMonoPanelColour = 0;
constexpr int16_t kTextColour = 0;
constexpr int16_t kPromptColour = 14;

// Where the lines go: the width they may take, the indents.
constexpr int16_t kTextInset = 8;
constexpr int16_t kTextTop = 4;
constexpr int16_t kTextLeft = 4;
constexpr int16_t kVeteranLeft = 8;
constexpr int16_t kPromptDrop = 10;
constexpr int16_t kPromptLeft = 14;

// The unit's lines.
constexpr uint16_t kPromptLine1 = 0x47DD;
constexpr uint16_t kPromptLine2 = 0x47E9;
constexpr uint16_t kPromptLine3 = 0x47F6;
constexpr uint16_t kVeteran = 0x4803;
constexpr uint16_t kMoves = 0x480B;
constexpr uint16_t kFraction = 0x4813;
constexpr uint16_t kRangeOpen = 0x4815;
constexpr uint16_t kRangeClose = 0x4817;
constexpr uint16_t kTerrainOpen = 0x4819;
constexpr uint16_t kTerrainClose = 0x481B;
constexpr uint16_t kRailroad = 0x481D;
constexpr uint16_t kRoad = 0x4828;
constexpr uint16_t kIrrigation = 0x482F;
constexpr uint16_t kMine = 0x483C;
constexpr uint16_t kPollution = 0x4845;
constexpr int16_t kUnitNames = 132;
constexpr int16_t kTerrainNames = 133;
constexpr uint8_t kVeteranFlag = 0x20;
// Caps the printed whole moves only; the thirds and the figure for the reach are not clamped.
constexpr int16_t kMaxShownMoves = 99;

// The square's improvement bits.
constexpr int16_t kCityBit = 0x01;
constexpr int16_t kIrrigationBit = 0x02;
constexpr int16_t kMineBit = 0x04;
constexpr int16_t kRoadBit = 0x08;
constexpr int16_t kRailroadBit = 0x10;
constexpr int16_t kPollutionBit = 0x40;

// The pictures: 32 pixels apart, a row full 36 pixels before the right.
constexpr int16_t kPicturesDrop = 4;
constexpr int16_t kPicturesLeft = 2;
constexpr int16_t kPictureStep = 32;
constexpr int16_t kRowFullAt = 36;
// A stored unit is drawn in the nation's slot 127, which no unit is given.
constexpr int16_t kBorrowedSlot = 127;
constexpr uint8_t kStoredTypeMask = 0x3F;
constexpr uint8_t kFortified = 0x08;
constexpr uint8_t kNoGoto = 0xFF;
// A stack's walk stops after as many steps as a nation has slots, or at a
// link no slot has.
constexpr int16_t kMaxWalk = game_rules::kUnitSlots;

// Frame offsets of the two locals: the rectangle's four 16-bit fields run from -14 up to the saved
// port at -6, so the two do not overlap.
constexpr int16_t kSavedPort = -6;
constexpr int16_t kUnitRect = -14;

}  // namespace seg063_11F0_unit_panel_cpp

// 11F0:468C DrawUnitInfoPanel
void DrawUnitInfoPanel(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_DrawUnitInfoPanel>(site);
    using namespace seg063_11F0_unit_panel_cpp;
    const uint32_t saved = f.local_block(kSavedPort, 4).addr;
    const RectRecord u = f.local_record<RectRecord>(kUnitRect);
    const uint32_t msg = g_messageText.addr;
    const uint32_t num = g_numberTextBuffer.addr;

    S(1);
    // Recorded before any test, so the globals also hold the arguments of a call that draws an
    // empty panel.
    g_unitPanelZan = nation;
    g_unitPanelUnit = unit;
    S(2);
    call<GetPort>(saved);
    S(3);
    call<SetGrPort>(g_statusBackPort.addr);
    S(4);
    call<GetStatusUnitRect>(u.addr);
    S(5);
    call<DrawSunkenPanel>(
        u.addr, int16_t{g_uiColors[g_monochromeMode != 0 ? kMonoPanelColour : kPanelColour].get()});
    const int16_t w = i16(u.right() - u.left() - kTextInset);
    S(6);
    call<SetZanFont>(kPanelFont);
    // The font goes into the back port's own device context, and the handle it displaces is kept
    // for reselection at the end.
    const uint16_t dc = g_statusBackPort.dc();
    S(7);
    const uint16_t old_font = pascal<API_SelectObject>(dc, g_zanFonts[g_currentFontIndex].get());

    S(8);
    // A unit slot that holds no unit (the unit shown has died since) gets
    // the empty panel too: its type would name no unit type.
    const bool empty = nation == kNoNation || (unit != kEndOfTurn && g_units[nation][unit].type() ==
                                                                         game_rules::kFreeSlot);
    // The nation test comes first in this condition so that -1 is not used as an index into
    // g_units, and the end-of-turn value skips the slot lookup because it names no unit. An empty
    // result still falls through to the copy below, which wipes the previous contents from the
    // window.
    if (!empty) {
        S(9);
        // Measured after the font is selected, since this height spaces the lines that follow.
        const int16_t h = call<GetPortTextHeight>();
        int16_t y = i16(u.top() + kTextTop);
        S(10);
        if (unit == kEndOfTurn) {
            S(11);
            // With the panel's top at 100 and a text height of 12, y is 104 and then 114, so the
            // three lines land at 114, 126 and 138. The globals keep the position of the first
            // line.
            y = i16(y + kPromptDrop);
            const int16_t x = i16(u.left() + kPromptLeft);
            g_endOfTurnTextX = x;
            g_endOfTurnTextY = y;
            S(12);
            call<DrawTextAtPortXY>(ds(kPromptLine1), x, y, kPromptColour);
            S(13);
            call<DrawTextAtPortXY>(ds(kPromptLine2), x, i16(y + h), kPromptColour);
            S(14);
            call<DrawTextAtPortXY>(ds(kPromptLine3), x, i16(y + 2 * h), kPromptColour);
        } else {
            const UnitRecord r = g_units[nation][unit];
            const int16_t ux = r.x();
            const int16_t uy = r.y();
            const int16_t type = r.type();
            const int16_t x0 = i16(u.left() + kTextLeft);
            // Captures y by reference: each call prints at the current height and then moves down
            // one line. An optional line that is skipped therefore leaves no gap.
            auto line = [&](uint32_t text, int16_t x) {
                call<DrawTextAtPortXY>(text, x, y, kTextColour);
                y = i16(y + h);
            };
            // The nation and the type.
            S(15);
            call<rt_strcpy>(msg, g_zanAdjectives[nation].addr);
            S(16);
            call<TruncateStringToWidth>(msg, w);
            S(17);
            line(msg, x0);
            S(18);
            line(call<GetIndCString>(kUnitNames, type), x0);
            S(19);
            if ((r.flags() & kVeteranFlag) != 0) {
                S(20);
                line(ds(kVeteran), i16(u.left() + kVeteranLeft));
            }
            // The moves left, in whole moves and thirds, and an air unit's
            // reach.
            S(21);
            const int16_t moves = r.movesLeft();
            const int16_t whole = div16(moves, int16_t{3});
            // Moves are counted in thirds: 7 left gives whole 2 and thirds 1, while 6 gives thirds
            // 0 and no fraction is printed.
            const int16_t thirds = i16(moves - 3 * whole);
            call<rt_strcpy>(msg, ds(kMoves));
            S(22);
            call<rt_strcat>(
                msg, call<rt_itoa>(call<ClampInt>(whole, int16_t{0}, kMaxShownMoves), num, kRadix));
            S(23);
            if (thirds != 0) {
                S(24);
                call<rt_strcat>(msg, ds(kFraction));
                S(25);
                call<rt_strcat>(msg, call<rt_itoa>(thirds, num, kRadix));
            }
            S(26);
            const UnitTypeRecord t = g_unitTypes[type];
            if (t.range() != 0) {
                S(27);
                call<rt_strcat>(msg, ds(kRangeOpen));
                S(28);
                // The reach adds the moves of further turns to the whole moves left: with 2 left,
                // 8 per turn and a counter of 1 it prints 10. The number buffer is reused here,
                // which works because each earlier number has already been appended to the
                // message.
                call<rt_strcat>(
                    msg, call<rt_itoa>(i16(whole + t.moves() * r.rangeOrWork()), num, kRadix));
                S(29);
                call<rt_strcat>(msg, ds(kRangeClose));
            }
            S(30);
            line(msg, x0);
            // The home city.
            S(31);
            // The name is appended to the message, so the buffer must be emptied first or the
            // moves line would be printed again in front of it.
            g_messageText[0] = 0;
            S(32);
            // The stored byte is sign-extended, so 0xFF is passed as -1 and not as 255.
            call<AppendCityName>(int16_t{i8(r.homeCity())});
            S(33);
            call<TruncateStringToWidth>(msg, w);
            S(34);
            line(msg, x0);
            // The square: its terrain and improvements.
            S(35);
            call<rt_strcpy>(msg, ds(kTerrainOpen));
            S(36);
            call<rt_strcat>(msg, call<GetIndCString>(kTerrainNames, call<GetTerrainType>(ux, uy)));
            S(37);
            call<rt_strcat>(msg, ds(kTerrainClose));
            S(38);
            line(msg, x0);
            S(39);
            const int16_t bits = call<GetTileImprovements>(ux, uy);
            S(40);
            // A square with both bits shows only the railroad; irrigation likewise hides a mine
            // below.
            if ((bits & kRailroadBit) != 0) {
                S(41);
                line(ds(kRailroad), x0);
            } else if ((bits & kRoadBit) != 0) {
                S(42);
                line(ds(kRoad), x0);
            }
            S(43);
            if ((bits & kIrrigationBit) != 0) {
                S(44);
                line(ds(kIrrigation), x0);
            } else if ((bits & kMineBit) != 0) {
                S(45);
                line(ds(kMine), x0);
            }
            S(46);
            if ((bits & kPollutionBit) != 0) {
                S(47);
                line(ds(kPollution), x0);
            }

            // The pictures: the units stored in a city on the square, then
            // the unit's stack companions.
            S(48);
            y = i16(y + kPicturesDrop);
            int16_t x = i16(u.left() + kPicturesLeft);
            if ((bits & kCityBit) != 0) {
                S(49);
                const int16_t c = call<FindCityAt>(ux, uy);
                // A city bit where no city stands has no stored units.
                if (c >= 0) {
                    const UnitRecord slot = g_units[nation][kBorrowedSlot];
                    for (int k = 0; k < 2; ++k) {
                        S(50);
                        const uint8_t stored = g_cities[c].storedUnits()[k];
                        // Tested on the whole byte, before the mask drops its top two bits.
                        if (stored == game_rules::kFreeSlot) continue;
                        S(51);
                        // The mask keeps the low six bits as the type, so 0x45 becomes type 5.
                        slot.type() = u8(stored & kStoredTypeMask);
                        slot.flags() = kFortified;
                        slot.gotoX() = kNoGoto;
                        S(52);
                        call<DrawUnitAt>(nation, kBorrowedSlot, x, y);
                        S(53);
                        // Freed after each picture, so the spare slot does not pass for a real
                        // unit once the panel is done.
                        slot.type() = game_rules::kFreeSlot;
                        x = i16(x + kPictureStep);
                    }
                }
            }
            S(54);
            // Companions continue from the x the stored units left: after two of those, the first
            // is drawn 66 pixels from the panel's left.
            int16_t link = r.nextInStack();
            for (int16_t steps = 0; steps < kMaxWalk; ++steps) {
                S(55);
                // Reaching the shown unit again means the ring has closed. The step limit covers a
                // loop of links that never returns to it.
                if (link == game_rules::kFreeSlot || link == unit || link >= game_rules::kUnitSlots)
                    break;
                S(56);
                call<DrawUnitAt>(nation, link, x, y);
                S(57);
                x = i16(x + kPictureStep);
                // Checked after drawing, for the next picture. In a panel 160 wide, pictures stand
                // at 2, 34, 66 and 98; the next would be at 130, past the limit of 124, so it
                // starts a new row.
                if (x >= u.right() - kRowFullAt) {
                    x = i16(u.left() + kPicturesLeft);
                    y = i16(y + kPictureStep);
                }
                S(58);
                link = g_units[nation][link].nextInStack();
            }
        }
    }

    S(59);
    pascal<API_SelectObject>(dc, old_font);
    S(60);
    // Copies the status window's whole rectangle, not just the unit panel, with the same
    // coordinates on both sides.
    call<CopyPortToWindow>(g_statusBackPort.addr, g_statusWindowPort.addr,
                           g_statusWindowPort.rect().addr, g_statusWindowPort.rect().addr);
    S(61);
    call<ForgetGrPort>(g_statusBackPort.addr);
    S(62);
    // The drawing port is left on the map's off-screen picture whatever it was on entry; only the
    // port fetched by GetPort is put back.
    call<SetGrPort>(g_mapOffscreenPort.addr);
    S(63);
    call<SetCurrentPort>(mem_rd32(saved));
}
