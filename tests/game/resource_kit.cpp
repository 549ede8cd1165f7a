/*
 * Test fixture helpers that drive the resource code under test and check what it leaves behind.
 * Inputs travel as global memory blocks: a test's names and type codes are copied into them and
 * handed over by far pointer, and results come back as handles whose bytes are copied out. The
 * index that opening files builds is shared through global list heads and counts, which the
 * walkers read directly. Files therefore have to be opened before the walkers or the resource
 * fetch can find anything.
 */
#include "tests/game/resource_kit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/fixtures/game_folder.h"

void ResourceTest::SetUp() {
    GameTest::SetUp();
    // The error note is the real one: its box is recorded and answered, its
    // calls watched.
    log = std::make_unique<BoxLog>();
    watch(FR_ShowErrorMessage, {4, 4});
}

void ResourceTest::TearDown() {
    // Undoes SetUp in reverse: the log goes while the base fixture is still up.
    log.reset();
    GameTest::TearDown();
}

void ResourceTest::start_runtime() {
    run_startup();
}

// Copies bytes into a new global block and returns its locked address; the lock is not released
// here. One byte more than the data is requested and the flags zero the block, so a 5-character
// text() gets 6 bytes and ends in a zero. Empty input still requests one byte.
uint32_t ResourceTest::block_with(const std::vector<uint8_t> &bytes) {
    const uint16_t h = call_pascal(kSite, API_GlobalAlloc, uint16_t{0x42},
                                   static_cast<uint32_t>(bytes.size() + 1));
    EXPECT_NE(h, 0);
    const uint32_t p = call_pascal(kSite, API_GlobalLock, h);
    for (size_t i = 0; i < bytes.size(); ++i) hp_wr8(p, static_cast<int32_t>(i), bytes[i]);
    return p;
}

uint32_t ResourceTest::text(const std::string &s) {
    return block_with(std::vector<uint8_t>(s.begin(), s.end()));
}

std::vector<uint8_t> ResourceTest::block_bytes(uint16_t handle, uint32_t want) {
    const uint32_t size = call_pascal(kSite, API_GlobalSize, handle);
    // The allocator may round a block up, so the wanted length trims the padding; a block shorter
    // than wanted is read only to its own end.
    const uint32_t n = want < size ? want : size;
    const uint32_t p = call_pascal(kSite, API_GlobalLock, handle);
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = hp_rd8(p, static_cast<int32_t>(i));
    call_pascal(kSite, API_GlobalUnlock, handle);
    return v;
}

void ResourceTest::put_file(const std::string &name, const std::vector<uint8_t> &bytes) {
    std::ofstream f(data_dir + "/" + name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(static_cast<bool>(f));
}

void ResourceTest::remove_file(const std::string &name) {
    std::filesystem::remove(data_dir + "/" + name);
}

std::vector<int16_t> ResourceTest::open_files(const std::vector<std::string> &names, bool stdio) {
    std::vector<int16_t> results;
    for (const std::string &n : names) {
        const uint32_t name = text(n);
        results.push_back(stdio ? call_c(kSite, OpenResFileStdio, name)
                                : call_c(kSite, OpenResFile, name));
    }
    return results;
}

// Clears only the heads and counts; the list blocks themselves are not freed.
void ResourceTest::forget_index() {
    gv::g_hResFileListHead = 0;
    gv::g_hResTypeListHead = 0;
    gv::g_numResFiles = 0;
    gv::g_numResTypes = 0;
}

// Takes 16-byte blocks until an allocation returns 0, and hands back the handles so that the
// caller can release them.
std::vector<uint16_t> ResourceTest::fill_global_heap() {
    std::vector<uint16_t> blocks;
    for (;;) {
        const uint16_t h = call_pascal(kSite, API_GlobalAlloc, uint16_t{0x42}, uint32_t{16});
        if (h == 0) return blocks;
        blocks.push_back(h);
    }
}

namespace resource_kit_cpp {

// Forms the address from the handle's selector without calling GlobalLock, so callers have nothing
// to unlock.
uint32_t locked(uint16_t h) {
    return vm_addr(vm_handle_to_sel(h), 0);
}

}  // namespace resource_kit_cpp

std::vector<ResourceTest::Entry> ResourceTest::index_entries() {
    std::vector<Entry> out;
    if (gv::g_hResTypeListHead == 0) return out;
    uint16_t t = ResType{resource_kit_cpp::locked(gv::g_hResTypeListHead)}.next();
    t = ResType{resource_kit_cpp::locked(t)}.next();  // past the empty second node
    while (t != 0) {
        const ResType type{resource_kit_cpp::locked(t)};
        std::string code;
        for (int i = 0; i < 4; ++i) code.push_back(static_cast<char>(type.code()[i].get()));
        // The entry list also starts with a head node that holds no resource; the type's count,
        // not a zero handle, ends the walk.
        uint16_t e = ResEntry{resource_kit_cpp::locked(type.entries())}.next();
        for (uint16_t k = 0; k < type.count(); ++k) {
            const ResEntry r{resource_kit_cpp::locked(e)};
            std::string name;
            for (int i = 0; i < 32 && r.name()[i] != 0; ++i)
                name.push_back(static_cast<char>(r.name()[i].get()));
            out.push_back({code, r.id(), r.attributes(), r.dataOffset(), r.dataLength(), name,
                           r.fileIndex(), r.loaded(), r.data()});
            e = r.next();
        }
        t = type.next();
    }
    return out;
}

// Returns the handle of the first entry with this id under the first node whose four code bytes
// match, or 0 without an index or a match.
uint16_t ResourceTest::entry_of(const char *type, uint16_t id) {
    if (gv::g_hResTypeListHead == 0) return 0;
    uint16_t t = ResType{resource_kit_cpp::locked(gv::g_hResTypeListHead)}.next();
    while (t != 0) {
        const ResType node{resource_kit_cpp::locked(t)};
        bool same = true;
        for (int i = 0; i < 4; ++i) same = same && node.code()[i] == static_cast<uint8_t>(type[i]);
        if (same) {
            uint16_t e = ResEntry{resource_kit_cpp::locked(node.entries())}.next();
            for (uint16_t k = 0; k < node.count(); ++k) {
                if (ResEntry{resource_kit_cpp::locked(e)}.id() == id) return e;
                e = ResEntry{resource_kit_cpp::locked(e)}.next();
            }
            return 0;
        }
        t = node.next();
    }
    return 0;
}

// The type must have at least four readable characters. A failed fetch gives an empty vector and a
// zero handle, which tells it from a resource of length zero.
std::vector<uint8_t> ResourceTest::get_resource(const char *type, uint16_t id, uint16_t *handle) {
    const uint16_t h = call_c(kSite, GetResource, text(std::string(type, 4)), int16_t(id));
    if (handle != nullptr) *handle = h;
    if (h == 0) return {};
    return block_bytes(h, ResEntry{vm_addr(vm_handle_to_sel(entry_of(type, id)), 0)}.dataLength());
}
