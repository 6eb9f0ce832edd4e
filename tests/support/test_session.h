// A whole command session without a window: the main window's grids and text controls in
// memory, scripted dialogs, and fresh data files in a temporary folder.
#pragma once

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "platform/files.h"
#include "session/commands.h"
#include "session/memory_window.h"
#include "session/session.h"
#include "startup/provision.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "tables/schema.h"
#include "tables/store.h"
#include "tables/table.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv::testing {

// GBK texts the tests compare against.
inline const std::string kMale = "\xC4\xD0";    // 男
inline const std::string kFemale = "\xC5\xAE";  // 女
inline const std::string kWelcome =             // 欢迎使用自动分班程序！
    "\xBB\xB6\xD3\xAD\xCA\xB9\xD3\xC3\xD7\xD4\xB6\xAF\xB7\xD6\xB0\xE0\xB3\xCC\xD0\xF2\xA3\xA1";
inline const std::string kDividing =  // 正在分班，请稍后......
    "\xD5\xFD\xD4\xDA\xB7\xD6\xB0\xE0\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF3......";
inline const std::string kDivided = "\xB7\xD6\xB0\xE0\xCD\xEA\xB1\xCF\xA3\xA1";  // 分班完毕！
inline const std::string kInfo = "\xD0\xC5\xCF\xA2\xA3\xBA";                     // 信息：

// The statistics box as a fresh tally of division-table rows (fields as text, 班级 last)
// shows it, worked out here independently of the program's own tally.
inline std::string expectedStatistics(const std::vector<std::vector<std::string>>& rows,
                                      int32_t classCount) {
    using Row = std::vector<std::string>;
    std::string expected;
    for (int c = 1; c <= classCount; ++c) {
        double sums[4] = {};
        int boys = 0, girls = 0, n = 0;
        for (const Row& r : rows) {
            if (std::stoi(r[7]) != c) continue;
            ++n;
            for (int k = 0; k < 4; ++k) sums[k] += std::stod(r[3 + k]);
            boys += r[2] == kMale;
            girls += r[2] == kFemale;
        }
        auto average = [&](int k) {
            return text::fromNumber(n ? std::floor(sums[k] / n * 100 + 1e-9) / 100 : 0);
        };
        using namespace texts::division;
        expected += std::to_string(c) + std::string(lineScore1) + average(0) + std::string(points) +
                    "    " + std::string(lineScore2) + average(1) + std::string(points) + "    " +
                    std::string(lineScore3) + average(2) + std::string(points) + "    " +
                    std::string(lineTotal) + average(3) + std::string(points) + "    " +
                    std::string(texts::division::boys) + std::to_string(boys) + "  " +
                    std::string(texts::division::girls) + std::to_string(girls) + std::string(all) +
                    std::to_string(boys + girls) + std::string(persons) + "\r\n";
    }
    return expected;
}

class TestSession : public MemoryWindow {
  public:
    using Row = std::vector<std::string>;

    TestSession() : session(controls(dialogs), DataPaths{dir.path(), dir / "h.ini"}) {
        startup::provision(dir.path());
    }

    // Replaces the roster table's records; each row gives fields 1.. in order.
    void setRoster(const std::vector<Row>& rows) {
        tables::TableStore store;
        store.open(session.paths.roster());
        tables::Table& t = *store.current();
        t.removeAllRecords();
        for (const auto& row : rows) {
            t.appendBlankRecord();
            for (std::size_t f = 0; f < row.size(); ++f)
                t.writeText(static_cast<int>(f) + 1, row[f]);
        }
        store.close();
    }

    // A working-grid row: 学号 姓名 性别 指标分数一 指标分数二 指标分数三 总分.
    void addStudent(const Row& cells) {
        const int32_t row = working.rowCount();
        working.insertRow(row);
        for (int32_t c = 0; c < static_cast<int32_t>(cells.size()); ++c)
            working.setCellText(row, c, cells[c]);
    }
    // A student known only by 学号 and sex, with zero scores.
    void addStudent(const std::string& number, const std::string& sex = kMale) {
        addStudent({number, "\xD5\xC5\xC8\xFD" /* 张三 */, sex, "0", "0", "0", "0"});
    }

    void writePins(const std::string& bytes) {
        platform::writeWholeFile(session.paths.pins,
                                 {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    }

    // Runs the division; nullopt answers the input box with Cancel.
    void divide(std::optional<std::string> typed) {
        dialogs.inputs.push_back(std::move(typed));
        commands::divide(session);
    }
    // Runs the prompted view; nullopt answers the input box with Cancel.
    void view(std::optional<std::string> typed) {
        dialogs.inputs.push_back(std::move(typed));
        commands::promptedView(session);
    }

    // Whether the class grid lists what a fresh view of its class would: the class's
    // members as the division table holds them, in the view's order. The grid is listed
    // afresh to compare.
    bool classGridIsFresh() {
        const std::vector<Row> shown = rowsOf(classGrid);
        commands::view(session);
        return shown == rowsOf(classGrid);
    }

    // Every record of a table, each field as text, read straight from the file.
    static std::vector<Row> records(const std::filesystem::path& path) {
        std::vector<Row> rows;
        auto table = tables::Table::open(path);
        if (!table) return rows;
        for (table->goFirst(); !table->pastLast(); table->goNext()) {
            Row row;
            for (int f = 1; f <= table->fieldCount(); ++f) row.push_back(table->readText(f));
            rows.push_back(std::move(row));
        }
        return rows;
    }
    std::vector<Row> tableRows() const { return records(session.paths.division()); }
    std::vector<int32_t> tableClasses() const {
        std::vector<int32_t> classes;
        for (const Row& row : tableRows()) classes.push_back(std::stoi(row[7]));
        return classes;
    }

    static std::vector<Row> rowsOf(const Grid& grid) {
        std::vector<Row> rows;
        for (int32_t r = 0; r < grid.rowCount(); ++r) {
            Row row;
            for (int32_t c = 0; c < grid.columnCount(); ++c) row.push_back(grid.cellText(r, c));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    Session session;
};

}  // namespace qv::testing
