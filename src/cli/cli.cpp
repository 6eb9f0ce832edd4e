#include "cli/cli.h"
#include "cli/help.h"

#include <deque>
#include <optional>
#include <regex>
#include <set>

#include "balance/rules_file.h"
#include "cli/class_lists_output.h"
#include "grid/grid.h"
#include "import/import_window.h"
#include "import/value_text.h"
#include "report/report_outputs.h"
#include "platform/files.h"
#include "startup/provision.h"
#include "text/codec.h"
#include "text/texts.h"
#include "ui/commands.h"
#include "ui/memory_window.h"
#include "ui/session.h"
#include "xls/workbook_file.h"

namespace fs = std::filesystem;

namespace qv::cli {

namespace {

std::string gbk(const std::string& utf8) { return text::utf8ToGbk(utf8); }
std::string utf8(std::string_view gbk) { return text::gbkToUtf8(gbk); }

// A text as one field of one output line: the characters that would end the field or the
// line are written as escapes, and so is the backslash that starts them.
std::string field(std::string_view gbk) {
    std::string out;
    for (const char c : utf8(gbk)) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Text whose lines end in CRLF (the statistics box) with "\n" line ends.
std::string withLfLineEnds(std::string_view gbk) {
    std::string out;
    const std::string text = utf8(gbk);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "caption: text", without a second colon after a caption that ends in a full-width one.
std::string messageLine(std::string_view caption, std::string_view text) {
    const std::string head = utf8(caption);
    const std::string fullWidthColon = utf8(texts::balance::colon);
    const bool hasColon = head.size() >= fullWidthColon.size() &&
                          head.compare(head.size() - fullWidthColon.size(), fullWidthColon.size(),
                                       fullWidthColon) == 0;
    return head + (hasColon ? "" : ": ") + withLfLineEnds(text) + "\n";
}

// Answers the dialogs from the command line and prints every message box.
class CliDialogs : public Dialogs {
public:
    explicit CliDialogs(std::ostream& err) : err_(err) {}

    std::deque<std::string> inputs;
    std::deque<fs::path> files;
    bool failed = false;  // a plain message box means something went wrong

    void message(std::string_view text, std::string_view caption) override {
        err_ << messageLine(caption, text);
        failed = true;
    }
    Answer okCancel(std::string_view text, std::string_view caption) override {
        err_ << messageLine(caption, text);
        return Answer::Ok;
    }
    std::optional<std::string> inputInteger(std::string_view, std::string_view,
                                            std::string_view) override {
        return take(inputs);
    }
    std::optional<fs::path> openFile(std::string_view) override { return take(files); }
    std::optional<fs::path> saveFile(std::string_view, std::string_view,
                                     std::string_view) override {
        return take(files);
    }
    void waitCursor() override {}
    void processEvents() override {}

private:
    template <class T>
    static std::optional<T> take(std::deque<T>& q) {
        if (q.empty()) return std::nullopt;
        T v = std::move(q.front());
        q.pop_front();
        return v;
    }
    std::ostream& err_;
};

struct CliSession : MemoryWindow {
    CliDialogs dialogs;
    Session session;

    CliSession(std::ostream& err, DataPaths paths)
        : dialogs(err), session(controls(dialogs), std::move(paths)) {}
};

// The balance report's rows as tab-separated lines, each cell as printGrid writes it.
void printBalance(const report::BalanceReport& report, std::ostream& out) {
    for (const report::SheetRow& row : report::balanceSheet(report)) {
        for (std::size_t c = 0; c < row.size(); ++c) out << (c ? "\t" : "") << field(row[c].display());
        out << "\n";
    }
}

void printGrid(const Grid& g, std::ostream& out) {
    for (int32_t c = 0; c < g.columnCount(); ++c) out << (c ? "\t" : "") << field(g.columnTitle(c));
    out << "\n";
    for (int32_t r = 0; r < g.rowCount(); ++r) {
        for (int32_t c = 0; c < g.columnCount(); ++c)
            out << (c ? "\t" : "") << field(g.cellText(r, c));
        out << "\n";
    }
}

std::string cellRef(int32_t row, int32_t col) {
    std::string letters;
    for (int32_t n = col + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row + 1);
}

const char* kindName(xls::CellKind kind) {
    switch (kind) {
        case xls::CellKind::Text: return "text";
        case xls::CellKind::Number: return "number";
        case xls::CellKind::Date: return "date";
        case xls::CellKind::Bool: return "bool";
        case xls::CellKind::Error: return "error";
        case xls::CellKind::Empty: break;
    }
    return "empty";
}

bool isInteger(const std::string& s) { return std::regex_match(s, std::regex("-?[0-9]+")); }

class Runner {
public:
    Runner(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
        : args_(args), out_(out), err_(err) {}

    int run() {
        DataPaths paths{fs::current_path(), defaultPinsPath()};
        while (i_ < args_.size() && args_[i_].rfind("--", 0) == 0) {
            const std::string& opt = args_[i_];
            if (opt == "--help") {
                out_ << kHelp;
                return 0;
            }
            if ((opt == "--dir" || opt == "--pins") && i_ + 1 < args_.size()) {
                (opt == "--dir" ? paths.dir : paths.pins) = fs::u8path(args_[i_ + 1]);
                i_ += 2;
                continue;
            }
            return usage("unknown or incomplete option " + opt);
        }
        if (i_ >= args_.size()) return usage("no command");
        CliSession s(err_, paths);
        bool provisioned = false;
        while (i_ < args_.size()) {
            const std::string command = args_[i_++];
            platform::step();
            // `cells` only reads a workbook; every other command needs the data files.
            if (command != "cells" && !provisioned) {
                std::error_code ec;
                fs::create_directories(paths.dir, ec);  // a new data folder is made, then filled
                startup::provision(paths.dir);
                provisioned = true;
            }
            const int rc = dispatch(s, command);
            // An answer meant for one command is never taken by the next one.
            const bool unused = !s.dialogs.inputs.empty() || !s.dialogs.files.empty();
            s.dialogs.inputs.clear();
            s.dialogs.files.clear();
            if (rc != 0) return rc;
            if (s.dialogs.failed) {
                err_ << "quorvel-cli: " << command << " failed; the commands after it did not run\n";
                return 1;
            }
            if (unused) {
                err_ << "quorvel-cli: " << command << utf8(texts::cli::argumentsUnused) << "\n";
                return 1;
            }
        }
        return 0;
    }

private:
    int usage(const std::string& why) {
        err_ << "quorvel-cli: " << why << " (see quorvel-cli --help)\n";
        return 2;
    }
    std::optional<std::string> next() {
        if (i_ >= args_.size()) return std::nullopt;
        return args_[i_++];
    }

    int dispatch(CliSession& s, const std::string& command) {
        if (command == "import") return importCommand(s);
        if (command == "divide" || command == "view") {
            const auto n = next();
            if (!n || !isInteger(*n)) return usage(command + " needs a whole number");
            s.dialogs.inputs.push_back(*n);
            s.session.run([&] {
                command == "divide" ? commands::divide(s.session) : commands::promptedView(s.session);
            });
            if (command == "divide" && s.session.pinnedRows > 0) {
                const std::u8string name = s.session.paths.pins.u8string();
                const std::string file(name.begin(), name.end());
                err_ << "quorvel-cli: " << s.session.pinnedRows
                     << utf8(texts::cli::pinnedBeforeFile) << file
                     << utf8(texts::cli::pinnedAfterFile) << " / " << s.session.pinnedRows
                     << " students placed by the pins file " << file << "\n";
            }
            return 0;
        }
        if (command == "sort") {
            const auto which = next();
            const auto column = next();
            Grid* grid = which == "division" ? static_cast<Grid*>(&s.divisionGrid)
                         : which == "class"  ? static_cast<Grid*>(&s.classGrid)
                                             : nullptr;
            if (!grid || !column) return usage("sort needs division|class and a column");
            int32_t index = -1;
            for (int32_t c = 0; c < grid->columnCount(); ++c)
                if (grid->columnTitle(c) == gbk(*column)) index = c;
            if (index < 0 && std::regex_match(*column, std::regex("[0-9]{1,3}")))
                index = std::stoi(*column) - 1;
            if (index < 0 || index >= grid->columnCount()) return usage("no column " + *column);
            s.session.run([&] { commands::headerClicked(s.session, *grid, index); });
            return 0;
        }
        if (command == "export") {
            const auto file = next();
            if (!file) return usage("export needs a file name");
            const bool classGrid = i_ < args_.size() && args_[i_] == "--class" && (++i_, true);
            s.dialogs.files.push_back(fs::u8path(*file));
            s.session.run([&] {
                classGrid ? commands::exportClassGrid(s.session) : commands::exportDivisionGrid(s.session);
            });
            return 0;
        }
        if (command == "print") {
            const auto what = next();
            if (what == "division") printGrid(s.divisionGrid, out_);
            else if (what == "class") printGrid(s.classGrid, out_);
            else if (what == "working") printGrid(s.working, out_);
            else if (what == "stats")
                out_ << withLfLineEnds(s.statistics.text());
            else if (what == "balance") {
                s.session.run([&] {
                    if (const auto report = report::lastBalance(s.session)) printBalance(*report, out_);
                });
            } else return usage("print needs division, class, working, stats or balance");
            return 0;
        }
        if (command == "report") return reportCommand(s);
        if (command == "move" || command == "swap") return adjustCommand(s, command);
        if (command == "undo" || command == "redo") {
            bool done = false;
            s.session.run([&] {
                done = command == "undo" ? commands::undoAdjustment(s.session)
                                         : commands::redoAdjustment(s.session);
            });
            if (!done && !s.dialogs.failed) err_ << "quorvel-cli: nothing to " << command << "\n";
            return done || s.dialogs.failed ? 0 : 1;
        }
        if (command == "optimize") return optimizeCommand(s);
        if (command == "cells") return cellsCommand();
        return usage("unknown command " + command);
    }

    // The division grid's row of a 学号, -1 when no row has it.
    static int32_t rowOf(const Grid& grid, const std::string& studentNumber) {
        for (int32_t r = 0; r < grid.rowCount(); ++r)
            if (grid.cellText(r, 0) == studentNumber) return r;
        return -1;
    }

    int adjustCommand(CliSession& s, const std::string& command) {
        const auto first = next();
        const auto second = next();
        if (!first || !second) return usage(command + " needs two arguments");
        if (command == "move" && !isInteger(*second)) return usage("move needs a class number");
        std::vector<int32_t> rows{rowOf(s.divisionGrid, gbk(*first))};
        if (command == "swap") rows.push_back(rowOf(s.divisionGrid, gbk(*second)));
        if (s.divisionGrid.rowCount() > 0)
            for (std::size_t k = 0; k < rows.size(); ++k)
                if (rows[k] < 0) {
                    err_ << "quorvel-cli: " << utf8(texts::cli::noSuchStudent)
                         << (k ? *second : *first) << " / no student numbered "
                         << (k ? *second : *first) << "\n";
                    return 1;
                }
        s.session.run([&] {
            if (command == "move")
                commands::moveStudents(s.session, s.divisionGrid, rows, std::stoi(*second));
            else
                commands::swapStudents(s.session, s.divisionGrid, rows);
        });
        return 0;
    }

    int optimizeCommand(CliSession& s) {
        balance::Request request;
        while (i_ < args_.size() && args_[i_].rfind("--", 0) == 0) {
            const std::string opt = args_[i_++];
            if (opt == "--same-name") {
                request.sameNameApart = true;
            } else if (opt == "--seconds" && i_ < args_.size() &&
                       std::regex_match(args_[i_], std::regex("[0-9]+(\\.[0-9]+)?"))) {
                request.seconds = std::max(0.1, std::stod(args_[i_++]));
            } else if (opt == "--seed" && i_ < args_.size() &&
                       std::regex_match(args_[i_], std::regex("[0-9]{1,19}"))) {
                request.seed = std::stoull(args_[i_++]);
            } else if (opt == "--same-sound") {
                request.sameSoundApart = true;
            } else if (opt == "--bands" && i_ < args_.size()) {
                // TITLE or TITLE:K, K from 2 to 100 (10 when left out).
                std::smatch m;
                const std::string arg = args_[i_++];
                balance::Column column;
                column.bands = 10;
                if (std::regex_match(arg, m, std::regex("(.+):([0-9]{1,3})"))) {
                    column.bands = std::stoi(m[2].str());
                    column.title = gbk(m[1].str());
                    if (column.bands < 2 || column.bands > 100)
                        return usage("optimize: --bands K must be 2 to 100");
                } else {
                    column.title = gbk(arg);
                }
                request.columns.push_back(std::move(column));
            } else if (opt == "--balance" && i_ < args_.size()) {
                balance::Column column;
                column.title = gbk(args_[i_++]);
                request.columns.push_back(std::move(column));
            } else if (opt == "--constraints" && i_ < args_.size()) {
                std::string why;
                const auto rules = balance::readRulesFile(fs::u8path(args_[i_++]), why);
                if (!rules) {
                    err_ << "quorvel-cli: " << utf8(why) << "\n";
                    return 1;
                }
                for (int32_t row : rules->badRows)
                    err_ << "quorvel-cli: " << utf8(balance::describeBadRow(row)) << "\n";
                request.rules = rules->rules;
            } else {
                return usage("optimize: unknown or incomplete option " + opt);
            }
        }
        std::optional<balance::Outcome> outcome;
        s.session.run([&] { outcome = commands::balanceDivision(s.session, request); });
        if (outcome) out_ << withLfLineEnds(commands::describeBalance(*outcome)) << "\n";
        return 0;
    }

    int importCommand(CliSession& s) {
        const auto book = next();
        if (!book) return usage("import needs a workbook");
        std::set<std::string> skipped;
        while (i_ + 1 < args_.size() && args_[i_] == "--skip") {
            skipped.insert(gbk(args_[i_ + 1]));
            i_ += 2;
        }
        MemoryText workbookPath, tablePath, caption;
        MemoryCheckList columns, fields;
        NoImportWindow window;
        ImportWindow w(s.session, ImportControls{workbookPath, tablePath, caption, columns, fields, window});
        tablePath.onChanged = [&] { w.tablePathChanged(); };
        s.dialogs.files.push_back(fs::u8path(*book));
        s.session.run([&] {
            commands::importRoster(s.session, [&] {
                w.created();
                w.chooseWorkbook();
                for (int32_t j = 0; j < columns.count(); ++j)
                    if (skipped.count(columns.itemText(j))) columns.setChecked(j, false);
                w.startImport();
            });
        });
        return 0;
    }

    int reportCommand(CliSession& s) {
        const auto what = next();
        const auto file = next();
        if (!file || (what != "balance" && what != "classes"))
            return usage("report needs balance FILE.xls or classes FILE.pdf");
        s.dialogs.files.push_back(fs::u8path(*file));
        s.session.run([&] {
            if (what == "balance") {
                if (const auto report = report::lastBalance(s.session))
                    report::saveBalanceWorkbook(s.session.ui.dialogs, *report);
                return;
            }
#if QV_CLI_PDF
            const auto lists = report::lastClassLists(s.session);
            if (!lists) return;
            report::saveOutput(s.session.ui.dialogs, report::kPdfFilter, ".pdf",
                               report::kClassListsName,
                               [&](std::string& why) { return classListsPdf(*lists, why); });
#else
            s.session.ui.dialogs.message(texts::report::noPdfHere, texts::common::infoCaption);
#endif
        });
        return 0;
    }

    int cellsCommand() {
        const auto book = next();
        if (!book) return usage("cells needs a workbook");
        const auto result = xls::readWorkbookFile(fs::u8path(*book));
        if (!result.workbook) {
            err_ << "quorvel-cli: " << *book << ": " << utf8(xls::describe(result.error)) << "\n";
            return 1;
        }
        for (const xls::Sheet& sheet : result.workbook->sheets) {
            if (sheet.empty()) continue;
            for (int32_t r = sheet.firstRow(); r <= sheet.lastRow(); ++r)
                for (int32_t c = sheet.firstCol(); c <= sheet.lastCol(); ++c) {
                    const xls::Cell& cell = sheet.cell(r, c);
                    if (cell.kind == xls::CellKind::Empty) continue;
                    out_ << field(sheet.name) << "\t" << cellRef(r, c) << "\t"
                         << kindName(cell.kind) << "\t" << field(cellText(cell)) << "\n";
                }
        }
        return 0;
    }

    const std::vector<std::string>& args_;
    std::ostream& out_;
    std::ostream& err_;
    std::size_t i_ = 0;
};

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return Runner(args, out, err).run();
}

}  // namespace qv::cli
