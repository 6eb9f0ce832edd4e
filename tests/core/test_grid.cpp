#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/grid.h"

using namespace qv;
using Strings = std::vector<std::string>;

namespace {

Strings cellsOf(const Grid& g) {
    Strings out;
    for (int32_t r = 0; r < g.rowCount(); ++r)
        for (int32_t c = 0; c < g.columnCount(); ++c) out.push_back(g.cellText(r, c));
    return out;
}

struct Heard : GridObserver {
    Strings notices;
    void gridReset() override { notices.push_back("reset"); }
    void rowInserted(int32_t r) override { notices.push_back("insert " + std::to_string(r)); }
    void cellChanged(int32_t, int32_t) override { notices.push_back("cell"); }
    void rowsChanged(int32_t, int32_t) override { notices.push_back("rows"); }
};

}  // namespace

// Appending rows in one piece gives the grid that inserting each row and setting its cells
// gives, whatever the grid held before and however the cells end.
TEST(Grid, AppendedRowsAreTheRowsInsertedOneByOne) {
    struct Case {
        const char* what;
        Strings before;  // two columns
        Strings cells;
    };
    const Case cases[] = {
        {"two rows into an empty grid", {}, {"a", "1", "b", "2"}},
        {"one row below two", {"x", "9", "y", "8"}, {"a", "1"}},
        {"a last row left short", {"x", "9"}, {"a", "1", "b"}},
        {"no cells at all", {"x", "9"}, {}},
        {"long texts", {}, {std::string(40, 'k'), "", "", std::string(300, 'z')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryGrid whole({"t1", "t2"}), oneByOne({"t1", "t2"});
        for (MemoryGrid* g : {&whole, &oneByOne}) {
            for (std::size_t k = 0; k < c.before.size(); k += 2) {
                const int32_t row = g->rowCount();
                g->insertRow(row);
                g->setCellText(row, 0, c.before[k]);
                g->setCellText(row, 1, c.before[k + 1]);
            }
        }
        whole.appendRows(c.cells);
        oneByOne.Grid::appendRows(c.cells);
        EXPECT_EQ(whole.rowCount(), oneByOne.rowCount());
        EXPECT_EQ(cellsOf(whole), cellsOf(oneByOne));
        EXPECT_EQ(whole.rowCount(), static_cast<int32_t>(c.before.size() + c.cells.size() + 1) / 2);
    }
}

// A view hears of appended rows once: as a reset, or within a bulk change as its one reset.
TEST(Grid, AViewHearsOfAppendedRowsAsOneReset) {
    MemoryGrid g({"t1", "t2"});
    Heard heard;
    g.setObserver(&heard);
    g.appendRows({"a", "1", "b", "2"});
    {
        GridUpdate batch(g);
        g.appendRows({"c", "3"});
        g.setCellText(0, 0, "z");
    }
    g.appendRows({});
    g.setObserver(nullptr);
    EXPECT_EQ(heard.notices, (Strings{"reset", "reset"}));
    EXPECT_EQ(cellsOf(g), (Strings{"z", "1", "b", "2", "c", "3"}));
}
