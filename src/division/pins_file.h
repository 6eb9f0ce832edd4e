// Editing the pins file from the program: its pins listed as the division reads them, and
// replaced in the file's [zd] section while every other line (comments, other sections)
// stays as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "division/pins.h"

namespace qv::division {

struct Pin {
    std::string studentNumber;  // GBK
    int32_t classNumber = 0;
};

class PinsFile {
  public:
    // A missing file is an empty one; `readable` tells a file that exists but cannot be read.
    static PinsFile load(const std::filesystem::path& path);

    bool readable() const { return readable_; }
    // The pins of letters a .. v whose 学号 is not empty, in letter order; a 学号 named under
    // two letters only once, as the division takes the earlier letter.
    std::vector<Pin> pins() const;

    // Puts `pins` (at most kMaxPins, empty 学号 left out) under the letters a, b, ... of the
    // first [zd] section, which is added at the end when there is none; keys a .. v and
    // a1 .. v1 of that section that are not needed any more are removed.
    void setPins(const std::vector<Pin>& pins);

    // The file's bytes in GBK with the file's line ends.
    std::string bytes() const;
    // Written through a temporary file and one replace.
    bool save(const std::filesystem::path& path) const;

  private:
    std::vector<std::string> lines_;  // GBK, without line ends
    std::string lineEnd_ = "\r\n";
    bool endsWithLineEnd_ = true;
    bool readable_ = true;
};

// 学号 -> 姓名 of a student table (the roster), the first record of a 学号 counting; empty
// when the table does not open.
std::unordered_map<std::string, std::string> namesByNumber(const std::filesystem::path& table);

}  // namespace qv::division
