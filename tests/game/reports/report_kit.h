// The fixture of the score, hall-of-fame and replay tests: the city kit (the
// city routine on a world the test describes, the name tables as the
// start-up fills them) with the nations' plural names and leaders' names
// filled too, an off-screen port of the report's size made current for what
// is drawn, and the game's files (files) kept as real files in the test's
// game folder, the routines of other areas not translated yet answering
// through doubles.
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
    // The game's files by name, a view of the files in the game folder: what
    // the test puts here is on the disk when the game opens or makes a file,
    // and what the game writes is here after each write, close, open or make.
    std::map<std::string, std::vector<uint8_t>> files;
    // Names that cannot be opened (a folder stands in their place when they
    // are opened), and whether making an empty file fails (a folder stands in
    // its place when it is made).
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
    // The names files has ever shown, or the game has opened or made.
    std::set<std::string> mirrored_;
    std::string disk_path(const std::string &name) const;
    void note_spec(uint32_t file_ref);
    void files_to_disk();
    void files_from_disk();

  public:
    // A window and its port for the replay, which g_replayWindow names.
    void open_replay_window();
    // The replay's window with the conquest's hall behind it, as the
    // conqueror's ending opens them before its silent replay, no trophy
    // placed; the replay's calls of the conquered leaders' scene are seen.
    void open_conquest_hall();
    // The palette slot of a pixel of an off-screen port's bitmap.
    static uint8_t port_pixel(uint32_t port, int x, int y);
};

void PrintTo(const ReportKit::Drawn &d, std::ostream *os);
