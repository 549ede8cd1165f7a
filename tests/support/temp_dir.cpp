/*
 * Creates a uniquely named folder under the system's temporary folder and gives access to files in
 * it by relative name; the destructor deletes the whole tree.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "zan64-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs a writable buffer, and tmpl then holds the
    // real name.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // With an error code, remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::at(std::string_view rel) const {
    return path_ + "/" + std::string(rel);
}

void TempDir::write(std::string_view rel, std::string_view bytes) const {
    fs::path p = at(rel);
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

void TempDir::mkdir(std::string_view rel) const {
    fs::create_directories(at(rel));
}

std::string TempDir::read(std::string_view rel) const {
    std::ifstream f(at(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

bool TempDir::exists(std::string_view rel) const {
    return fs::exists(at(rel));
}
