#include "platform/private_profile.h"

#include <algorithm>
#include <cstdint>

#include "platform/files.h"
#include "text/byte_order_marks.h"
#include "text/codec.h"
#include "text/rules.h"

namespace qv::platform {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Position of the first ']' that is a character of its own (not the second byte of a GBK
// character), or the end of the text.
std::size_t firstClosingBracket(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] != ']') i += text::charLength(s, i);
    return std::min(i, s.size());
}

}  // namespace

// A file saved as UTF-16 with a byte-order mark, as GBK; other bytes unchanged except a
// UTF-8 byte-order mark, which is dropped so that the first section still counts.
std::string profileTextAsGbk(std::string_view bytes) {
    const bool little = bytes.substr(0, 2) == text::kUtf16LittleEndianBom;
    const bool big = bytes.substr(0, 2) == text::kUtf16BigEndianBom;
    if (little || big) {
        std::u16string units;
        units.reserve(bytes.size() / 2);
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto lo = static_cast<uint8_t>(bytes[little ? i : i + 1]);
            const auto hi = static_cast<uint8_t>(bytes[little ? i + 1 : i]);
            units.push_back(static_cast<char16_t>(lo | hi << 8));
        }
        return text::utf16ToGbk(units);
    }
    if (bytes.substr(0, 3) == text::kUtf8Bom) bytes.remove_prefix(text::kUtf8Bom.size());
    return std::string(bytes);
}

ProfileLine parseProfileLine(std::string_view text) {
    ProfileLine line;
    const std::string_view t = trim(text);
    if (t.empty() || t.front() == ';') return line;
    if (t.front() == '[') {
        // The name ends at the first ']' or, without one, at the end of the line.
        const std::string_view inside = t.substr(1);
        line.kind = ProfileLine::Kind::Section;
        line.name = text::upperAscii(trim(inside.substr(0, firstClosingBracket(inside))));
        return line;
    }
    const std::size_t eq = t.find('=');
    line.kind = ProfileLine::Kind::Key;
    line.name = text::upperAscii(trim(t.substr(0, eq)));
    if (eq != std::string_view::npos) {
        std::string_view value = trim(t.substr(eq + 1));
        if (value.size() >= 2 && value.front() == value.back() &&
            (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
        line.value = value;
    }
    return line;
}

PrivateProfile::PrivateProfile(std::string_view fileBytes) {
    const std::string gbk = profileTextAsGbk(fileBytes);
    std::string_view bytes = gbk;
    // Keys before the first section, and in a repeated section, are read by nobody.
    std::vector<Entry>* current = nullptr;
    while (!bytes.empty()) {
        // LF, CRLF and a lone CR all end a line; CRLF leaves an empty line, which is skipped.
        const std::size_t eol = bytes.find_first_of("\r\n");
        ProfileLine line = parseProfileLine(bytes.substr(0, eol));
        bytes.remove_prefix(eol == std::string_view::npos ? bytes.size() : eol + 1);
        if (line.kind == ProfileLine::Kind::Section) {
            auto [it, added] = sections_.try_emplace(std::move(line.name));
            current = added ? &it->second : nullptr;
        } else if (line.kind == ProfileLine::Kind::Key && current) {
            current->push_back({std::move(line.name), std::string(line.value)});
        }
    }
}

PrivateProfile PrivateProfile::load(const std::filesystem::path& path, ReadFailure* failure) {
    std::vector<uint8_t> bytes;
    if (readWholeFile(path, bytes, failure) != ReadFailure::None) return {};
    return PrivateProfile(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string PrivateProfile::value(std::string_view section, std::string_view key) const {
    const auto it = sections_.find(text::upperAscii(section));
    if (it == sections_.end()) return {};
    const std::string keyName = text::upperAscii(key);
    for (const Entry& e : it->second)
        if (e.key == keyName) return e.value;
    return {};
}

}  // namespace qv::platform
