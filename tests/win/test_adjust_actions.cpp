// The hand adjustments in the native window: the context menu's entries, the keyboard
// shortcuts and the menu ids reach the commands with the selected rows; the table, both
// grids and the statistics box then show what a fresh tally of the table gives; undo and redo
// go back and forth exactly; copy puts the rows on the clipboard.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose declarations it builds on.
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "division/pins.h"
#include "forms/control_table.h"
#include "main_window_fixture.h"
#include "platform/files.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_session.h"
#include "tables/store.h"
#include "text/texts.h"
#include "win/adjust_actions.h"
#include "win/balance_dialog.h"
#include "win/main_window.h"
#include "win/pins_dialog.h"
#include "win/wide_text.h"
#include "win/win_dialogs.h"
#include "win_support.h"

namespace {

using qv::win::AdjustActions;
using qv::win::BalanceDialog;
using qv::win::MainWindow;
using qv::win::PinsDialog;
using qv::win::wide;
using namespace qv::testing;
using Rows = std::vector<std::vector<std::string>>;

class AdjustActionsTest : public MainWindowFixture {
  protected:
    // Eight students, four of each sex, divided into three classes: 1 2 3 1 2 3 1 2.
    void SetUp() override {
        MainWindowFixture::SetUp();
        qv::MemoryGrid& working = window_->workingGrid().grid();
        const char* scores[] = {"90", "85", "80", "75", "95", "70", "65", "60"};
        for (int i = 0; i < 8; ++i) {
            working.insertRow(i);
            const std::string cells[] = {std::to_string(1001 + i),
                                         "S" + std::to_string(i),
                                         i < 4 ? kMale : kFemale,
                                         scores[i],
                                         scores[i],
                                         scores[i],
                                         std::to_string(3 * std::stoi(scores[i]))};
            for (int c = 0; c < 7; ++c) working.setCellText(i, c, cells[c]);
        }
        dialogs_.inputs.push_back("3");
        qv::commands::divide(window_->session());
        ASSERT_EQ(classes(), (std::vector<int32_t>{1, 2, 3, 1, 2, 3, 1, 2}));
        dialogs_.shown.clear();
    }
    Rows tableRows() const { return TestSession::records(window_->session().paths.division()); }
    std::vector<int32_t> classes() const {
        std::vector<int32_t> out;
        for (const auto& row : tableRows()) out.push_back(std::stoi(row[7]));
        return out;
    }
    std::string tableBytes() const {
        std::vector<uint8_t> bytes;
        if (!qv::platform::readWholeFile(window_->session().paths.division(), bytes)) return {};
        return {bytes.begin(), bytes.end()};
    }
    HWND divisionList() const { return window_->control("超级列表框2"); }
    HWND classList() const { return window_->control("超级列表框3"); }

    // What a fresh listing of the division table shows: the division grid in table order,
    // every class-grid row as its record now reads, the statistics box's tally; and the lists
    // on screen show their grids' cells.
    void expectShowsTable() {
        const Rows rows = tableRows();
        EXPECT_EQ(TestSession::rowsOf(window_->divisionGrid().grid()), rows);
        for (const auto& shown : TestSession::rowsOf(window_->classGrid().grid())) {
            bool found = false;
            for (const auto& row : rows)
                if (row[0] == shown[0]) {
                    EXPECT_EQ(shown, row);
                    found = true;
                }
            EXPECT_TRUE(found) << shown[0];
        }
        const std::string statistics = expectedStatistics(rows, window_->session().classCount);
        EXPECT_EQ(window_->session().ui.statistics.text(), statistics);
        EXPECT_EQ(textOf(window_->control("编辑框3")), wide(statistics));
        for (int32_t r = 0; r < window_->divisionGrid().grid().rowCount(); ++r)
            EXPECT_EQ(shownCell(divisionList(), r, 7),
                      wide(window_->divisionGrid().grid().cellText(r, 7)));
    }

