// The fixture of the diplomacy tests: the turn room's empty world (every
// city and unit slot free, land everywhere, nothing seen, no treaties, the
// human in slot 4) with the text dialogs working as in the game, so that a
// test answers a question by the keys a player would press; the leader's
// audiences, the replay, the city capture and the screens of other rooms
// answer through recording doubles.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "tests/game/turn/turn_kit.h"

class DiplomacyKit : public TurnKit {
  protected:
    void SetUp() override;

    // The answers of the next text dialogs, one choice each (counted from
    // 0): the menu starts on it and Return takes it; a dialog without an
    // answer left takes what Return gives.
    std::deque<int16_t> answers;
    // The keys of the next waits for a key or a click, one each; a wait
    // without a key left gets Return.
    std::deque<int16_t> wait_keys;
    // g_diplomacyStatus[a][b] when each HoldDiplomaticAudience was called.
    std::vector<int16_t> status_at_audience;
    // g_cityDefectionInProgress and g_gameOptions when CaptureCity was
    // called; the city's owner byte it leaves is set to the nation.
    std::vector<std::pair<int16_t, uint16_t>> at_capture;

    // g_menuDisabledMask and g_menuInitialSelection as each menu began.
    std::vector<std::pair<int16_t, int16_t>> menu_options;

    // The text at 1420:offset of the generated zan.exe, and a name list.
    static std::string text(uint16_t offset);
    static std::string plural(int16_t nation);
    static std::string adjective(int16_t nation);
    static std::string entry(int16_t list, int16_t n);
    static std::string city_name(int16_t city);
    // Both directions of a pair's word.
    static void set_both(int16_t a, int16_t b, uint16_t bits);
    // The arguments of every call of one name, signed, in order.
    std::vector<std::vector<int32_t>> args_of(const std::string &name) const;
    // A generator state whose next draws below the limits give the values.
    static uint32_t seed_for(const std::vector<std::pair<int16_t, int16_t>> &draws);
    // The names given to the nations: plural and adjective of each slot.
    void name_nations();
    // Every city screen that opens is closed at its first wait.
    void close_city_screens();

  private:
    int menus_ = 0;
    bool answered_ = false;
    bool waiting_ = false;
};
