/*
 * Turns a division's records into figures that show how even the classes are, and lays those
 * figures out as rows and as text. loadDivision can fill a grid from a stored table;
 * computeBalance reads a grid row by row, sends a record either to its class's tally and the
 * cohort's or to the list of students set apart, and then takes the spread from the finished class
 * figures. balanceSheet fixes the order of rows and columns, and balanceLines prints that same
 * sheet, so the two agree. computeBalance leaves the balancing note unset: a caller that has one
 * puts it into the report before asking for the sheet or for balancingLine.
 */
#include "report/balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "tables/schema.h"
#include "tables/table.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv::report {

namespace {

namespace t = texts::report;

// Running figures of one class: Welford's update keeps the deviation accurate where the
// sum of squares would lose it to cancellation (scores near 600 with small spreads).
struct Tally {
    int32_t students = 0, boys = 0, girls = 0;
    // The zeros in mean and m2 are the start Welford's update needs; lowest and highest hold
    // nothing meaningful until the first add.
    std::array<double, kScoreCount> mean{}, m2{}, lowest{}, highest{};
    // The plain sums, for means that are the statistics box's to the last bit: a mean cut to
    // two decimals must not fall below a whole hundredth by a rounding of the running mean.
    std::array<double, kScoreCount> sum{};

    // Takes in one student. Scores 80 and then 90: the first gives mean 80 and m2 0; the second
    // has delta 10, moves the mean to 85 and adds 10 * 5 to m2, so the deviation is sqrt(50 / 2) =
    // 5. The count goes up before the loop because the update divides by the number including this
    // student.
    void add(const std::array<double, kScoreCount>& v, std::string_view sex) {
        ++students;
        if (sex == texts::sex::male) ++boys;
        if (sex == texts::sex::female) ++girls;
        for (int k = 0; k < kScoreCount; ++k) {
            // The first student sets both ends; compared with the initial zeros, a lowest score
            // above 0 would be lost.
            if (students == 1) {
                lowest[k] = highest[k] = v[k];
            } else {
                lowest[k] = std::min(lowest[k], v[k]);
                highest[k] = std::max(highest[k], v[k]);
            }
            sum[k] += v[k];
            const double delta = v[k] - mean[k];
            mean[k] += delta / students;
            // One factor is the distance to the old mean, the other to the new one, so this line
            // has to follow the update of mean.
            m2[k] += delta * (v[k] - mean[k]);
        }
    }

    ClassFigures figures(int32_t classNumber) const {
        ClassFigures f;
        f.classNumber = classNumber;
        f.students = students;
        f.boys = boys;
        f.girls = girls;
        // Without students the scores stay at zero and nothing is divided by zero. The max keeps
        // an m2 that rounding pushed below zero from giving a NaN deviation.
        if (students > 0)
            for (int k = 0; k < kScoreCount; ++k)
                f.scores[k] = {sum[k] / students, std::sqrt(std::max(0.0, m2[k] / students)),
                               lowest[k], highest[k]};
        return f;
    }
};

// The class a 班级 cell names when it is a whole number within 1e-7 of one in 1 .. classes.
int32_t classOf(const std::string& cell, int32_t classes) {
    const double value = text::toNumber(cell);
    const double nearest = std::round(value);
    // 0 can stand for "no class" because classes start at 1. The range is tested before the cast,
    // so the number fits the integer: with 8 classes, 9 and 2.5 both give 0.
    if (!text::numbersEqual(value, nearest) || nearest < 1 || nearest > classes) return 0;
    return static_cast<int32_t>(nearest);
}

// Joins the bytes as they are, without converting; the parts must be GBK already.
std::string gbkOf(std::string_view a, std::string_view b = {}) {
    std::string s(a);
    s.append(b);
    return s;
}

}  // namespace

// k is not checked and must lie in 0 .. 3; k = 3 reads the name of column 6.
const std::string& scoreName(int k) {
    return tables::recordFieldNames()[static_cast<std::size_t>(kFirstScoreColumn + k)];
}

