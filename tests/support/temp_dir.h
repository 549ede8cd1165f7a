// A temporary folder for one test, removed with everything in it at the end.
// Names are written exactly as given, so tests can lay out mixed-case files
// the way a player's copy may have them.
#pragma once

#include <string>
#include <string_view>

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    // The host path of a name inside the folder ("sub/File.dat").
    std::string at(std::string_view rel) const;
    // Writes a file (creating its folders), replacing any earlier content.
    void write(std::string_view rel, std::string_view bytes) const;
    // Creates a folder (and its parents).
    void mkdir(std::string_view rel) const;
    // The whole content of a file, or an empty string when it cannot be read.
    std::string read(std::string_view rel) const;
    bool exists(std::string_view rel) const;

  private:
    std::string path_;
};
