/*
 * Turns a balancing's record into lines of text and back, and computes the check that ties it to
 * one division. Writing goes through formatRecord, reading through parseRecord, so a change to a
 * key or to the field order has to be made in both. Whoever reads a record compares its division
 * value with a fresh divisionCheck to learn whether it still applies.
 */
#include "balance/balance_record.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/files.h"

namespace qv::balance {

namespace {

// Compared with the whole first line, so a file saved with \r\n line ends is refused too.
constexpr std::string_view kMagic = "quorvel balance 1";

// Seventeen significant digits bring a double back exactly; 0.1 is written as 0.10000000000000001.
std::string number(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

bool parseDouble(std::string_view s, double& out) {
    // strtod wants a terminated string; the fields are short.
    const std::string copy(s);
    char* end = nullptr;
    out = std::strtod(copy.c_str(), &end);
    // The number must fill the whole field: 1.5 passes, while 1.5x and an empty field fail. The
    // out value is overwritten even then.
    return !copy.empty() && end == copy.c_str() + copy.size();
}

}  // namespace

std::filesystem::path recordPath(const std::filesystem::path& dataFolder) {
    return dataFolder / "junheng.txt";
}

// A 64-bit FNV-1a hash over id and class in turn, so the order of the students matters. If the
// spans differ in length, the surplus of the longer one is left out.
std::string divisionCheck(std::span<const std::string> ids, std::span<const int32_t> classes) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&](std::string_view bytes) {
        for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
        // Closes each field with a separator byte; without it, id 1 in class 23 and id 12 in class
        // 3 would feed in the same bytes.
        h = (h ^ 0x1F) * 0x100000001b3ull;
    };
    for (std::size_t i = 0; i < ids.size() && i < classes.size(); ++i) {
        add(ids[i]);
        add(std::to_string(classes[i]));
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llX", static_cast<unsigned long long>(h));
    return out;
}

std::string formatRecord(const Record& r) {
    std::string s(kMagic);
    s += "\nseed=" + std::to_string(r.seed);
    s += "\nfingerprint=" + r.fingerprint;
    s += "\ncut=" + std::string(r.timeCut ? "1" : "0");
    s += "\ndivision=" + r.division;
    for (const ColumnSpread& c : r.columns) {
        // A title is one line here (a workbook's title may hold a line break).
        std::string title = c.title;
        std::replace(title.begin(), title.end(), '\n', ' ');
        // The title goes last because it is free text: the reader takes everything behind the
        // third tab, so a tab inside a title survives.
        s += "\ncolumn=" + std::string(c.numeric ? "N" : "T") + "\t" + number(c.before) + "\t" +
             number(c.after) + "\t" + title;
    }
    s += "\n";
    return s;
}

// Lines without an equals sign and unknown keys are passed over. A single-valued key that occurs
// twice keeps its last value, while column lines add up in file order.
std::optional<Record> parseRecord(std::string_view text) {
    Record r;
    std::size_t at = 0;
    bool first = true, seed = false;
    while (at < text.size()) {
        // A last line without a line break ends at the end of the text; the position then moves
        // past it and the loop stops.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            if (line != kMagic) return std::nullopt;
            first = false;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "seed") {
            const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), r.seed);
            // Digits must fill the value and fit 64 bits, or the record is refused at the end.
            seed = ec == std::errc() && p == value.data() + value.size();
        } else if (key == "fingerprint") {
            r.fingerprint = value;
        } else if (key == "cut") {
            r.timeCut = value == "1";
        } else if (key == "division") {
            r.division = value;
        } else if (key == "column") {
            ColumnSpread c;
            const std::size_t t1 = value.find('\t'), t2 = value.find('\t', t1 + 1),
                              t3 = value.find('\t', t2 + 1);
            if (t3 == std::string_view::npos) return std::nullopt;
            c.numeric = value.substr(0, t1) == "N";
            if (!parseDouble(value.substr(t1 + 1, t2 - t1 - 1), c.before) ||
                !parseDouble(value.substr(t2 + 1, t3 - t2 - 1), c.after))
                return std::nullopt;
            c.title = value.substr(t3 + 1);
            r.columns.push_back(std::move(c));
        }
    }
    // Empty text never clears the first flag and fails here, as does a record without a valid seed
    // or a division check.
    if (first || !seed || r.division.empty()) return std::nullopt;
    return r;
}

bool writeRecord(const std::filesystem::path& file, const Record& record) {
    const std::string text = formatRecord(record);
    return platform::replaceFileAtomically(
        file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<Record> readRecord(const std::filesystem::path& file) {
    std::vector<uint8_t> bytes;
    // Exactly 1,048,576 bytes still pass. A file that is absent, unreadable or larger gives the
    // same empty result as a damaged one, so callers cannot tell these apart.
    if (!platform::exists(file) || !platform::readWholeFile(file, bytes) ||
        bytes.size() > (1 << 20))
        return std::nullopt;
    return parseRecord(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace qv::balance