BalanceReport computeBalance(const Grid& records, int32_t classCount) {
    BalanceReport report;
    // A negative count is taken as 0; every record then lands in the apart list.
    report.classCount = std::max(classCount, 0);
    // One slot more than there are classes, so that a class number is its own index; slot 0 stays
    // unused.
    std::vector<Tally> tallies(static_cast<std::size_t>(report.classCount) + 1);
    Tally cohort;

    std::array<double, kScoreCount> values{};
    const int32_t rows = records.rowCount();
    for (int32_t r = 0; r < rows; ++r) {
        for (int k = 0; k < kScoreCount; ++k)
            values[k] = text::toNumber(records.cellText(r, kFirstScoreColumn + k));
        const std::string& classCell = records.cellText(r, kClassColumn);
        const int32_t c = classOf(classCell, report.classCount);
        if (c == 0) {
            ApartStudent& a = report.apart.emplace_back();
            for (int32_t col = 0; col < 8; ++col) a.cells[col] = records.cellText(r, col);
            a.classNumber = text::toInteger(classCell);
            continue;
        }
        const std::string& sex = records.cellText(r, kSexColumn);
        tallies[c].add(values, sex);
        // The cohort gets the same records as the classes, so its head counts are the sums of
        // theirs and leave out the students set apart.
        cohort.add(values, sex);
    }

    report.classes.reserve(tallies.size());
    for (int32_t c = 1; c <= report.classCount; ++c)
        report.classes.push_back(tallies[c].figures(c));
    report.overall = cohort.figures(0);

    Spread& s = report.spread;
    // With no classes minmax_element would return the end iterator, which must not be read; the
    // spreads then stay 0.
    if (!report.classes.empty()) {
        // The member to compare comes in as a pointer, so one lambda serves the three counts.
        // Classes of 30, 28 and 0 students give 30.
        const auto span = [&](auto member) {
            const auto [lo, hi] =
                std::minmax_element(report.classes.begin(), report.classes.end(),
                                    [&](const ClassFigures& a, const ClassFigures& b) {
                                        return a.*member < b.*member;
                                    });
            return (*hi).*member - (*lo).*member;
        };
        s.students = span(&ClassFigures::students);
        s.boys = span(&ClassFigures::boys);
        s.girls = span(&ClassFigures::girls);
    }
    for (int k = 0; k < kScoreCount; ++k) {
        // Empty until a class with students turns up, so a real mean of 0 is not mistaken for
        // "none yet".
        std::optional<double> lo, hi;
        for (const ClassFigures& f : report.classes) {
            if (f.students == 0) continue;
            // The spread of the means as shown (cut to two decimals).
            const double m = text::cutToHundredths(f.scores[k].mean);
            lo = lo ? std::min(*lo, m) : m;
            hi = hi ? std::max(*hi, m) : m;
        }
        // Means 85.339 and 85.301 are cut to 85.33 and 85.30 and give 0.03. A single class with
        // students gives 0, not an empty value.
        if (lo) s.mean[k] = *hi - *lo;
    }
    return report;
}

std::optional<MemoryGrid> loadDivision(const std::filesystem::path& divisionTable) {
    const auto table = tables::Table::open(divisionTable);
    if (!table) return std::nullopt;
    MemoryGrid grid(tables::recordTitles(8));
    // Fields past the eighth are ignored; in a table with fewer, the remaining columns are not
    // written.
    const int fields = std::min(table->fieldCount(), 8);
    for (table->goFirst(); !table->pastLast(); table->goNext()) {
        const int32_t row = grid.rowCount();
        grid.insertRow(row);
        // Table fields count from 1, grid columns from 0.
        for (int f = 1; f <= fields; ++f) grid.setCellText(row, f - 1, table->readText(f));
    }
    return grid;
}

std::string SheetCell::display() const {
    switch (kind) {
        case Kind::Empty:
            return {};
        case Kind::Text:
            return text;
        case Kind::Whole:
            return text::fromNumber(value);
        case Kind::Decimal: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.2f", value == 0 ? 0.0 : value);  // never "-0.00"
            return buf;
        }
    }
    return {};
}

