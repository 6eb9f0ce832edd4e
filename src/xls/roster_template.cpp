/*
 * Builds a sample class list of 200 students in memory and has it written as workbook bytes. Every
 * random choice comes from one fixed-seed generator passed by reference, so the result hangs on
 * the exact order of draws: first who is a girl, then for each student a name and, after the first
 * student, three scores. One draw added, dropped or moved changes what is drawn after it.
 */
#include "xls/roster_template.h"

#include <cstdio>
#include <iterator>
#include <set>
#include <string>

#include "text/texts.h"
#include "xls/biff_writer.h"

namespace qv::xls {
namespace {

// splitmix64 from a fixed seed: the same numbers on every platform.
class Sequence {
  public:
    // Keeps the high half of the mixed 64 bits. The multiplications rely on unsigned overflow
    // wrapping, which the language guarantees.
    uint32_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return uint32_t((z ^ (z >> 31)) >> 32);
    }
    // Gives 0 to n - 1; n must not be zero.
    uint32_t below(uint32_t n) { return next() % n; }

  private:
    uint64_t state_ = 20240901;
};

// A character of a name pool: every pool character is two GBK bytes.
constexpr std::size_t kCharBytes = 2;

std::string_view character(std::string_view pool, uint32_t k) {
    return pool.substr(k * kCharBytes, kCharBytes);
}

uint32_t characters(std::string_view pool) {
    return uint32_t(pool.size() / kCharBytes);
}

constexpr int kStudents = 200;
constexpr int kGirls = 81;

std::string makeName(Sequence& seq, bool girl) {
    using namespace texts::rosterTemplate;
    std::string name;
    if (seq.below(25) == 0) {
        // Two-character surnames lie end to end, so k counts pairs: k = 3 takes the four bytes
        // from offset 12.
        const uint32_t k = seq.below(characters(doubleSurnames) / 2);
        name = doubleSurnames.substr(k * 2 * kCharBytes, 2 * kCharBytes);
    } else {
        name = character(surnames, seq.below(characters(surnames)));
    }
    const std::string_view chars = girl ? girlChars : boyChars;
    const int given = seq.below(4) == 0 ? 1 : 2;
    for (int i = 0; i < given; ++i) name += character(chars, seq.below(characters(chars)));
    return name;
}

std::vector<OutSheet> rosterSheets() {
    Sequence seq;
    std::vector<bool> girl(kStudents, false);
    {
        // Fisher-Yates over the students; the first 81 of the shuffled order are girls.
        std::vector<int> order(kStudents);
        for (int i = 0; i < kStudents; ++i) order[size_t(i)] = i;
        for (int i = kStudents - 1; i > 0; --i)
            std::swap(order[size_t(i)], order[seq.below(uint32_t(i + 1))]);
        for (int i = 0; i < kGirls; ++i) girl[size_t(order[size_t(i)])] = true;
    }
    OutSheet sheet;
    sheet.name = "Sheet1";
    std::vector<OutCell> titles;
    for (std::string_view t : {texts::fields::studentNumber, texts::fields::name,
                               texts::fields::sex, texts::fields::score1, texts::fields::score2,
                               texts::fields::score3, texts::fields::total})
        titles.push_back(OutCell::makeText(std::string(t)));
    sheet.rows.push_back(std::move(titles));

    const std::string boy(texts::sex::male), girlText(texts::sex::female);
    std::set<std::string> used;
    for (int i = 0; i < kStudents; ++i) {
        std::string name;
        // A name already taken is drawn again, which uses up further numbers. The pools must be
        // able to give enough different names for all students, or this loop does not end.
        do name = makeName(seq, girl[size_t(i)]);
        while (!used.insert(name).second);
        char number[8];
        std::snprintf(number, sizeof number, "%03d", i + 1);
        std::vector<OutCell> row;
        row.push_back(OutCell::makeText(number, true));
        row.push_back(OutCell::makeText(name));
        row.push_back(OutCell::makeText(girl[size_t(i)] ? girlText : boy));
        const int rowIndex = i + 1;
        // The first student has fixed scores and a sum over columns 3 to 5 of its own row, with
        // the result 214.5 handed over alongside. The others get their total as a plain number.
        if (i == 0) {
            for (double score : {89.5, 90.5, 34.5}) row.push_back(OutCell::makeNumber(score));
            row.push_back(OutCell::makeSum(rowIndex, 3, rowIndex, 5, 89.5 + 90.5 + 34.5));
        } else {
            double total = 0;
            for (int k = 0; k < 3; ++k) {
                // below(89) gives 0 to 88, so these scores are whole numbers from 10 to 98.
                const double score = 10 + seq.below(89);
                total += score;
                row.push_back(OutCell::makeNumber(score));
            }
            row.push_back(OutCell::makeNumber(total));
        }
        sheet.rows.push_back(std::move(row));
    }
    std::vector<OutSheet> sheets{std::move(sheet), OutSheet{"Sheet2", {}}, OutSheet{"Sheet3", {}}};
    return sheets;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid.
const std::vector<uint8_t>& rosterTemplateImage() {
    static const std::vector<uint8_t> image = writeWorkbook(rosterSheets()).bytes;
    return image;
}

}  // namespace qv::xls
