// The fixture of the game shell's palette, dialog, placement and string
// tests: the game machine with the instance handle, the game's dialog class
// and the master palette as start-up leaves them, emulated memory for the
// callers' buffers, message boxes recorded and answered, drawing recorded,
// and doubles that do what the game's routines do for the callees that are
// not translated yet.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/fixtures/rsc_writer.h"
#include "tests/game/box_log.h"
#include "tests/game/game_test.h"

class DialogKit : public GameTest {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // A zero-filled locked global block of n bytes: its far address.
    static uint32_t block(uint32_t n);
    // A zero-terminated text copied into a new block.
    static uint32_t text(const std::string &s);
    static std::string read_text(uint32_t p);
    // The master palette made as WinMain makes it, realized on a screen DC.
    static void make_master_palette();
    // The game's dialog class registered as the start-up registers it, and
    // the far address of its name in the data segment.
    static void register_dialog_class();
    static uint32_t dialog_class_name();

    // Message boxes shown since SetUp, in order, each answered with OK as
    // soon as it shows; drawing operations since SetUp.
    std::unique_ptr<BoxLog> log;
    std::vector<ShownBox> &boxes() { return log->boxes; }
    std::vector<DrawOp> &draws() { return log->draws; }

    // What a dialog needs: the master palette, the dialog class and the
    // doubles below.
    void prepare_dialogs();

    // The resources written as a resource file of the test in the game
    // folder, opened as the game opens its files (the file is indexed after
    // those opened before).
    void open_test_resources(const std::vector<RscResource> &resources,
                             const std::string &file = "TEST.RSC");
    // String lists in a resource file of the test, opened: list id -> its
    // strings (string n + 1 of a list is entry n); a missing list gives none.
    void add_string_lists(std::map<int, std::vector<std::string>> lists);

    // Spies on the callees of these shell routines the tests follow: the
    // map's redraw after a dialog, the sequences and the tiles drawn.
    void add_shell_doubles();
};