    // A key with Ctrl held, as the message loop hands it to the window first.
    bool ctrlKey(HWND to, WORD key) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        const BYTE before = keys[VK_CONTROL];
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        MSG m{to, WM_KEYDOWN, key, 1, 0, {}};
        const bool handled = window_->translateShortcut(m);
        keys[VK_CONTROL] = before;
        SetKeyboardState(keys);
        return handled;
    }

    void select(HWND list, qv::win::GridView& grid, const std::vector<int32_t>& rows) {
        SetFocus(list);
        grid.selectRows(rows);
    }
};

// The entries, their texts with the shortcuts, and which are enabled, per grid.
TEST_F(AdjustActionsTest, TheMenusOfTheTwoGrids) {
    struct Entry {
        UINT id;
        std::wstring text;
        bool enabled;
    };
    auto entriesOf = [](HMENU menu) {
        std::vector<Entry> out;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
            const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
            out.push_back({GetMenuItemID(menu, i), text, !(state & (MF_GRAYED | MF_DISABLED))});
        }
        DestroyMenu(menu);
        return out;
    };
    const auto check = [](const std::vector<Entry>& got, const std::vector<Entry>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, want[i].id) << i;
            EXPECT_EQ(got[i].text, want[i].text) << i;
            EXPECT_EQ(got[i].enabled, want[i].enabled) << i;
        }
    };
    AdjustActions& actions = window_->adjustActions();
    const UINT sep = 0;  // a separator: id 0, never enabled
    check(entriesOf(actions.buildMenu(window_->divisionGrid())),
          {{AdjustActions::kMove, L"调到…班\tCtrl+M", true},
           {AdjustActions::kSwap, L"交换班级\tCtrl+K", true},
           {sep, L"", false},
           {AdjustActions::kUndo, L"撤销\tCtrl+Z", false},  // nothing to undo yet
           {AdjustActions::kRedo, L"重做\tCtrl+Y", false},
           {sep, L"", false},
           {AdjustActions::kCopy, L"复制\tCtrl+C", true},
           {AdjustActions::kExportAll, L"导出全部", true},
           {sep, L"", false},
           {AdjustActions::kPins, L"指定班级…\tCtrl+P", true},
           {AdjustActions::kBalance, L"均衡优化…\tCtrl+B", true}});

    select(divisionList(), window_->divisionGrid(), {0});
    dialogs_.inputs.push_back("2");
    actions.trigger(AdjustActions::kMove);
    const auto classMenu = entriesOf(actions.buildMenu(window_->classGrid()));
    ASSERT_EQ(classMenu.size(), 11u);
    EXPECT_TRUE(classMenu[3].enabled);   // 撤销 once there is a step
    EXPECT_FALSE(classMenu[4].enabled);  // nothing undone
    EXPECT_EQ(classMenu[7].id, static_cast<UINT>(AdjustActions::kExportClass));
    EXPECT_EQ(classMenu[7].text, L"导出本班");

    // A new division over the moved student asks first and goes into the history: 撤销
    // brings the adjusted division back.
    dialogs_.shown.clear();
    dialogs_.inputs.push_back("3");
    qv::commands::divide(window_->session());
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_EQ(dialogs_.messages()[0].kind, "okCancel");
    EXPECT_TRUE(entriesOf(actions.buildMenu(window_->divisionGrid()))[3].enabled);
}

// The 调整 button opens the menu of the hand adjustments below it, each with its key; an
// entry chosen from the keyboard runs on the grid that had the focus. 指定班级 (Ctrl+P) and
// 均衡优化 (Ctrl+B, its button) open their windows.
struct MenuWatch {
    std::vector<std::wstring> entries;
    bool chose = false;
};

