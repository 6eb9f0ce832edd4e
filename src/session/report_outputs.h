// The balance report and the class lists of the session's last division, and saving them
// through the save dialog. The front ends call these; the PDF pages themselves are drawn by
// the front end that has a PDF writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/grid.h"
#include "report/balance.h"
#include "report/class_lists.h"
#include "session/session.h"
#include "xls/biff_writer.h"

namespace qv::report {

// The last division of this run as the division table holds it, in table order (what the
// class view lists). Before the first division, or when the table does not open, a message
// says so and there is nothing.
std::optional<MemoryGrid> lastDivision(Session& session);

// Adds to `report` how the last balancing made the division (`records`, the division's
// records in table order), when it did: the record it left in the data folder describes
// exactly these classes.
void noteBalancing(BalanceReport& report, const Grid& records,
                   const std::filesystem::path& dataFolder);

// The figures and the class lists of the last division; nothing as above.
std::optional<BalanceReport> lastBalance(Session& session);
std::optional<std::vector<ClassList>> lastClassLists(Session& session);

// The report as one sheet named 均衡报告: texts as text, counts and scores as numbers, means
// and deviations as numbers shown with two decimals.
xls::WriteResult balanceWorkbook(const BalanceReport& report);

// Filters and names the save dialogs use (GBK).
extern const std::string_view kExcelFilter;     // EXCEL文件|*.XLS
extern const std::string_view kPdfFilter;       // PDF文件|*.PDF
extern const std::string_view kBalanceName;     // 均衡报告
extern const std::string_view kClassListsName;  // 班级名单

// The bytes of an output, or an empty vector and a reason (GBK) for the user.
using MakeBytes = std::function<std::vector<uint8_t>(std::string& why)>;

// Asks for a file name (filter "description|pattern", default extension, proposed name) and
// writes what `make` gives in one atomic replace. A file the session may not write over
// (Session::outputRefusal) and a failure are shown as "保存失败：" and the reason, and leave a
// file already there as it was. The file written, or nothing (cancelled or failed).
std::optional<std::filesystem::path> saveOutput(Session& session, std::string_view filter,
                                                std::string_view extension,
                                                std::string_view initialName,
                                                const MakeBytes& make);

// The balance workbook of `report` through the save dialog, proposing 均衡报告.xls.
std::optional<std::filesystem::path> saveBalanceWorkbook(Session& session,
                                                         const BalanceReport& report);

}  // namespace qv::report
