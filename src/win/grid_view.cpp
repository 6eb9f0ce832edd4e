/*
 * Shows a MemoryGrid in a virtual list view. The list itself keeps only a row count and the
 * selection; each text it draws is asked for with LVN_GETDISPINFOW, which the parent must pass to
 * notify, and is read from grid_ at that moment. Changes travel the other way: grid_ calls the
 * observer methods, which set the new count or have rows redrawn, and the redraw asks for the
 * texts again.
 */
#include "win/grid_view.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "win/wide_text.h"

namespace qv::win {

namespace {

std::vector<std::string> titlesOf(const std::vector<GridColumn>& columns) {
    std::vector<std::string> titles;
    for (const auto& c : columns) titles.push_back(c.title);
    return titles;
}

}  // namespace

GridView::GridView(HWND parent, int id, const std::vector<GridColumn>& columns, double scale)
    : grid_(titlesOf(columns)) {
    // LVS_OWNERDATA makes the list virtual. It starts with no size and without WS_VISIBLE, so it
    // appears only once it has been placed and shown from outside.
    list_ = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
        WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0,
        0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        GetModuleHandleW(nullptr), nullptr);
    ListView_SetExtendedListViewStyle(
        list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A named copy, because pszText wants a writable buffer that lives until the message
        // returns.
        std::wstring title = wide(columns[i].title);
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        c.fmt = LVCFMT_LEFT;
        // A width of 75 at scale 1.5 is 112.5, rounded to 113.
        c.cx = static_cast<int>(std::lround(columns[i].width * scale));
        c.pszText = title.data();
        c.iSubItem = static_cast<int>(i);
        SendMessageW(list_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&c));
    }
    // Last, so that no observer call can come before list_ exists.
    grid_.setObserver(this);
}

GridView::~GridView() {
    grid_.setObserver(nullptr);
}

bool GridView::notify(const NMHDR& header, LRESULT& result) {
    // Another window's notification is left alone, with `result` untouched, so the parent can go
    // on to its other handlers.
    if (header.hwndFrom != list_) return false;
    switch (header.code) {
        case LVN_GETDISPINFOW: {
            // The header comes in as const, but the list expects its text written into this very
            // structure.
            auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
            LVITEMW& item = info.item;
            if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
                cell_ = wide(grid_.cellText(item.iItem, item.iSubItem));
                // cchTextMax counts the terminator: with room for 260, at most 259 characters are
                // copied and the rest is cut.
                const std::size_t n = std::min<std::size_t>(
                    cell_.size(), static_cast<std::size_t>(item.cchTextMax - 1));
                std::copy_n(cell_.c_str(), n, item.pszText);
                item.pszText[n] = L'\0';
            }
            result = 0;
            return true;
        }
        case LVN_COLUMNCLICK: {
            const auto& info = reinterpret_cast<const NMLISTVIEW&>(header);
            if (onHeaderClicked) onHeaderClicked(info.iSubItem);
            result = 0;
            return true;
        }
        default:
            return false;
    }
}

int32_t GridView::selectedRow() const {
    return static_cast<int32_t>(ListView_GetNextItem(list_, -1, LVNI_SELECTED));
}

void GridView::selectRow(int32_t row) {
    // Index -1 means every row. Clearing first makes a row out of range, such as -1, a plain
    // "select nothing".
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row >= 0 && row < grid_.rowCount()) {
        ListView_SetItemState(list_, row, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    }
}

std::vector<int32_t> GridView::selectedRows() const {
    std::vector<int32_t> rows;
    // The search starts after the given index, so -1 includes row 0 and each hit leads to the next
    // one down.
    for (int i = ListView_GetNextItem(list_, -1, LVNI_SELECTED); i >= 0;
         i = ListView_GetNextItem(list_, i, LVNI_SELECTED))
        rows.push_back(i);
    return rows;
}

void GridView::selectRows(const std::vector<int32_t>& rows) {
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (int32_t row : rows)
        if (row >= 0 && row < grid_.rowCount())
            ListView_SetItemState(list_, row, LVIS_SELECTED, LVIS_SELECTED);
    // Only one row can have the focus: the first in the caller's order, which need not be the
    // topmost.
    if (!rows.empty() && rows.front() >= 0 && rows.front() < grid_.rowCount())
        ListView_SetItemState(list_, rows.front(), LVIS_FOCUSED, LVIS_FOCUSED);
}

void GridView::gridReset() {
    // New contents: what was selected is gone, as in a fresh list.
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // Keeps the scroll position. The count alone may be the same as before, so the whole list is
    // also invalidated to fetch the new texts.
    ListView_SetItemCountEx(list_, grid_.rowCount(), LVSICF_NOSCROLL);
    InvalidateRect(list_, nullptr, FALSE);
}

void GridView::rowsChanged(int32_t first, int32_t last) {
    // The rows stay where they are (a sort): the selection stays with its row position.
    ListView_RedrawItems(list_, first, last);
}

void GridView::rowInserted(int32_t) {
    // The count is read back from grid_, so the row must already be in it. The flags spare a
    // scroll and a full repaint for each row added.
    ListView_SetItemCountEx(list_, grid_.rowCount(), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
}

void GridView::cellChanged(int32_t row, int32_t) {
    // Redraws the whole row, since the list has no message for a single cell.
    ListView_RedrawItems(list_, row, row);
}

}  // namespace qv::win