LRESULT CALLBACK watchMenu(HWND w, UINT message, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto* watch = reinterpret_cast<MenuWatch*>(data);
    if (message == WM_INITMENUPOPUP) {
        const auto menu = reinterpret_cast<HMENU>(wp);
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
            watch->entries.push_back(GetMenuItemID(menu, i) == 0 ? L"-" : text);
        }
    }
    if (message == WM_ENTERIDLE && wp == MSGF_MENU && !watch->chose) {
        watch->chose = true;  // the first entry, as the keyboard chooses it
        PostMessageW(w, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(w, WM_KEYDOWN, VK_RETURN, 0);
    }
    return DefSubclassProc(w, message, wp, lp);
}

TEST_F(AdjustActionsTest, TheAdjustButtonAndTheKeysOfThePinsAndBalancingWindows) {
    HWND button = window_->control(qv::ui::main_window::adjustButton);
    ASSERT_TRUE(IsWindowVisible(button));
    EXPECT_EQ(textOf(button), L"调整(&T)…");
    select(divisionList(), window_->divisionGrid(), {0});  // class 1
    MenuWatch watch;
    SetWindowSubclass(window_->window(), watchMenu, 1, reinterpret_cast<DWORD_PTR>(&watch));
    dialogs_.inputs.push_back("2");
    click(button);
    RemoveWindowSubclass(window_->window(), watchMenu, 1);
    EXPECT_EQ(watch.entries,
              (std::vector<std::wstring>{L"调到…班\tCtrl+M", L"交换班级\tCtrl+K", L"-",
                                         L"撤销\tCtrl+Z", L"重做\tCtrl+Y", L"-", L"复制\tCtrl+C",
                                         L"-", L"指定班级…\tCtrl+P"}));
    EXPECT_EQ(classes(), (std::vector<int32_t>{2, 2, 3, 1, 2, 3, 1, 2}));

    std::vector<std::wstring> opened;
    qv::win::onDialogShown = [&opened](HWND dialog) {
        opened.push_back(textOf(dialog));
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    ASSERT_TRUE(ctrlKey(divisionList(), 'P'));
    ASSERT_TRUE(ctrlKey(classList(), 'B'));
    click(window_->control(qv::ui::main_window::balanceButton));
    EXPECT_EQ(opened, (std::vector<std::wstring>{wide(qv::texts::adjust::pinsTitle),
                                                 wide(qv::texts::balance::title),
                                                 wide(qv::texts::balance::title)}));
}

TEST_F(AdjustActionsTest, MoveSwapUndoRedoThroughShortcutsAndMenuIds) {
    const std::string dealtBytes = tableBytes();
    const Rows dealtGrid = TestSession::rowsOf(window_->divisionGrid().grid());
    const std::string dealtStatistics = window_->session().ui.statistics.text();
    // The class grid lists class 1 (rows 0, 3, 6 of the table).
    dialogs_.inputs.push_back("1");
    qv::commands::promptedView(window_->session());
    ASSERT_EQ(window_->classGrid().grid().rowCount(), 3);
    dialogs_.shown.clear();

    // Ctrl+M on the division grid moves a boy of class 1 and a girl of class 2 to class 3;
    // the input box proposes the first one's class.
    select(divisionList(), window_->divisionGrid(), {0, 4});
    dialogs_.inputs.push_back("3");
    ASSERT_TRUE(ctrlKey(divisionList(), 'M'));
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].kind, "input");
    EXPECT_EQ(dialogs_.shown[0].text, std::string(qv::texts::adjust::askClass));
    EXPECT_EQ(dialogs_.lastInitial, "1");
    EXPECT_EQ(classes(), (std::vector<int32_t>{3, 2, 3, 1, 3, 3, 1, 2}));
    expectShowsTable();
    // The rows changed in place: same count, the selection kept. The class grid lists class
    // 1 as it is now: 1001 has left it.
    EXPECT_EQ(ListView_GetItemCount(divisionList()), 8);
    EXPECT_EQ(window_->divisionGrid().selectedRows(), (std::vector<int32_t>{0, 4}));
    const auto classOne = [&] {
        std::vector<std::string> ids;
        for (int32_t r = 0; r < window_->classGrid().grid().rowCount(); ++r)
            ids.push_back(window_->classGrid().grid().cellText(r, 0));
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(classOne(), (std::vector<std::string>{"1004", "1007"}));
    EXPECT_EQ(ListView_GetItemCount(classList()), 2);
    const std::string movedBytes = tableBytes();
    const std::string movedStatistics = window_->session().ui.statistics.text();

    // The menu's swap on the division grid: 1001 (now class 3) and 1004 (class 1); 1001 is
    // back in the class grid, 1004 has left it.
    select(divisionList(), window_->divisionGrid(), {0, 3});
    SendMessageW(window_->window(), WM_COMMAND, MAKEWPARAM(AdjustActions::kSwap, 0), 0);
    EXPECT_EQ(classes(), (std::vector<int32_t>{1, 2, 3, 3, 3, 3, 1, 2}));
    expectShowsTable();
    EXPECT_EQ(window_->divisionGrid().selectedRows(), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(classOne(), (std::vector<std::string>{"1001", "1007"}));
    const std::string swappedBytes = tableBytes();
    EXPECT_TRUE(dialogs_.messages().empty());

    // Ctrl+Z twice, back to the dealt division byte for byte; Ctrl+Y twice, forward again.
    ASSERT_TRUE(ctrlKey(classList(), 'Z'));
    EXPECT_EQ(tableBytes(), movedBytes);
    EXPECT_EQ(window_->session().ui.statistics.text(), movedStatistics);
    ASSERT_TRUE(ctrlKey(divisionList(), 'Z'));
    EXPECT_EQ(tableBytes(), dealtBytes);
    EXPECT_EQ(TestSession::rowsOf(window_->divisionGrid().grid()), dealtGrid);
    EXPECT_EQ(window_->session().ui.statistics.text(), dealtStatistics);
    expectShowsTable();
    ASSERT_TRUE(ctrlKey(divisionList(), 'Y'));
    EXPECT_EQ(tableBytes(), movedBytes);
    ASSERT_TRUE(ctrlKey(divisionList(), 'Y'));
    EXPECT_EQ(tableBytes(), swappedBytes);
    expectShowsTable();
    EXPECT_EQ(classOne(), (std::vector<std::string>{"1001", "1007"}));
    EXPECT_EQ(ListView_GetItemCount(classList()), 2);
    EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(AdjustActionsTest, RefusalsChangeNothingAndSaySo) {
    const std::string before = tableBytes();
    const std::string statistics = window_->session().ui.statistics.text();
    struct Case {
        const char* what;
        std::vector<int32_t> rows;
        int action;
        const char* typed;
        std::string_view message;
    };
    const Case cases[] = {
        {"class above the count", {0}, AdjustActions::kMove, "4", qv::texts::view::outOfRange},
        {"class 0", {0}, AdjustActions::kMove, "0", qv::texts::view::outOfRange},
        {"negative class", {1}, AdjustActions::kMove, "-2", qv::texts::view::outOfRange},
        {"nothing selected", {}, AdjustActions::kMove, "2", qv::texts::adjust::selectStudents},
        {"swap of one class", {0, 3}, AdjustActions::kSwap, nullptr, qv::texts::adjust::selectTwo},
        {"swap of three", {0, 1, 2}, AdjustActions::kSwap, nullptr, qv::texts::adjust::selectTwo},
    };
    for (const Case& c : cases) {
        dialogs_.shown.clear();
        dialogs_.inputs.clear();
        if (c.typed) dialogs_.inputs.push_back(c.typed);
        select(divisionList(), window_->divisionGrid(), c.rows);
        window_->adjustActions().trigger(c.action);
        ASSERT_FALSE(dialogs_.messages().empty()) << c.what;
        EXPECT_EQ(dialogs_.messages().back().text, std::string(c.message)) << c.what;
        EXPECT_EQ(tableBytes(), before) << c.what;
        EXPECT_EQ(window_->session().ui.statistics.text(), statistics) << c.what;
        EXPECT_FALSE(window_->session().history.canUndo()) << c.what;
    }
    // Cancel in the input box: nothing asked after it, nothing changed.
    dialogs_.shown.clear();
    select(divisionList(), window_->divisionGrid(), {0});
    window_->adjustActions().trigger(AdjustActions::kMove);
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(tableBytes(), before);
}

TEST_F(AdjustActionsTest, CopyPutsTheSelectedRowsOnTheClipboard) {
    select(divisionList(), window_->divisionGrid(), {1, 5});
    ASSERT_TRUE(ctrlKey(divisionList(), 'C'));
    std::wstring copied;
    ASSERT_TRUE(OpenClipboard(window_->window()));
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            copied = text;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    EXPECT_EQ(copied,
              L"1002\tS1\t男\t85\t85\t85\t255\t2\r\n"
              L"1006\tS5\t女\t70\t70\t70\t210\t3\r\n");
    EXPECT_TRUE(dialogs_.messages().empty());

    // In an edit box Ctrl+C is the box's own (the statistics box copies its selected text).
    EXPECT_FALSE(ctrlKey(window_->control("编辑框3"), 'C'));
}

TEST_F(AdjustActionsTest, TheExportsOfTheMenus) {
    dialogs_.inputs.push_back("2");
    qv::commands::promptedView(window_->session());
    struct Case {
        int action;
        const char* file;
        std::string proposed;  // GBK
    };
    const Case cases[] = {
        {AdjustActions::kExportAll, "all.xls", std::string(qv::texts::exporting::allClassesName)},
        {AdjustActions::kExportClass, "class.xls",
         "2" + std::string(qv::texts::exporting::classSuffix)},
    };
    for (const Case& c : cases) {
        dialogs_.files.push_back(dir_ / c.file);
        SendMessageW(window_->window(), WM_COMMAND, MAKEWPARAM(c.action, 0), 0);
        ASSERT_FALSE(dialogs_.shown.empty());
        EXPECT_EQ(dialogs_.shown.back().kind, "save");
        EXPECT_EQ(dialogs_.shown.back().caption, c.proposed);
        EXPECT_TRUE(std::filesystem::exists(dir_ / c.file)) << c.file;
    }
}

// The pins window opened from the menu: the file's pins with their names, a row added and
// typed in, a class that is no number refused, and a save that changes only the pin keys.
TEST_F(AdjustActionsTest, PinsWindowRoundTripsTheFile) {
    {
        // The roster the names come from: 1001 S0 and 1002 S1.
        qv::tables::TableStore store;
        store.open(window_->session().paths.roster());
        qv::tables::Table& roster = *store.current();
        for (int i = 0; i < 2; ++i) {
            roster.appendBlankRecord();
            roster.writeText(1, std::to_string(1001 + i));
            roster.writeText(2, "S" + std::to_string(i));
        }
        store.close();
    }
    const auto pins = window_->session().paths.pins;
    const std::string file = "; kept\r\n[zd]\r\na=1001\r\na1=2\r\nnote=x\r\n[other]\r\nq=1\r\n";
    ASSERT_TRUE(qv::platform::writeWholeFile(
        pins, {reinterpret_cast<const uint8_t*>(file.data()), file.size()}));

    bool shown = false;
    qv::win::onDialogShown = [&](HWND dialog) {
        PinsDialog* d = PinsDialog::of(dialog);
        ASSERT_NE(d, nullptr);
        shown = true;
        EXPECT_EQ(textOf(dialog), L"指定班级");
        HWND list = d->control("list");
        EXPECT_EQ(columnTitle(list, 0), L"学号");
        EXPECT_EQ(columnTitle(list, 1), L"姓名");
        EXPECT_EQ(columnTitle(list, 2), L"指定班级");
        ASSERT_EQ(ListView_GetItemCount(list), 1);
        EXPECT_EQ(shownCell(list, 0, 0), L"1001");
        EXPECT_EQ(shownCell(list, 0, 1), L"S0");
        EXPECT_EQ(shownCell(list, 0, 2), L"2");
        EXPECT_FALSE(IsWindowEnabled(d->control("number")));  // no row chosen yet
        EXPECT_TRUE(IsWindowEnabled(d->control("save")));

        // The file's full path is shown.
        EXPECT_NE(textOf(d->control("file")).find(std::filesystem::absolute(pins).wstring()),
                  std::wstring::npos);

        // 添加: a new row, chosen, its 学号 box has the focus, ready to type.
        click(d->control("add"));
        ASSERT_EQ(ListView_GetItemCount(list), 2);
        EXPECT_TRUE(IsWindowEnabled(d->control("number")));
        EXPECT_EQ(GetFocus(), d->control("number"));
        SetWindowTextW(d->control("number"), L"999");
        EXPECT_EQ(shownCell(list, 1, 0), L"999");
        EXPECT_EQ(shownCell(list, 1, 1), wide(qv::texts::adjust::pinsNotInRoster));
        SetWindowTextW(d->control("number"), L"1002");
        EXPECT_EQ(shownCell(list, 1, 1), L"S1");

        // Not a class: the message names row 2; the window stays and nothing is written.
        SetWindowTextW(d->control("class"), L"x");
        dialogs_.shown.clear();
        click(d->control("save"));
        ASSERT_EQ(dialogs_.messages().size(), 1u);
        EXPECT_EQ(dialogs_.messages()[0].text,
                  std::string(qv::texts::adjust::pinsBadClass) + "2" +
                      std::string(qv::texts::adjust::pinsBadClassAfter));
        EXPECT_TRUE(IsWindow(dialog));
        SetWindowTextW(d->control("class"), L"3");

        // Choosing row 1 shows it in the boxes; its class changed there.
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(textOf(d->control("number")), L"1001");
        EXPECT_EQ(textOf(d->control("class")), L"2");
        SetWindowTextW(d->control("class"), L"1");
        EXPECT_EQ(shownCell(list, 0, 2), L"1");
        click(d->control("save"));
    };
    SendMessageW(window_->window(), WM_COMMAND, MAKEWPARAM(AdjustActions::kPins, 0), 0);
    ASSERT_TRUE(shown);
    std::vector<uint8_t> raw;
    ASSERT_TRUE(qv::platform::readWholeFile(pins, raw));
    EXPECT_EQ(std::string(raw.begin(), raw.end()),
              "; kept\r\n[zd]\r\na=1001\r\na1=1\r\nb=1002\r\nb1=3\r\nnote=x\r\n[other]\r\nq=1\r\n");
    const qv::division::Pins read(pins);
    ASSERT_NE(read.find("1002"), nullptr);
    EXPECT_EQ(*read.find("1002"), 3);

    // 删除 then 取消: the file stays as saved.
    const std::string saved(raw.begin(), raw.end());
    qv::win::onDialogShown = [&](HWND dialog) {
        PinsDialog* d = PinsDialog::of(dialog);
        ASSERT_NE(d, nullptr);
        HWND list = d->control("list");
        ASSERT_EQ(ListView_GetItemCount(list), 2);
        ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
        click(d->control("remove"));
        EXPECT_EQ(ListView_GetItemCount(list), 1);
        EXPECT_EQ(shownCell(list, 0, 0), L"1002");
        click(d->control("cancel"));
    };
    SendMessageW(window_->window(), WM_COMMAND, MAKEWPARAM(AdjustActions::kPins, 0), 0);
    ASSERT_TRUE(qv::platform::readWholeFile(pins, raw));
    EXPECT_EQ(std::string(raw.begin(), raw.end()), saved);
}

// The balancing window from the menu: a constraints file that cannot be read is named and
// nothing runs; a run changes the division as one step that Ctrl+Z takes back, keeping every
// class's boys and girls, and the grids and statistics follow.
TEST_F(AdjustActionsTest, BalancingWindowRunsOneUndoableStep) {
    auto sexesPerClass = [this] {
        std::map<std::pair<std::string, std::string>, int> count;
        for (const auto& row : tableRows()) ++count[{row[7], row[2]}];
        return count;
    };
    const auto dealtSexes = sexesPerClass();
    const std::string dealt = tableBytes();
    std::wstring result;
    qv::win::onDialogShown = [&](HWND dialog) {
        BalanceDialog* d = BalanceDialog::of(dialog);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(textOf(dialog), L"均衡优化");
        EXPECT_EQ(textOf(d->control("seconds")), L"10");
        EXPECT_FALSE(IsWindowEnabled(d->control("cancel")));

        SetWindowTextW(d->control("constraintsFile"), (dir_ / "none.xls").wstring().c_str());
        dialogs_.shown.clear();
        click(d->control("start"));
        ASSERT_EQ(dialogs_.messages().size(), 1u);
        EXPECT_EQ(dialogs_.messages()[0].text.rfind(
                      std::string(qv::texts::balance::cannotReadConstraints), 0),
                  0u);
        EXPECT_EQ(textOf(d->control("result")), L"");
        EXPECT_EQ(tableBytes(), dealt);

        // The seed shown can be typed; the four scores are offered and checked.
        EXPECT_EQ(textOf(d->control("seed")), L"20240901");
        HWND columns = d->control("columns");
        ASSERT_EQ(ListView_GetItemCount(columns), 8);  // the four scores, then their bands
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(ListView_GetCheckState(columns, i) != 0, i < 4) << i;
            if (i != 2) ListView_SetCheckState(columns, i, FALSE);  // 指标分数三 alone
        }
        ListView_SetCheckState(columns, 6, TRUE);  // and its bands
        EXPECT_NE(d->control("sameSound"), nullptr);
        SetWindowTextW(d->control("seed"), L"5");
        SetWindowTextW(d->control("constraintsFile"), L"  ");
        SetWindowTextW(d->control("seconds"), L"0");  // held within 1..600
        EXPECT_EQ(textOf(d->control("bands")), L"10");
        SetWindowTextW(d->control("bands"), L"1");  // held within 2..100
        dialogs_.shown.clear();
        click(d->control("start"));
        EXPECT_TRUE(dialogs_.messages().empty());
        EXPECT_EQ(textOf(d->control("seconds")), L"1");
        EXPECT_EQ(textOf(d->control("bands")), L"2");
        result = textOf(d->control("result"));
        EXPECT_TRUE(IsWindowEnabled(d->control("start")));
        EXPECT_TRUE(IsWindowEnabled(d->control("close")));
        EXPECT_FALSE(IsWindowEnabled(d->control("cancel")));
        click(d->control("close"));
    };
    SendMessageW(window_->window(), WM_COMMAND, MAKEWPARAM(AdjustActions::kBalance, 0), 0);
    EXPECT_EQ(result.rfind(wide(qv::texts::balance::spreadsHeading), 0), 0u) << result.size();
    EXPECT_NE(result.find(L"\r\n种子：5  名册指纹："), std::wstring::npos);
    EXPECT_NE(result.find(L"\r\n指标分数三："), std::wstring::npos);
    EXPECT_EQ(result.find(L"指标分数一："), std::wstring::npos);
    EXPECT_NE(result.find(L"\r\n指标分数三分数段（各班同一值人数的最大差）："), std::wstring::npos);
    EXPECT_EQ(sexesPerClass(), dealtSexes);
    expectShowsTable();
    if (tableBytes() != dealt) {
        ASSERT_TRUE(window_->session().history.canUndo());
        ASSERT_TRUE(ctrlKey(divisionList(), 'Z'));
        EXPECT_EQ(tableBytes(), dealt);
        expectShowsTable();
    } else {
        EXPECT_FALSE(window_->session().history.canUndo());  // nothing to exchange
    }
}

}  // namespace
