/*
 * Decides whether two GBK texts begin with the same or a like-sounding character. The bytes of a
 * GB2312 character pick a row of the generated table, whose entries lead to pinyin syllables.
 * Those syllables are compared in folded form, so fuzzy sounds count as equal. The folded list is
 * built on first use and shares the numbering of the syllable table.
 */
#include "text/pronunciation.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/rules.h"

// Generated data: tools/gen_readings.py writes text/readings_table.cpp.
namespace qv::text::readings {
extern const std::size_t kSyllableCount;
extern const char* const kSyllables[];
// Each row holds up to three syllable numbers counted from 1; a 0 ends the row early, so users
// subtract 1 before indexing kSyllables.
extern const std::uint16_t kCells[][3];
}  // namespace qv::text::readings

namespace qv::text {
namespace {

constexpr unsigned kFirstLead = 0xB0, kLastLead = 0xF7;
constexpr unsigned kFirstTrail = 0xA1, kLastTrail = 0xFE;
constexpr unsigned kColumns = kLastTrail - kFirstTrail + 1;

// The table row of the GB2312 Chinese character at the start of `gbk`, or null.
const std::uint16_t* cellOf(std::string_view gbk) {
    if (gbk.size() < 2) return nullptr;
    const auto lead = static_cast<unsigned char>(gbk[0]);
    const auto trail = static_cast<unsigned char>(gbk[1]);
    if (lead < kFirstLead || lead > kLastLead || trail < kFirstTrail || trail > kLastTrail)
        return nullptr;
    // Rows run lead byte by lead byte, 94 trails each: B1A2 gives 1 * 94 + 1 = row 95.
    const std::uint16_t* cell =
        readings::kCells[(lead - kFirstLead) * kColumns + (trail - kFirstTrail)];
    return cell[0] != 0 ? cell : nullptr;  // D7FA-D7FE are empty positions
}

// Folded forms of every syllable of the table, built once.
const std::vector<std::string>& foldedSyllables() {
    static const std::vector<std::string> folded = [] {
        std::vector<std::string> out;
        out.reserve(readings::kSyllableCount);
        // Keep the order of kSyllables: shareReading indexes this list with the same cell numbers.
        for (std::size_t i = 0; i < readings::kSyllableCount; ++i)
            out.push_back(foldFuzzy(readings::kSyllables[i]));
        return out;
    }();
    return folded;
}

bool shareReading(const std::uint16_t* a, const std::uint16_t* b) {
    const auto& folded = foldedSyllables();
    for (int i = 0; i < 3 && a[i] != 0; ++i)
        for (int j = 0; j < 3 && b[j] != 0; ++j)
            if (folded[a[i] - 1] == folded[b[j] - 1]) return true;
    return false;
}

}  // namespace

std::string foldFuzzy(std::string_view s) {
    std::string out;
    std::string_view final = s;
    // Two-letter initials must be tried first: "zhang" becomes z + "ang" and folds to "zan",
    // whereas taking z alone would leave "hang", which matches no nasal final.
    if (s.size() >= 2 && s[1] == 'h' && (s[0] == 'z' || s[0] == 'c' || s[0] == 's')) {
        out.push_back(s[0]);
        final.remove_prefix(2);
    } else if (!s.empty() &&
               std::string_view("bpmfdtnlgkhjqxrzcsyw").find(s[0]) != std::string_view::npos) {
        switch (s[0]) {
            case 'l':
            case 'r':
                out.push_back('n');
                break;
            case 'h':
                out.push_back('f');
                break;
            default:
                out.push_back(s[0]);
        }
        final.remove_prefix(1);
    }
    // Drop the g of ang, eng, ing, iang and uang; ong has no -n partner and stays.
    static constexpr std::array<std::string_view, 5> kNasal = {"ang", "eng", "ing", "iang", "uang"};
    for (std::string_view nasal : kNasal) {
        if (final == nasal) {
            final.remove_suffix(1);
            break;
        }
    }
    out.append(final);
    return out;
}

std::vector<std::string_view> readingsOf(std::string_view gbk) {
    std::vector<std::string_view> out;
    // The views point into the static syllable strings, not into `gbk`, so they stay valid after
    // it is gone.
    if (const std::uint16_t* cell = cellOf(gbk))
        for (int i = 0; i < 3 && cell[i] != 0; ++i)
            out.emplace_back(readings::kSyllables[cell[i] - 1]);
    return out;
}

bool soundsLike(std::string_view word, std::string_view text) {
    // Both texts are non-empty past this check, which charLength needs because it reads the byte
    // at its position.
    if (word.empty() || text.size() < word.size()) return false;
    const std::size_t textLength = charLength(text, 0);
    if (textLength == 1) return false;  // a single-byte character, or a lead byte cut off
    // Identical characters match here even without a table row, four-byte ones included.
    if (charLength(word, 0) == textLength &&
        word.substr(0, textLength) == text.substr(0, textLength))
        return true;
    const std::uint16_t* wordCell = cellOf(word);
    const std::uint16_t* textCell = cellOf(text);
    return wordCell != nullptr && textCell != nullptr && shareReading(wordCell, textCell);
}

}  // namespace qv::text
