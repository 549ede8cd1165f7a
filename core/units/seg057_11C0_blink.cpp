// The active unit's blinking while the unit turn waits for the human: the
// unit and its world-map square blink twice a second (at the end-of-turn
// slot, the prompt in the status window instead) until a key is queued or a
// mouse button pressed. Also the redraw of a unit's square that the human
// may see.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"

using namespace gv;

namespace seg057_11C0_blink_cpp {

// The end-of-turn slot after the nation's 128 unit slots.
constexpr int16_t kEndOfTurnSlot = 128;
// The blink clock: a phase of the 60-tick second; above the half the unit is
// hidden, below it shown, at the half itself nothing changes.
constexpr int32_t kTicksPerSecond = 60;
constexpr int16_t kHalfSecond = 30;
// The prompt's font and colours in its two phases.
constexpr int16_t kPromptFont = 1;
constexpr int16_t kPromptOnColour = 14;
constexpr int16_t kPromptOffColour = 0;
// The world-map colours: the hidden unit's square (EGA white), ocean (EGA
// blue) and land (EGA brown); a city in monochrome mode.
constexpr int kEgaWhite = 15;
constexpr int kEgaBlue = 1;
constexpr int kEgaBrown = 6;
constexpr int16_t kMonochromeCity = 0;

int16_t terrain_colour(int16_t terrain) {
    return g_egaToSystemColor[terrain == unit_rules::kOcean ? kEgaBlue : kEgaBrown];
}

}  // namespace seg057_11C0_blink_cpp

// 11C0:0EC2 BlinkActiveUnitUntilInput: blinks the unit in the slot (or the
// end-of-turn prompt for slot 128) until a key is pending or a button was
// pressed; the key and the click are left for the caller.
void BlinkActiveUnitUntilInput(uint32_t site, int16_t nation, int16_t slot) {
    using namespace seg057_11C0_blink_cpp;
    auto [f, S] = open_frame<FR_BlinkActiveUnitUntilInput>(site);
    // Slot 128 reads the bytes after the nation's last record: nothing below
    // uses them then.
    const UnitRecord u = g_units[nation][slot];
    const bool end_of_turn = slot == kEndOfTurnSlot;

    S(1);
    g_activeUnitX = int16_t{u.x()};
    S(2);
    g_activeUnitY = int16_t{u.y()};
    S(3);
    call<SetGrPort>(g_mapOffscreenPort.addr);
    S(4);
    call<UpdateGameMenus>();
    S(5);
    call<UpdateOrdersMenu>(nation, slot);
    S(6);
    call<EmptyStub_11E8_0296>();

    // The prompt in the status window's port, copied to the window.
    auto prompt = [&](Marks<FR_BlinkActiveUnitUntilInput>::Ordinal at, uint32_t text,
                      int16_t colour) {
        S(at);
        call<SetGrPort>(g_statusBackPort.addr);
        call<SetZanFont>(kPromptFont);
        call<DrawTextAtPortXY>(text, g_endOfTurnTextX.get(), g_endOfTurnTextY.get(), colour);
        const uint32_t rect = g_statusWindowPort.rect().addr;
        call<CopyPortToWindow>(g_statusBackPort.addr, g_statusWindowPort.addr, rect, rect);
    };

    S(7);
    int16_t hidden = 0;
    for (;;) {
        S(8);
        const int16_t p = i16(static_cast<int32_t>(call<TickCount>()) % kTicksPerSecond);
        S(9);
        if (p > kHalfSecond && hidden == 0) {
            if (end_of_turn) {
                prompt(10, g_szEndOfTurnBlinkOn.addr, kPromptOnColour);
            } else {
                S(11);
                call<SetGrPort>(g_mapOffscreenPort.addr);
                S(12);
                g_debugTraceFlag = 1;
                S(13);
                call<RestoreBlockXY>(g_activeUnitX.get(), g_activeUnitY.get());
                S(14);
                g_debugTraceFlag = 0;
                S(15);
                call_c(at(0x11C0'1014, FR_PlotSmMapSquare), PlotSmMapSquare, g_activeUnitX.get(),
                       g_activeUnitY.get(), int16_t{g_egaToSystemColor[kEgaWhite]});
            }
            S(16);
            hidden = 1;
        }
        S(17);
        if (call<IsKeyPending>() != 0) break;
        S(18);
        if (p < kHalfSecond && hidden == 1) {
            if (end_of_turn) {
                prompt(19, g_szEndOfTurnBlinkOff.addr, kPromptOffColour);
            } else {
                S(20);
                call<SetGrPort>(g_mapOffscreenPort.addr);
                S(21);
                call<DrawUnit>(nation, slot);
                S(22);
                const int16_t terrain =
                    call<GetTerrainType>(g_activeUnitX.get(), g_activeUnitY.get());
                call_c(at(0x11C0'1145, FR_PlotSmMapSquare), PlotSmMapSquare, g_activeUnitX.get(),
                       g_activeUnitY.get(), terrain_colour(terrain));
            }
            S(23);
            hidden = 0;
        }
        S(24);
        call_c(at(0x11C0'11A7, FR_PollMouseClick), PollMouseClick);
        S(25);
        if (call<IsKeyPending>() != 0 || g_mouseClickButton != 0) break;
    }

    if (!end_of_turn) {
        S(26);
        call<SetGrPort>(g_mapOffscreenPort.addr);
        S(27);
        call_c(at(0x11C0'11DF, FR_DrawUnit), DrawUnit, nation, slot);
        const int16_t x = g_activeUnitX;
        const int16_t y = g_activeUnitY;
        int16_t colour = 0;
        S(28);
        const int16_t bits = call<GetTileImprovements>(x, y);
        S(29);
        int16_t city = unit_rules::kNone;
        if ((bits & unit_rules::kSquareCity) != 0) {
            S(30);
            city = call<FindCityAt>(x, y);
        }
        // A city bit with no city record there shows the terrain's colour,
        // as the map draws no city box for it.
        S(31);
        if (city != unit_rules::kNone) {
            colour = g_monochromeMode != 0 ? kMonochromeCity
                                           : int16_t{g_zanLightColor[g_cities[city].owner()]};
        } else {
            S(32);
            colour = terrain_colour(call<GetTerrainType>(x, y));
        }
        S(33);
        call_c(at(0x11C0'1276, FR_PlotSmMapSquare), PlotSmMapSquare, x, y, colour);
    }
    S(34);
    call<SetGrPort>(g_mapOffscreenPort.addr);
}

// 11C0:F100 RedrawUnitSquareIfVisibleToHuman: the unit's square is drawn
// again when the unit is the human's or the human has seen it.
void RedrawUnitSquareIfVisibleToHuman(uint32_t site, int16_t nation, int16_t slot) {
    auto [f, S] = open_frame<FR_RedrawUnitSquareIfVisibleToHuman>(site);
    const UnitRecord u = g_units[nation][slot];
    S(1);
    if (nation == g_humanPlayer ||
        (u.seenBy() & unit_rules::nation_bit(g_humanPlayer.get())) != 0) {
        S(2);
        call<RedrawMapSquare>(int16_t{u.x()}, int16_t{u.y()});
    }
}
