/*
 * Builds the reports on the last division and saves output to a file the user picks. Both reports
 * start from lastDivision, which loads the stored records afresh and hands back nothing, after
 * telling the session, when there is no division or it cannot be read. The balance report also
 * gets a note on the balancing run if one is on record for this very division. saveOutput knows no
 * format: its caller passes a function that makes the bytes.
 */
#include "session/report_outputs.h"

#include "balance/balance_record.h"
#include "platform/files.h"
#include "session/file_choice.h"
#include "session/table_access.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv::report {

namespace {

namespace t = texts::report;

}  // namespace

const std::string_view kExcelFilter = texts::exporting::filter;
const std::string_view kPdfFilter = t::pdfFilter;
const std::string_view kBalanceName = t::balanceName;
const std::string_view kClassListsName = t::classListsName;

std::optional<MemoryGrid> lastDivision(Session& session) {
    if (session.classCount < 1) {
        session.refuse(t::notDivided);
        return std::nullopt;
    }
    auto records = loadDivision(session.paths.division());
    if (!records) session.fail(t::unreadable);
    return records;
}

void noteBalancing(BalanceReport& report, const Grid& records,
                   const std::filesystem::path& dataFolder) {
    const auto record = balance::readRecord(balance::recordPath(dataFolder));
    if (!record) return;
    std::vector<std::string> ids;
    std::vector<int32_t> classes;
    for (int32_t r = 0; r < records.rowCount(); ++r) {
        ids.push_back(records.cellText(r, 0));
        classes.push_back(static_cast<int32_t>(text::toNumber(records.cellText(r, kClassColumn))));
    }
    // The check value is worked out again from the numbers and classes in row order. If it differs
    // from the recorded one, the record describes another division, and the report goes without a
    // note.
    if (balance::divisionCheck(ids, classes) != record->division) return;
    BalanceNote note;
    note.seed = record->seed;
    note.fingerprint = record->fingerprint;
    note.timeCut = record->timeCut;
    for (const auto& c : record->columns)
        note.columns.push_back({c.title, c.numeric, c.before, c.after});
    report.balancing = std::move(note);
}

std::optional<BalanceReport> lastBalance(Session& session) {
    const auto records = lastDivision(session);
    if (!records) return std::nullopt;
    BalanceReport report = computeBalance(*records, session.classCount);
    noteBalancing(report, *records, session.paths.dir);
    return report;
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
        // A row is added even when it has no cells, and an empty cell still takes its place, so
        // later rows and columns keep their positions.
        auto& out = sheets[0].rows.emplace_back();
        for (const SheetCell& cell : row) {
            switch (cell.kind) {
                case SheetCell::Kind::Empty:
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

// One string, why, carries the outcome: each step runs only while it is empty, and the first
// reason found is the one reported. Nothing is returned both on cancel and on failure, but only a
// failure gives a message.
std::optional<std::filesystem::path> saveOutput(Session& session, std::string_view filter,
                                                std::string_view extension,
                                                std::string_view initialName,
                                                const MakeBytes& make) {
    Dialogs& dialogs = session.ui.dialogs;
    const auto file = chooseFileToSave(session, FileKind::Output, filter, extension, initialName);
    if (!file) return std::nullopt;
    dialogs.waitCursor();
    // Asked before make runs, so a refused file costs no work on its contents.
    std::string why = session.outputRefusal(*file);
    std::vector<uint8_t> bytes;
    if (why.empty()) bytes = make(why);
    // No bytes and no reason still counts as a failure; otherwise an empty file would replace the
    // chosen one.
    if (why.empty() && bytes.empty()) why = texts::exporting::cannotWrite;
    platform::WriteError error = platform::WriteError::None;
    // The temporary file is noted in the data folder, so a kill mid-write leaves nothing
    // behind after the next start; the reason is the one every other write gives.
    if (why.empty() && !platform::replaceFileAtomically(*file, bytes, &error, session.paths.dir))
        why = error == platform::WriteError::Other ? std::string(texts::exporting::cannotWrite)
                                                   : writeErrorText(error);
    if (!why.empty()) {
        session.fail(std::string(t::saveFailed) + why);
        return std::nullopt;
    }
    return file;
}

std::optional<std::filesystem::path> saveBalanceWorkbook(Session& session,
                                                         const BalanceReport& report) {
    // The lambda may hold report by reference because saveOutput calls it before returning. Once
    // it sets why, the bytes it returns are not written.
    return saveOutput(session, kExcelFilter, ".xls", kBalanceName, [&](std::string& why) {
        xls::WriteResult book = balanceWorkbook(report);
        if (book.error != xls::WriteError::None) why = xls::describe(book.error);
        // A member of a local is not moved by itself on return; without std::move the whole
        // workbook would be copied.
        return std::move(book.bytes);
    });
}

}  // namespace qv::report
