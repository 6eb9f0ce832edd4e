/*
 * Runs a command line as a chain of commands on one session, with windows kept in memory and
 * dialogs answered from the arguments. Runner::run reads the leading options, then loops: it
 * prepares the data folder once, lets dispatch carry out a command, and reads the session's
 * outcome to decide whether to go on. All handlers take their words through the shared index i_,
 * so one that takes too few or too many shifts the commands after it. Session texts are GBK and
 * arguments and output UTF-8, so text is converted where it crosses. Exit codes are 0 for done, 1
 * for a failure or refusal, 2 for wrong usage.
 */
#include "cli/cli.h"
#include "cli/help.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include "balance/rules_file.h"
#include "cli/class_lists_output.h"
#include "grid/grid.h"
#include "import/value_text.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "session/balance_window.h"
#include "session/commands.h"
#include "session/import_window.h"
#include "session/memory_window.h"
#include "session/report_outputs.h"
#include "session/session.h"
#include "startup/data_folder.h"
#include "startup/provision.h"
#include "text/codec.h"
#include "text/rules.h"
#include "text/texts.h"
#include "xls/workbook_file.h"

namespace fs = std::filesystem;

namespace qv::cli {

namespace {

std::string gbk(const std::string& utf8) {
    return text::utf8ToGbk(utf8);
}
std::string utf8(std::string_view gbk) {
    return text::gbkToUtf8(gbk);
}

// A text as one field of one output line, in UTF-8.
std::string field(std::string_view gbk) {
    // Converted first and escaped second: in UTF-8 a tab or backslash byte is never part of a
    // longer character.
    return text::escapeField(utf8(gbk));
}

// Text whose lines end in CRLF (the statistics box) with "\n" line ends.
std::string withLfLineEnds(std::string_view gbk) {
    std::string out;
    const std::string text = utf8(gbk);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone carriage return becomes a line feed too; one followed by a line feed gives a
        // single line end.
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
    // The colon is compared as a run of bytes at the end of the caption. The size test comes
    // first, because the subtraction below would wrap for a caption shorter than the colon.
    const bool hasColon = head.size() >= fullWidthColon.size() &&
                          head.compare(head.size() - fullWidthColon.size(), fullWidthColon.size(),
                                       fullWidthColon) == 0;
    return head + (hasColon ? "" : ": ") + withLfLineEnds(text) + "\n";
}

// Answers the dialogs from the command line and prints every message box. Whether a command
// was done, refused or failed is its outcome (Session::outcome), not the fact of a message:
// a notice is printed and the run goes on.
class CliDialogs : public Dialogs {
  public:
    explicit CliDialogs(std::ostream& err) : err_(err) {}

    std::deque<std::string> inputs;
    // Answers for the open and save dialogs alike, taken from the front. A handler must queue them
    // before it starts the command that asks, and run() empties the queue afterwards.
    std::deque<fs::path> files;

    void message(std::string_view text, std::string_view caption) override {
        err_ << messageLine(caption, text);
    }
    // A question is printed and answered with Ok at once, so a run does not wait for a person.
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
        // With no answer queued the dialog returns nothing, instead of taking the front of an
        // empty queue.
        if (q.empty()) return std::nullopt;
        T v = std::move(q.front());
        q.pop_front();
        return v;
    }
    std::ostream& err_;
};

struct CliSession : MemoryWindow {
    // Has to stay declared before `session`: members are built in this order, and the session is
    // built from controls that refer to the dialogs.
    CliDialogs dialogs;
    Session session;