std::vector<SheetRow> balanceSheet(const BalanceReport& report) {
    std::vector<SheetRow> sheet;
    const auto& fieldNames = tables::recordFieldNames();

    // This reference is good only until the next row is added to the sheet, which may move the
    // rows; the titles are therefore finished first.
    SheetRow& titles = sheet.emplace_back();
    titles.push_back(SheetCell::makeText(fieldNames[kClassColumn]));
    for (std::string_view t : {t::students, t::boys, t::girls})
        titles.push_back(SheetCell::makeText(gbkOf(t)));
    // Four columns a score, in the order figuresRow fills them; with the four leading ones a row
    // has 20 cells. Change both places together.
    for (int k = 0; k < kScoreCount; ++k)
        for (std::string_view t : {t::mean, t::deviation, t::lowest, t::highest})
            titles.push_back(SheetCell::makeText(gbkOf(scoreName(k), t)));

    const auto figuresRow = [&](const ClassFigures& f, SheetCell label) {
        SheetRow& row = sheet.emplace_back();
        row.push_back(std::move(label));
        row.push_back(SheetCell::makeWhole(f.students));
        row.push_back(SheetCell::makeWhole(f.boys));
        row.push_back(SheetCell::makeWhole(f.girls));
        for (const ScoreFigures& s : f.scores) {
            if (f.students == 0) {
                // Blanks rather than zeros for a class without students, and four of them, so that
                // later scores stay under their titles.
                row.insert(row.end(), 4, SheetCell{});
                continue;
            }
            // Means as the class statistics show them: cut, not rounded, to two decimals.
            row.push_back(SheetCell::makeDecimal(text::cutToHundredths(s.mean)));
            // Passed on uncut; display rounds it to two decimals, unlike the mean.
            row.push_back(SheetCell::makeDecimal(s.deviation));
            row.push_back(SheetCell::makeWhole(s.lowest));
            row.push_back(SheetCell::makeWhole(s.highest));
        }
    };
    for (const ClassFigures& f : report.classes) figuresRow(f, SheetCell::makeWhole(f.classNumber));
    figuresRow(report.overall, SheetCell::makeText(gbkOf(t::cohort)));

    SheetRow& spread = sheet.emplace_back();
    spread.push_back(SheetCell::makeText(gbkOf(t::spread)));
    spread.push_back(SheetCell::makeWhole(report.spread.students));
    spread.push_back(SheetCell::makeWhole(report.spread.boys));
    spread.push_back(SheetCell::makeWhole(report.spread.girls));
    // The spread stands under the score's mean; three blanks fill its deviation, lowest and
    // highest columns.
    for (const auto& m : report.spread.mean) {
        spread.push_back(m ? SheetCell::makeDecimal(*m) : SheetCell{});
        spread.insert(spread.end(), 3, SheetCell{});
    }
    sheet.emplace_back();
    sheet.push_back({SheetCell::makeText(gbkOf(t::meansNote))});

    if (report.balancing) {
        const BalanceNote& note = *report.balancing;
        sheet.emplace_back();
        // The seed goes in as text because a cell's number is a double, which cannot hold every
        // 64-bit integer exactly: digits could change above 2^53.
        sheet.push_back(
            {SheetCell::makeText(gbkOf(t::seed)), SheetCell::makeText(std::to_string(note.seed))});
        sheet.push_back(
            {SheetCell::makeText(gbkOf(t::fingerprint)), SheetCell::makeText(note.fingerprint)});
        sheet.push_back({SheetCell::makeText(gbkOf(t::balancedColumn)),
                         SheetCell::makeText(gbkOf(t::spreadBefore)),
                         SheetCell::makeText(gbkOf(t::spreadAfter))});
        for (const auto& c : note.columns) {
            // A column that is not numeric is measured in heads, so its figures are shown as whole
            // numbers and its title gets the count suffix.
            auto figure = [&](double v) {
                return c.numeric ? SheetCell::makeDecimal(v) : SheetCell::makeWhole(v);
            };
            sheet.push_back(
                {SheetCell::makeText(c.numeric ? c.title : c.title + std::string(t::countColumn)),
                 figure(c.before), figure(c.after)});
        }
        if (note.timeCut) sheet.push_back({SheetCell::makeText(gbkOf(t::timeCut))});
    }

    if (!report.apart.empty()) {
        sheet.emplace_back();
        sheet.push_back(
            {SheetCell::makeText(gbkOf(t::apartBefore, text::fromInteger(report.classCount)) +
                                 std::string(t::apartAfter))});
        SheetRow& recordTitles = sheet.emplace_back();
        for (const std::string& name : fieldNames)
            recordTitles.push_back(SheetCell::makeText(name));
        for (const ApartStudent& a : report.apart) {
            SheetRow& row = sheet.emplace_back();
            for (int c = 0; c < 8; ++c) {
                // Columns 3 to 7, the scores and the class, become numbers again from their cell
                // text; the first three stay text.
                const bool number = c >= kFirstScoreColumn;
                row.push_back(number ? SheetCell::makeWhole(text::toNumber(a.cells[c]))
                                     : SheetCell::makeText(a.cells[c]));
            }
        }
    }
    return sheet;
}

std::string balancingLine(const BalanceReport& report) {
    if (!report.balancing) return {};
    const BalanceNote& note = *report.balancing;
    std::string s = gbkOf(texts::balance::seed) + std::to_string(note.seed) + "  " +
                    gbkOf(texts::balance::fingerprint) + note.fingerprint + "  " +
                    gbkOf(t::spreadAfter) + gbkOf(texts::balance::colon);
    for (std::size_t i = 0; i < note.columns.size(); ++i) {
        const auto& c = note.columns[i];
        // The separator goes before each column but the first, so none trails at the end.
        if (i) s += t::columnSeparator;
        s += c.title;
        if (!c.numeric) s += t::countColumn;
        s += ' ';
        // Goes through SheetCell so that the figure reads exactly as in the sheet.
        s += c.numeric ? SheetCell::makeDecimal(c.after).display()
                       : SheetCell::makeWhole(c.after).display();
    }
    if (note.timeCut) s += "  " + gbkOf(t::timeCut);
    return s;
}

std::string balanceLines(const BalanceReport& report) {
    std::string out;
    for (const SheetRow& row : balanceSheet(report)) {
        // An empty cell still gets its tab, which keeps the columns aligned; an empty row comes
        // out as a bare line end.
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c) out += '\t';
            out += row[c].display();
        }
        out += '\n';
    }
    return out;
}

}  // namespace qv::report
