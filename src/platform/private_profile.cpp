#include "platform/private_profile.h"

#include <cstdint>

#include "platform/files.h"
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

// Position of the last ']' that is a character of its own (not the second byte of a GBK
// character), or npos.
std::size_t lastClosingBracket(std::string_view s) {
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < s.size(); i += text::charLength(s, i))
        if (s[i] == ']') found = i;
    return found;
}

}  // namespace

PrivateProfile::PrivateProfile(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // Keys before the first section, and in a repeated section, are read by nobody.
    std::vector<Entry>* current = nullptr;
    while (!bytes.empty()) {
        const std::size_t eol = bytes.find('\n');
        std::string_view line = trim(bytes.substr(0, eol));
        bytes.remove_prefix(eol == std::string_view::npos ? bytes.size() : eol + 1);
        if (line.empty() || line.front() == ';') continue;

        if (line.front() == '[') {
            const std::size_t close = lastClosingBracket(line);
            if (close != std::string_view::npos) {
                auto [it, added] =
                    sections_.try_emplace(text::upperAscii(line.substr(1, close - 1)));
                current = added ? &it->second : nullptr;
                continue;
            }
            // No closing bracket: an ordinary key line, as Windows reads it.
        }
        if (!current) continue;

        const std::size_t eq = line.find('=');
        std::string_view key = trim(line.substr(0, eq));
        std::string_view value;
        if (eq != std::string_view::npos) {
            value = trim(line.substr(eq + 1));
            if (value.size() >= 2 && value.front() == value.back() &&
                (value.front() == '"' || value.front() == '\''))
                value = value.substr(1, value.size() - 2);
        }
        current->push_back({text::upperAscii(key), std::string(value)});
    }
}

PrivateProfile PrivateProfile::load(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) return {};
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
