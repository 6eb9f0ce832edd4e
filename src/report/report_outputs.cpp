/*
 * Loads the last division for the report commands and writes finished outputs to a file the user
 * picks. lastBalance() and lastClassLists() both go through lastDivision(), which has already told
 * the user why when it returns nothing, so callers need no message of their own. saveOutput()
 * handles the dialog, the making of the bytes, the write and the failure message for any format;
 * saveBalanceWorkbook() supplies it with the bytes of balanceWorkbook().
 */
#include "report/report_outputs.h"

#include "platform/files.h"

namespace qv::report {

namespace {

// 还没有分班，请先点击“立即开始分班”。
constexpr std::string_view kNotDivided =
    "\xBB\xB9\xC3\xBB\xD3\xD0\xB7\xD6\xB0\xE0\xA3\xAC\xC7\xEB\xCF\xC8\xB5\xE3\xBB\xF7\xA1\xB0"
    "\xC1\xA2\xBC\xB4\xBF\xAA\xCA\xBC\xB7\xD6\xB0\xE0\xA1\xB1\xA1\xA3";
// 分班结果无法读取，请重新分班。
constexpr std::string_view kUnreadable =
    "\xB7\xD6\xB0\xE0\xBD\xE1\xB9\xFB\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xAC\xC7\xEB\xD6\xD8"
    "\xD0\xC2\xB7\xD6\xB0\xE0\xA1\xA3";
constexpr std::string_view kSaveFailed = "\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC\xA3\xBA";  // 保存失败：
// 无法写入文件，请检查文件夹是否存在、是否可以写入，或文件是否正被其他程序打开。
constexpr std::string_view kCannotWrite =
    "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xCE\xC4\xBC\xFE\xA3\xAC\xC7\xEB\xBC\xEC\xB2\xE9\xCE\xC4\xBC"
    "\xFE\xBC\xD0\xCA\xC7\xB7\xF1\xB4\xE6\xD4\xDA\xA1\xA2\xCA\xC7\xB7\xF1\xBF\xC9\xD2\xD4\xD0\xB4"
    "\xC8\xEB\xA3\xAC\xBB\xF2\xCE\xC4\xBC\xFE\xCA\xC7\xB7\xF1\xD5\xFD\xB1\xBB\xC6\xE4\xCB\xFB\xB3"
    "\xCC\xD0\xF2\xB4\xF2\xBF\xAA\xA1\xA3";

}  // namespace

const std::string_view kExcelFilter = "EXCEL\xCE\xC4\xBC\xFE|*.XLS";
const std::string_view kPdfFilter = "PDF\xCE\xC4\xBC\xFE|*.PDF";
const std::string_view kBalanceName = "\xBE\xF9\xBA\xE2\xB1\xA8\xB8\xE6";
const std::string_view kClassListsName = "\xB0\xE0\xBC\xB6\xC3\xFB\xB5\xA5";

std::optional<MemoryGrid> lastDivision(Session& session) {
    // The class count is checked before the file is touched, so a session without a division gets
    // the request to divide first and not the message about an unreadable result.
    if (session.classCount < 1) {
        session.ui.dialogs.message(kNotDivided);
        return std::nullopt;
    }
    auto records = loadDivision(session.paths.division());
    if (!records) session.ui.dialogs.message(kUnreadable);
    return records;
}

std::optional<BalanceReport> lastBalance(Session& session) {
    const auto records = lastDivision(session);
    if (!records) return std::nullopt;
    return computeBalance(*records, session.classCount);
}

std::optional<std::vector<ClassList>> lastClassLists(Session& session) {
    const auto records = lastDivision(session);
    if (!records) return std::nullopt;
    return classLists(*records, session.classCount);
}

xls::WriteResult balanceWorkbook(const BalanceReport& report) {
    std::vector<xls::OutSheet> sheets(1);
    sheets[0].name = std::string(kBalanceName);
    for (const SheetRow& row : balanceSheet(report)) {
        auto& out = sheets[0].rows.emplace_back();
        for (const SheetCell& cell : row) {
            switch (cell.kind) {
                case SheetCell::Kind::Empty:
                    // An empty cell still takes its place in the row; skipping it would move the
                    // cells after it one column to the left.
                    out.emplace_back();
                    break;
                case SheetCell::Kind::Text:
                    out.push_back(xls::OutCell::makeText(cell.text));
                    break;
                case SheetCell::Kind::Whole:
                    out.push_back(xls::OutCell::makeNumber(cell.value));
                    break;
                case SheetCell::Kind::Decimal:
                    out.push_back(xls::OutCell::makeNumber(cell.value, true));
                    break;
            }
        }
    }
    return xls::writeWorkbook(sheets);
}

// Returns the path only after a successful write. An empty result means either that the user
// cancelled, which shows no message, or that the output failed, which has been reported here.
std::optional<std::filesystem::path> saveOutput(Dialogs& dialogs, std::string_view filter,
                                                std::string_view extension,
                                                std::string_view initialName,
                                                const MakeBytes& make) {
    const auto file = dialogs.saveFile(filter, extension, initialName);
    if (!file) return std::nullopt;
    dialogs.waitCursor();
    std::string why;
    // The bytes are made only after a file was chosen, so cancelling costs no work. `make` reports
    // failure by filling `why`.
    const std::vector<uint8_t> bytes = make(why);
    // No bytes and no reason also counts as a failure, so an empty output does not replace an
    // existing file.
    if (why.empty() && bytes.empty()) why = kCannotWrite;
    // `why` is tested first, so bytes from a failed `make` are not written and the chosen file
    // stays as it was.
    if (why.empty() && !platform::replaceFileAtomically(*file, bytes)) why = kCannotWrite;
    if (!why.empty()) {
        dialogs.message(std::string(kSaveFailed) + why);
        return std::nullopt;
    }
    return file;
}

std::optional<std::filesystem::path> saveBalanceWorkbook(Dialogs& dialogs,
                                                         const BalanceReport& report) {
    return saveOutput(dialogs, kExcelFilter, ".xls", kBalanceName, [&](std::string& why) {
        xls::WriteResult book = balanceWorkbook(report);
        if (book.error != xls::WriteError::None) why = xls::describe(book.error);
        // A member of a local is not moved implicitly on return, so without std::move the whole
        // workbook would be copied.
        return std::move(book.bytes);
    });
}

}  // namespace qv::report
