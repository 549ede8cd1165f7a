/*
 * Makes the synthetic edition on first use, copies out its files by name, and brackets each test
 * with installed pins and their removal.
 */
#include "tests/dos/dos_kit.h"

#include <stdexcept>

#include "platform/host/host_gamefiles.h"

const std::vector<GameFile> &edition() {
    static const std::vector<GameFile> files = dos_edition_files();
    return files;
}

std::vector<uint8_t> edition_file(const std::string &name) {
    for (const GameFile &f : edition())
        if (f.name == name) return std::vector<uint8_t>(f.bytes.begin(), f.bytes.end());
    throw std::logic_error("no such file in the edition: " + name);
}

void DosTest::SetUp() {
    ZanTest::SetUp();
    pins_.install();
}

// Undoes SetUp in reverse, so the base fixture goes last.
void DosTest::TearDown() {
    pdos_assets_close();
    pdos_pins_use(nullptr, 0, nullptr, nullptr);
    host_gamefiles_reset();
    ZanTest::TearDown();
}
