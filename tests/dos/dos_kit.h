// What the DOS tests share: the synthetic edition's files by name, the
// pinned rows with its digests, and a fixture that installs them and leaves
// the asset set closed and the DOS source unset.
#pragma once

#include <string>
#include <vector>

#include "present/dos/dos_assets.h"
#include "tests/fixtures/dos_edition.h"
#include "tests/support/zan_test.h"

// The edition, made once for the test program.
const std::vector<GameFile> &edition();
std::vector<uint8_t> edition_file(const std::string &name);
inline const uint8_t *bytes_of(const std::vector<uint8_t> &v) {
    return v.data();
}
inline uint32_t size_of(const std::vector<uint8_t> &v) {
    return static_cast<uint32_t>(v.size());
}

// The pinned rows with the synthetic digests.
using SyntheticPins = DosEdPins;
inline SyntheticPins synthetic_pins() {
    return dos_edition_pins(edition());
}

class DosTest : public ZanTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    SyntheticPins pins_ = synthetic_pins();
};
