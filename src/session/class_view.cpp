// The class view: lists one class of the last division in the class grid, highest
// 指标分数三 first.
#include <string_view>

#include "grid/column_sort.h"
#include "session/commands.h"
#include "session/table_access.h"
#include "tables/table.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv::commands {

namespace {

constexpr int kFieldCount = 8;
constexpr int kFirstNumberField = 4;  // 指标分数一 .. 班级 are integers
constexpr int kClassField = 8;        // 班级
constexpr int32_t kScore3Column = 5;  // 指标分数三

}  // namespace

void promptedView(Session& session) {
    MainControls& ui = session.ui;
    int32_t n = 0;
    askInteger(ui.dialogs, texts::view::askClass, texts::view::askClass, "2", n);
    viewClass(session, n);
}

void viewClass(Session& session, int32_t n) {
    MainControls& ui = session.ui;
    ui.viewClassBox.setText(text::fromInteger(n));
    if (n >= 1 && n <= session.classCount) {
        view(session);
        return;
    }
    session.refuse(texts::view::outOfRange);
    ui.viewClassBox.setText({});
    ui.classGrid.deleteAllRows();
}

void view(Session& session) {
    tables::TableStore& store = session.store;
    if (!openCurrentTable(session, session.paths.division())) {
        // Nothing can be listed from a table that does not open (the user has been told why).
        session.ui.classGrid.deleteAllRows();
        return;
    }
    listClass(session, *store.current());
    store.close();
}

void listClass(Session& session, tables::Table& table) {
    Grid& grid = session.ui.classGrid;
    const double wanted = text::toNumber(session.ui.viewClassBox.text());
    {
        GridUpdate batch(grid);
        grid.deleteAllRows();
        for (table.goFirst(); !table.pastLast(); table.goNext()) {
            if (!text::numbersEqual(table.readInt(kClassField), wanted)) continue;
            const int32_t row = grid.rowCount();
            grid.insertRow(row);
            for (int f = 1; f <= kFieldCount; ++f)
                grid.setCellText(row, f - 1,
                                 f < kFirstNumberField ? table.readText(f)
                                                       : text::fromInteger(table.readInt(f)));
        }
    }
    if (grid.rowCount() > 0) {
        SortOptions highestFirst;
        highestFirst.ascending = false;
        highestFirst.keyType = kKeyNumber3;
        sortColumn(grid, kScore3Column, highestFirst);
    }
}

}  // namespace qv::commands
