// Reading of private-profile (INI) files by the rules users know from Windows, the same on
// every platform. The bytes are untrusted; any input parses, none is rejected.
//
//   - A line starting with '[' opens a section; the name is what stands between '[' and the
//     first ']' (or the end of the line when there is none), without the blanks around it.
//   - "key=value": blanks (spaces, tabs) around the key and around the value are dropped; a
//     value enclosed in matching single or double quotes loses them. A line without '='
//     names a key with an empty value.
//   - Lines whose first non-blank character is ';' are comments; blank lines are skipped.
//   - Section and key names match ASCII case-insensitively; the first occurrence of a
//     section, and of a key inside it, counts.
//   - Lines end in LF, CRLF or a lone CR.
//   - A file starting with a UTF-16 byte-order mark (little or big endian) is read as UTF-16
//     and looked up as GBK; a UTF-8 byte-order mark is skipped, so the first section counts.
// Texts are GBK: case folding and the search for ']' never split a two-byte character.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace qv::platform {

// A profile file's bytes as the reader sees them: a file saved as UTF-16 with a byte-order
// mark converted to GBK, a UTF-8 byte-order mark dropped, other bytes unchanged.
std::string profileTextAsGbk(std::string_view bytes);

// One line of a profile (without its line end) as the reader takes it.
struct ProfileLine {
    enum class Kind { Blank, Section, Key } kind = Kind::Blank;  // Blank: also a comment
    std::string name;        // the section's or the key's name, upper-cased
    std::string_view value;  // a key's value, into the line: blanks and matching quotes dropped
};
ProfileLine parseProfileLine(std::string_view line);

class PrivateProfile {
  public:
    PrivateProfile() = default;
    explicit PrivateProfile(std::string_view bytes);

    // The file's content; a missing or unreadable file reads as an empty profile, and
    // `failure` (when given) tells which.
    static PrivateProfile load(const std::filesystem::path& path, ReadFailure* failure = nullptr);

    // The value of `key` in `section`; empty text when the section or the key is missing.
    std::string value(std::string_view section, std::string_view key) const;

  private:
    struct Entry {
        std::string key;  // upper-cased
        std::string value;
    };
    // By upper-cased section name; the entries in file order.
    std::map<std::string, std::vector<Entry>> sections_;
};

}  // namespace qv::platform