    CliSession(std::ostream& err, DataPaths paths)
        : dialogs(err), session(controls(dialogs), std::move(paths)) {}
};

// The balance report's rows as tab-separated lines, each cell as printGrid writes it.
void printBalance(const report::BalanceReport& report, std::ostream& out) {
    for (const report::SheetRow& row : report::balanceSheet(report)) {
        for (std::size_t c = 0; c < row.size(); ++c)
            out << (c ? "\t" : "") << field(row[c].display());
        out << "\n";
    }
}

void printGrid(const Grid& g, std::ostream& out) {
    // The title line is printed even when the grid has no rows.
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
    // Letters have no zero digit, hence the n - 1 in both places. Column 27 gives n = 28: 27 % 26
    // = 1 is B, then n = 27 / 26 = 1 gives A, so row 4 of it reads AB5.
    for (int32_t n = col + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row + 1);
}

const char* kindName(xls::CellKind kind) {
    switch (kind) {
        case xls::CellKind::Text:
            return "text";
        case xls::CellKind::Number:
            return "number";
        case xls::CellKind::Date:
            return "date";
        case xls::CellKind::Bool:
            return "bool";
        case xls::CellKind::Error:
            return "error";
        case xls::CellKind::Empty:
            // Listed instead of a default, so that a compiler can warn when a new kind is not
            // handled here.
            break;
    }
    return "empty";
}

bool isInteger(const std::string& s) {
    // The whole text has to match: "-5" passes; "+5", " 5" and empty text do not.
    return std::regex_match(s, std::regex("-?[0-9]+"));
}

// A whole number from lo to hi, or nothing: no exception for any text, however long.
std::optional<int64_t> integerIn(const std::string& s, int64_t lo, int64_t hi) {
    if (!isInteger(s)) return std::nullopt;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The pattern has settled the form, and this settles the size: a number of 25 digits matches
    // the pattern but fails here with out of range.
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

// A decimal number (digits, an optional point and digits) from lo to hi, or nothing.
std::optional<double> decimalIn(const std::string& s, double lo, double hi) {
    // Keeps out what from_chars would otherwise accept, such as "-1", "1e3", "inf" and "nan"; ".5"
    // and "5." are refused as well.
    if (!std::regex_match(s, std::regex("[0-9]+(\\.[0-9]+)?"))) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A value too large or too small for a double passes this test and is refused by the next one.
    if (end != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return std::nullopt;
    if (ec == std::errc::result_out_of_range || !(v >= lo && v <= hi)) return std::nullopt;
    return v;
}

constexpr int64_t kInt32Min = INT32_MIN, kInt32Max = INT32_MAX;
// What the balancing window offers.
constexpr double kMinSeconds = 0.1, kMaxSeconds = kBalanceMaxSeconds;

// Meant for a single run: i_ moves forward and is not set back, and the arguments and streams are
// held by reference, so they must outlive the object.
class Runner {
  public:
    Runner(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
        : args_(args), out_(out), err_(err) {}

    int run() {
        DataPaths paths{{}, defaultPinsPath()};
        bool showVersion = false;
        // The first word without leading dashes ends the options; i_ then stands on the first
        // command.
        while (i_ < args_.size() && args_[i_].rfind("--", 0) == 0) {
            const std::string& opt = args_[i_];
            if (opt == "--help") {
                out_ << kHelp;
                return 0;
            }
            if (opt == "--version") {
                // Just noted here, so that a --dir after it still decides which data folder the
                // version text tells of.
                showVersion = true;
                ++i_;
                continue;
            }
            // An option standing last has no value to take, so it falls through to the usage
            // message.
            if ((opt == "--dir" || opt == "--pins") && i_ + 1 < args_.size()) {
                (opt == "--dir" ? paths.dir : paths.pins) = fs::u8path(args_[i_ + 1]);
                i_ += 2;
                continue;
            }
            return usage("unknown or incomplete option " + opt);
        }
        // Settles the folder from what --dir gave, or from an empty path without it. This must
        // come before the session is built, since the session gets its own copy of the paths.
        const startup::DataFolder data = startup::dataFolderOfThisProgram(paths.dir);
        paths.dir = data.path;
        if (showVersion) {
            out_ << withLfLineEnds(startup::aboutText(data)) << "\n";
            return 0;
        }
        if (const std::string note = startup::startNote(data); !note.empty())
            err_ << "quorvel-cli: " << utf8(note) << "\n";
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
                // The lock comes before provisioning and resuming, so a folder that another
                // program holds is not filled or read. All of this happens once per run; later
                // commands go on with the session as the earlier ones left it.
                if (!lockFolder(paths.dir)) return 1;
                startup::provision(paths.dir);
                // The run goes on from the last division and import, as the window does.
                commands::resumeLastDivision(s.session);
                provisioned = true;
            }
            // Belongs before dispatch: the status read after it has to be about this command and
            // not the one before.
            s.session.startOutcome();
            const int rc = dispatch(s, command);
            // An answer meant for one command is never taken by the next one.
            const bool unused = !s.dialogs.inputs.empty() || !s.dialogs.files.empty();
            s.dialogs.inputs.clear();
            s.dialogs.files.clear();
            // A code other than 0 means that the handler has already told the user why, so the
            // status is not looked at.
            if (rc != 0) return rc;
            // A handler may return 0 although the session refused or failed; this is where that
            // turns into exit code 1. Commands that ran earlier keep their effect.
            if (const Status status = s.session.outcome().status; status != Status::Done) {
                err_ << "quorvel-cli: " << command
                     << (status == Status::Refused ? " was refused" : " failed")
                     << "; the commands after it did not run\n";
                return 1;
            }
            // Looked at last, when the command counts as done: a queued file name that no dialog
            // asked for means that the command did not do what its arguments said.
            if (unused) {
                err_ << "quorvel-cli: " << command << utf8(texts::cli::argumentsUnused) << "\n";
                return 1;
            }
        }
        return 0;
    }

  private:
    // One program at a time in a data folder: another one may be about to finish, so the
    // lock is tried for a few seconds before the run gives up, changing nothing.
    bool lockFolder(const fs::path& dir) {
        using State = platform::FolderLock::State;
        constexpr int kTries = 50;  // 5 seconds
        for (int tries = 1;; ++tries) {
            // Busy is the one state worth waiting for; with any other the run goes on.
            if (lock_.tryLock(dir) != State::Busy) return true;
            // Tested before the sleep, so the last failed try is not followed by a useless wait.
            if (tries == kTries) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // u8string gives char8_t text, which the stream does not print, so its bytes are copied
        // into a plain string.
        const std::u8string name = dir.u8string();
        const std::string folder(name.begin(), name.end());
        err_ << "quorvel-cli: " << utf8(texts::cli::folderBusyBefore) << folder
             << utf8(texts::cli::folderBusyAfter) << " / the data folder " << folder
             << " is in use by another copy of the program (waited 5 seconds); nothing was done\n";
        return false;
    }

    // Returns the exit code for wrong usage, so that handlers can print the reason and leave in
    // one statement.
    int usage(const std::string& why) {
        err_ << "quorvel-cli: " << why << " (see quorvel-cli --help)\n";
        return 2;
    }
    // Takes whatever word comes next, even the name of a command: in "divide view 1" the word
    // "view" is taken as the class count and refused.
    std::optional<std::string> next() {
        if (i_ >= args_.size()) return std::nullopt;
        return args_[i_++];
    }

    // Returns 0 when the words were understood and the session was asked, whatever it answered.
    // Other codes are for wrong usage and for failures that the session does not know of.
    int dispatch(CliSession& s, const std::string& command) {
        if (command == "import") return importCommand(s);
        if (command == "divide" || command == "view") {
            const auto n = next();
            // The input box holds a 32-bit number; the commands say what they make of it.
            if (!n || !integerIn(*n, kInt32Min, kInt32Max))
                return usage(command == "divide"
                                 ? "divide needs a whole number of classes from 2 to 65535"
                                 : "view needs a class number from 1 to " + classRange(s));
            // A division is the plain step: nothing is asked, not even over adjusted work
            // (undo brings that back).
            const auto number = int32_t(text::toInteger(*n));
            // The number is passed on without a range check, so 0 or -3 reaches the command, whose
            // refusal then shows in the outcome.
            s.session.run([&] {
                command == "divide" ? commands::divideInto(s.session, number)
                                    : commands::viewClass(s.session, number);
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
            // The casts give both branches one type. Any other word, or none, leaves a null
            // pointer, which the next test turns into the usage message.
            Grid* grid = which == "division" ? static_cast<Grid*>(&s.divisionGrid)
                         : which == "class"  ? static_cast<Grid*>(&s.classGrid)
                                             : nullptr;
            if (!grid || !column) return usage("sort needs division|class and a column");
            // Titles are tried first and numbers second, so a column titled "3" wins over the
            // third column. When a title is repeated, the last such column is taken, since the
            // loop runs to the end.
            int32_t index = -1;
            for (int32_t c = 0; c < grid->columnCount(); ++c)
                if (grid->columnTitle(c) == gbk(*column)) index = c;
            // Numbers count from 1 on the command line and from 0 in the grid. A grid without
            // columns has the empty range 1 to 0, so no number passes.
            if (const auto number = integerIn(*column, 1, grid->columnCount()); index < 0 && number)
                index = int32_t(*number) - 1;
            if (index < 0 || index >= grid->columnCount())
                return usage("no column " + *column + ": a column title, or a number from 1 to " +
                             std::to_string(grid->columnCount()));
            s.session.run([&] { commands::headerClicked(s.session, *grid, index); });
            return 0;
        }
        if (command == "export") {
            const auto file = next();
            if (!file) return usage("export needs a file name");
            // The comma expression steps over --class just when it is there; otherwise i_ stays on
            // the next command.
            const bool classGrid = i_ < args_.size() && args_[i_] == "--class" && (++i_, true);
            s.session.run([&] {
                commands::exportGridTo(s.session,
                                       classGrid ? static_cast<const Grid&>(s.classGrid)
                                                 : static_cast<const Grid&>(s.divisionGrid),
                                       fs::u8path(*file));
            });
            return 0;
        }
        if (command == "print") {
            const auto what = next();
            if (what == "division")
                printGrid(s.divisionGrid, out_);
            else if (what == "class")
                printGrid(s.classGrid, out_);
            else if (what == "working")
                printGrid(s.working, out_);
            else if (what == "stats")
                out_ << withLfLineEnds(s.statistics.text());
            else if (what == "balance") {
                // The grids above are already in memory, but the balance report is computed from
                // the session and may come back empty, in which case nothing is printed here.
                s.session.run([&] {
                    if (const auto report = report::lastBalance(s.session))
                        printBalance(*report, out_);
                });
            } else
                return usage("print needs division, class, working, stats or balance");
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
            // Tells two kinds of failure apart: a command that the session has already refused or
            // failed, and one that had nothing to do and said nothing.
            const bool told = s.session.outcome().status != Status::Done;
            if (!done && !told)
                err_ << "quorvel-cli: "
                     << utf8(command == "undo" ? texts::cli::nothingToUndo
                                               : texts::cli::nothingToRedo)
                     << " / nothing to " << command << "\n";
            // A told failure returns 0 on purpose: run() sees the status and prints the one
            // closing message. With an empty history the status is still Done, so the 1 has to
            // come from here.
            return done || told ? 0 : 1;
        }
        if (command == "optimize") return optimizeCommand(s);
        if (command == "cells") return cellsCommand();
        return usage("unknown command " + command);
    }

    // The class numbers there are now: "N" after a division into N classes.
    static std::string classRange(const CliSession& s) {
        return s.session.classCount > 0 ? std::to_string(s.session.classCount)
                                        : std::string("the class count (divide first)");
    }

    // The division grid's rows of a 学号.
    static std::vector<int32_t> rowsOf(const Grid& grid, const std::string& studentNumber) {
        // Cells are GBK, so callers convert the number first. All matching rows are returned,
        // which lets adjustCommand notice a number held by two students.
        std::vector<int32_t> rows;
        for (int32_t r = 0; r < grid.rowCount(); ++r)
            if (grid.cellText(r, 0) == studentNumber) rows.push_back(r);
        return rows;
    }

    // Turns the student numbers into grid rows and checks all of them before the session is asked,
    // so an unknown or shared number changes nothing.
    int adjustCommand(CliSession& s, const std::string& command) {
        const auto first = next();
        const auto second = next();
        if (!first || !second) return usage(command + " needs two arguments");
        if (command == "move" && !integerIn(*second, kInt32Min, kInt32Max))
            return usage("move needs a class number from 1 to " + classRange(s));
        // For move the second word is a class, so just the first is looked up as a student; swap
        // looks up both.
        std::vector<std::string> numbers{*first};
        if (command == "swap") numbers.push_back(*second);
        std::vector<int32_t> rows;
        for (const std::string& number : numbers) {
            const std::vector<int32_t> found = rowsOf(s.divisionGrid, gbk(number));
            // Not finding a student is an error here when the grid has rows. An empty grid is left
            // to the command, which can say what is wrong with the division itself.
            if (s.divisionGrid.rowCount() > 0 && found.empty()) {
                err_ << "quorvel-cli: " << utf8(texts::cli::noSuchStudent) << number
                     << " / no student numbered " << number << "\n";
                return 1;
            }
            if (found.size() > 1) {
                // Two students share the number: acting on the first would be a guess.
                std::string list, english;
                // Two lists of the same rows, counted from 1, because the two languages of the
                // message use different separators.
                for (std::size_t k = 0; k < found.size(); ++k) {
                    list += (k ? utf8(texts::cli::sameNumberSeparator) : "") +
                            std::to_string(found[k] + 1);
                    english += (k ? ", " : "") + std::to_string(found[k] + 1);
                }
                err_ << "quorvel-cli: " << utf8(texts::cli::sameNumberBefore) << number
                     << utf8(texts::cli::sameNumberRows) << list
                     << utf8(texts::cli::sameNumberAfter) << " / more than one student numbered "
                     << number << " (rows " << english
                     << " of the division grid); nothing was moved\n";
                return 1;
            }
            // The -1 occurs with an empty grid alone, so the commands below must accept it as no
            // row.
            rows.push_back(found.empty() ? -1 : found.front());
        }
        // The class number is taken out of its optional without a test; this relies on the same
        // check made for move at the top.
        s.session.run([&] {
            if (command == "move")
                commands::moveStudents(s.session, s.divisionGrid, rows,
                                       int32_t(*integerIn(*second, kInt32Min, kInt32Max)));
            else
                commands::swapStudents(s.session, s.divisionGrid, rows);
        });
        return 0;
    }

    // Collects options into a request, starting from its defaults, up to the first word without
    // leading dashes. A wrong option or an unreadable constraints file ends the run before the
    // division is touched.
    int optimizeCommand(CliSession& s) {
        balance::Request request;
        while (i_ < args_.size() && args_[i_].rfind("--", 0) == 0) {
            const std::string opt = args_[i_++];
            if (opt == "--same-name") {
                request.sameNameApart = true;
            } else if (opt == "--seconds") {
                const auto seconds = i_ < args_.size()
                                         ? decimalIn(args_[i_], kMinSeconds, kMaxSeconds)
                                         : std::nullopt;
                // Covers both a missing value and one that is malformed or out of range, since
                // each leaves `seconds` empty.
                if (!seconds) return usage("optimize --seconds needs a number from 0.1 to 600");
                request.seconds = *seconds;
                ++i_;
            } else if (opt == "--seed") {
                // Up to 19 digits: every such number fits the seed's 64 bits.
                if (i_ >= args_.size() || !std::regex_match(args_[i_], std::regex("[0-9]{1,19}")))
                    return usage(
                        "optimize --seed needs a whole number from 0 to 9999999999999999999");
                request.seed = std::stoull(args_[i_++]);
            } else if (opt == "--same-sound") {
                request.sameSoundApart = true;
            } else if (opt == "--bands" && i_ < args_.size()) {
                // TITLE or TITLE:K, K from 2 to 100 (10 when left out).
                std::smatch m;
                const std::string arg = args_[i_++];
                balance::Column column;
                column.bands = balance::kDefaultBands;
                // The title part is greedy, so the last colon separates: "A:B:5" asks for 5 bands
                // of "A:B". Text that does not end in a colon and digits, such as "A:x", is a
                // title as a whole and gets 10 bands. Three digits at most also keep stoi within
                // range.
                if (std::regex_match(arg, m, std::regex("(.+):([0-9]{1,3})"))) {
                    column.bands = std::stoi(m[2].str());
                    column.title = gbk(m[1].str());
                    if (column.bands < balance::kMinBands || column.bands > balance::kMaxBands)
                        return usage("optimize: --bands K must be 2 to 100");
                } else {
                    column.title = gbk(arg);
                }
                // Carries a title and a band count but no values. --bands and --balance may be
                // repeated and mixed; their columns are added in the order given.
                request.columns.push_back(std::move(column));
            } else if (opt == "--balance" && i_ < args_.size()) {
                // `bands` stays 0 here, which asks for the column itself and not for bands of it.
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
                // Skipped rows are notices and do not stop the run; the rules from the other rows
                // still apply.
                for (const std::string& line : balance::describeSkippedRows(*rules))
                    err_ << "quorvel-cli: " << utf8(line) << "\n";
                // Assigned and not appended, so with several --constraints options the last file's
                // rules count.
                request.rules = rules->rules;
            } else {
                return usage("optimize: unknown or incomplete option " + opt);
            }
        }
        // Stays empty when the balancing gives no result. Then nothing is printed here, and run()
        // judges by the session's status.
        std::optional<balance::Outcome> outcome;
        s.session.run([&] { outcome = commands::balanceDivision(s.session, request); });
        if (outcome) out_ << withLfLineEnds(commands::describeBalance(*outcome)) << "\n";
        // Requests not met are notices: on standard error as well, and the run goes on.
        if (outcome && (!outcome->contradictions.empty() || !outcome->unmet.empty())) {
            std::string notMet(texts::balance::notMetHeading);
            // Requests found contradictory before the search come first, then those the result
            // does not meet. The CRLF between them becomes a plain line feed in messageLine.
            for (const auto* list : {&outcome->contradictions, &outcome->unmet})
                for (const auto& problem : *list)
                    notMet += "\r\n" + commands::describeProblem(problem);
            err_ << messageLine(texts::common::infoCaption, notMet);
        }
        return 0;
    }

    // Drives the import window's own code without a screen, so the command line follows the same
    // steps as a user at the window.
    int importCommand(CliSession& s) {
        const auto book = next();
        if (!book) return usage("import needs a workbook");
        std::set<std::string> skipped;
        while (i_ + 1 < args_.size() && args_[i_] == "--skip") {
            // Converted to GBK because it is compared with the column list's titles below.
            skipped.insert(gbk(args_[i_ + 1]));
            i_ += 2;
        }
        // These take the place of the window's controls. They are declared before `w`, which works
        // on them, so that they are destroyed after it.
        MemoryText workbookPath, tablePath, caption;
        MemoryCheckList columns, fields;
        NoImportWindow window;
        ImportWindow w(s.session,
                       ImportControls{workbookPath, tablePath, caption, columns, fields, window});
        // Can be set just after `w` exists, and has to be set before the steps below change the
        // table path.
        tablePath.onChanged = [&] { w.tablePathChanged(); };
        // Queued ahead of the run, because chooseWorkbook gets its file from the open dialog.
        s.dialogs.files.push_back(fs::u8path(*book));
        s.session.run([&] {
            commands::importRoster(s.session, [&] {
                w.created();
                w.chooseWorkbook();
                // Sits between choosing and starting: the column list is filled from the chosen
                // workbook, and the import reads the check marks. A --skip title that matches no
                // column changes nothing.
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
        // Answers the save dialog that the report code opens. If there is no report to save, the
        // name stays queued, and run() can tell that the argument went unused.
        s.dialogs.files.push_back(fs::u8path(*file));
        s.session.run([&] {
            if (what == "balance") {
                if (const auto report = report::lastBalance(s.session))
                    report::saveBalanceWorkbook(s.session, *report);
                return;
            }
#if QV_CLI_PDF
            const auto lists = report::lastClassLists(s.session);
            if (!lists) return;
            // The PDF is made inside the callback, which passes on the reason in `why` when no
            // bytes come back.
            report::saveOutput(s.session, report::kPdfFilter, ".pdf", report::kClassListsName,
                               [&](std::string& why) { return classListsPdf(*lists, why); });
#else
            // Marks the command as failed in the session, which run() turns into exit code 1
            // although this handler returns 0.
            s.session.fail(texts::report::noPdfHere);
#endif
        });
        return 0;
    }

    // Works without a session, which is why run() lets it go ahead without locking or filling a
    // data folder. The workbook name is printed as given, since it is UTF-8 already.
    int cellsCommand() {
        const auto book = next();
        if (!book) return usage("cells needs a workbook");
        const auto result = xls::readWorkbookFile(fs::u8path(*book));
        if (!result.workbook) {
            err_ << "quorvel-cli: " << *book << ": " << utf8(xls::describe(result)) << "\n";
            return 1;
        }
        for (const xls::Sheet& sheet : result.workbook->sheets)
            sheet.forEachValue([&](int32_t r, int32_t c, const xls::Cell& cell) {
                // An error cell as the spreadsheet shows it; the import takes it as empty.
                const std::string text = cell.kind == xls::CellKind::Error
                                             ? std::string(xls::errorName(cell.error))
                                             : cellText(cell);
                // One line per value: sheet, cell reference, kind and text. Sheet name and text
                // are escaped, so a tab inside them cannot add a fifth field.
                out_ << field(sheet.name) << "\t" << cellRef(r, c) << "\t" << kindName(cell.kind)
                     << "\t" << field(text) << "\n";
            });
        return 0;
    }

    const std::vector<std::string>& args_;
    std::ostream& out_;
    std::ostream& err_;
    // The next word not yet taken, shared by the option loop, the command loop and the handlers.
    std::size_t i_ = 0;
    platform::FolderLock lock_;  // held from the first command that uses the data folder
};

}  // namespace

// The Runner is a temporary that lives until run() returns, so its references to the arguments and
// streams stay valid throughout.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return Runner(args, out, err).run();
}

}  // namespace qv::cli
