// What the resource and picture tests share: a game fixture with the message
// boxes logged, scratch memory for names and codes, the index built over
// files, and the index read back node by node.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_xlat.h"
#include "tests/game/box_log.h"
#include "tests/game/game_test.h"

class ResourceTest : public GameTest {
  protected:
    // Call sites of the test, in a selector the game does not use.
    static constexpr uint32_t kSite = 0xFF00'0105;

    void SetUp() override;
    void TearDown() override;
    // The message boxes shown since SetUp, answered with OK.
    std::unique_ptr<BoxLog> log;
    // The run-time's start-up (its streams and character classes serve the
    // stream path and the name matching).
    void start_runtime();

    // The far pointer of a fresh locked global block holding the bytes (a
    // zero follows them).
    uint32_t block_with(const std::vector<uint8_t> &bytes);
    uint32_t text(const std::string &s);
    // The first n bytes of a global block by handle (all its bytes when n is
    // not given: its size rounded up as the global heap rounds it).
    std::vector<uint8_t> block_bytes(uint16_t handle, uint32_t n = UINT32_MAX);
    // Writes a file into the game folder (replacing one of the same name).
    void put_file(const std::string &name, const std::vector<uint8_t> &bytes);
    void remove_file(const std::string &name);

    // OpenResFile (or OpenResFileStdio) for each name, in order: the results.
    std::vector<int16_t> open_files(const std::vector<std::string> &names, bool stdio = false);
    // Back to no index at all (the list heads and counters of a fresh start).
    static void forget_index();
    // The global heap filled with small blocks of one selector each, until
    // none is left: their handles, in the order allocated.
    static std::vector<uint16_t> fill_global_heap();

    // One entry of the index as read back from the nodes.
    struct Entry {
        std::string type;
        uint16_t id;
        uint8_t attributes;
        uint32_t data_offset;
        uint32_t data_length;
        std::string name;
        uint8_t file_index;
        uint8_t loaded;
        uint16_t data;
        bool operator==(const Entry &) const = default;
    };
    // Every type's entries in list order (count steps after each head entry).
    static std::vector<Entry> index_entries();
    // The entry handle of the first entry of a type with that id, or 0.
    static uint16_t entry_of(const char *type, uint16_t id);

    // A resource by type code and id, through GetResource: the data length
    // of its bytes (empty when GetResource gives 0); the handle goes to
    // *handle when asked.
    std::vector<uint8_t> get_resource(const char *type, uint16_t id, uint16_t *handle = nullptr);
};
