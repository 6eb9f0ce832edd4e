// A whole command session without a window: grids and text controls in memory, scripted
// dialogs, and fresh table files in a temporary folder.
#pragma once

#include <string>
#include <vector>

#include "grid/grid.h"
#include "platform/files.h"
#include "startup/provision.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "tables/schema.h"
#include "tables/store.h"
#include "ui/session.h"

namespace qv::testing {

inline std::vector<std::string> recordTitles(int n) {
    const auto& names = tables::recordFieldNames();
    return std::vector<std::string>(names.begin(), names.begin() + n);
}

struct TestSession {
    TempDir dir;
    MemoryGrid working{recordTitles(7)};
    MemoryGrid division{recordTitles(8)};
    MemoryGrid classes{recordTitles(8)};
    MemoryText statistics, status, classCountBox{"2"}, viewClassBox, viewClassLabel;
    ScriptedDialogs dialogs;
    Session session{MainControls{working, division, classes, statistics, status, classCountBox,
                                 viewClassBox, viewClassLabel, dialogs},
                    DataPaths{dir.path(), dir.path() / "h.ini"}};

    TestSession() {
        startup::provision(dir.path());
        viewClassBox.onChanged = [this] { updateClassViewLabel(viewClassBox, viewClassLabel); };
    }

    // Replaces the roster table's records; each row gives fields 1.. in order.
    void setRoster(const std::vector<std::vector<std::string>>& rows) {
        tables::TableStore store;
        store.open(session.paths.roster());
        tables::Table& t = *store.current();
        t.removeAllRecords();
        for (const auto& row : rows) {
            t.appendBlankRecord();
            for (std::size_t f = 0; f < row.size(); ++f) t.writeText(static_cast<int>(f) + 1, row[f]);
        }
        store.close();
    }

    // Every record of a table, each field as text.
    std::vector<std::vector<std::string>> records(const std::filesystem::path& path) {
        tables::TableStore store;
        std::vector<std::vector<std::string>> out;
        if (!store.open(path)) return out;
        tables::Table& t = *store.current();
        for (t.goFirst(); !t.pastLast(); t.goNext()) {
            std::vector<std::string> row;
            for (int f = 1; f <= t.fieldCount(); ++f) row.push_back(t.readText(f));
            out.push_back(row);
        }
        store.close();
        return out;
    }

    static std::vector<std::vector<std::string>> rows(const Grid& g) {
        std::vector<std::vector<std::string>> out;
        for (int32_t r = 0; r < g.rowCount(); ++r) {
            std::vector<std::string> row;
            for (int32_t c = 0; c < g.columnCount(); ++c) row.push_back(g.cellText(r, c));
            out.push_back(row);
        }
        return out;
    }
};

}  // namespace qv::testing
