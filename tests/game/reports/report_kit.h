// The fixture of the score, hall-of-fame and replay tests: the city kit (the
// city routine on a world the test describes, the name tables as the
// start-up fills them) with the nations' plural names and leaders' names
// filled too, an off-screen port of the report's size made current for what
// is drawn, and the game's files reached through doubles of the file
// reference routines that keep the files in the fixture (files), the
// routines of other areas not translated yet answering through doubles.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/cities/city_kit.h"

class ReportKit : public CityKit {
  protected:
    void SetUp() override;

  public:
    // The files the doubles of the file routines see, by path.
    std::map<std::string, std::vector<uint8_t>> files;
    // Paths that cannot be opened, and whether making an empty file fails.
    std::set<std::string> unopenable;
    bool create_fails = false;
    // What the save dialog answers (a path, or empty for cancelled) and the
    // name it was offered.
    std::string chosen_path = "HISTORY.TXT";
    std::string offered_name;
    // Texts the report drew, in order: DrawShadowedScreenText,
    // DrawScreenText, DrawCenteredScreenText, DrawTextInRect (with colour).
    struct Drawn {
        std::string how;
        std::string text;
        int x = 0;
        int y = 0;
        int colour = 0;
        bool operator==(const Drawn &) const = default;
    };
    std::vector<Drawn> drawn;
    // The report's port (512 x 320), current after SetUp.
    uint32_t port = 0;

    static std::string fact_text(const std::string &key);
    // A zero-ended text of emulated memory.
    static std::string c_text(uint32_t at);

  private:
    std::map<std::string, size_t> positions_;

  public:
    // A window and its port for the replay, which g_replayWindow names.
    void open_replay_window();
    // The palette slot of a pixel of an off-screen port's bitmap.
    static uint8_t port_pixel(uint32_t port, int x, int y);
};

void PrintTo(const ReportKit::Drawn &d, std::ostream *os);
