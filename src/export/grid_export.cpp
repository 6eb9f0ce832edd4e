#include "export/grid_export.h"

#include "platform/files.h"
#include "ui/commands.h"

namespace qv {

namespace {

constexpr std::string_view kFilter = "EXCEL\xCE\xC4\xBC\xFE|*.XLS";  // EXCEL文件|*.XLS
constexpr std::string_view kDefaultExtension = ".xls";
// 正在导出，请稍后.......
constexpr std::string_view kExporting = "\xD5\xFD\xD4\xDA\xB5\xBC\xB3\xF6\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF3.......";
constexpr std::string_view kExported = "\xB5\xBC\xB3\xF6\xCD\xEA\xB1\xCF\xA3\xA1";  // 导出完毕！
constexpr std::string_view kFailed = "\xB5\xBC\xB3\xF6\xCA\xA7\xB0\xDC\xA3\xBA";    // 导出失败：
// 无法写入文件，请检查文件夹是否存在、是否可以写入，或文件是否正被其他程序打开。
constexpr std::string_view kCannotWrite =
    "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xCE\xC4\xBC\xFE\xA3\xAC\xC7\xEB\xBC\xEC\xB2\xE9\xCE\xC4\xBC"
    "\xFE\xBC\xD0\xCA\xC7\xB7\xF1\xB4\xE6\xD4\xDA\xA1\xA2\xCA\xC7\xB7\xF1\xBF\xC9\xD2\xD4\xD0\xB4"
    "\xC8\xEB\xA3\xAC\xBB\xF2\xCE\xC4\xBC\xFE\xCA\xC7\xB7\xF1\xD5\xFD\xB1\xBB\xC6\xE4\xCB\xFB\xB3"
    "\xCC\xD0\xF2\xB4\xF2\xBF\xAA\xA1\xA3";
constexpr std::string_view kAllClasses = "\xC8\xAB\xB2\xBF\xB0\xE0\xBC\xB6";  // 全部班级
constexpr std::string_view kClassSuffix = "\xB0\xE0";                          // 班

}  // namespace

xls::WriteResult gridWorkbook(const Grid& grid) {
    std::vector<xls::OutSheet> sheets(1);
    xls::OutSheet& sheet = sheets[0];
    sheet.name = "Sheet1";
    const int32_t rows = grid.rowCount();
    const int32_t cols = grid.columnCount();
    if (rows > 0) {
        sheet.rows.reserve(static_cast<std::size_t>(rows) + 1);
        auto& titles = sheet.rows.emplace_back();
        for (int32_t c = 0; c < cols; ++c)
            titles.push_back(xls::OutCell::makeText(grid.columnTitle(c), true));
        for (int32_t r = 0; r < rows; ++r) {
            auto& row = sheet.rows.emplace_back();
            row.reserve(cols);
            for (int32_t c = 0; c < cols; ++c) {
                const std::string& text = grid.cellText(r, c);
                if (text.empty()) {
                    // A text cell holding "" would count as filled (COUNTA, ISBLANK); a
                    // blank cell keeps only the column's text format.
                    xls::OutCell blank;
                    blank.textFormat = true;
                    row.push_back(std::move(blank));
                } else {
                    row.push_back(xls::OutCell::makeText(text, true));
                }
            }
        }
    }
    return xls::writeWorkbook(sheets);
}

namespace commands {

void exportGrid(Session& s, const Grid& grid, std::string_view initialName) {
    const auto file = s.ui.dialogs.saveFile(kFilter, kDefaultExtension, initialName);
    if (!file) return;
    const std::string statusBefore = s.ui.status.text();
    s.ui.status.setText(kExporting);
    const xls::WriteResult book = gridWorkbook(grid);
    std::string_view why;
    if (book.error != xls::WriteError::None) {
        why = xls::describe(book.error);
    } else if (!platform::replaceFileAtomically(*file, book.bytes)) {
        // The file the user had under that name is left as it was.
        why = kCannotWrite;
    }
    if (!why.empty()) {
        s.ui.dialogs.message(std::string(kFailed) + std::string(why));
        s.ui.status.setText(statusBefore);
        return;
    }
    s.ui.status.setText(kExported);
}

void exportDivisionGrid(Session& s) { exportGrid(s, s.ui.divisionGrid, kAllClasses); }

void exportClassGrid(Session& s) {
    exportGrid(s, s.ui.classGrid, s.ui.viewClassBox.text() + std::string(kClassSuffix));
}

}  // namespace commands
}  // namespace qv
