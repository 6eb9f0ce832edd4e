// One run of the program as the commands see it: the main window's controls (through the
// ports), the data files, the table store and the two class counts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adjust/history.h"
#include "grid/grid.h"
#include "session/ports.h"
#include "tables/store.h"

namespace qv {

// The controls of the main window that the commands read and write. The front ends build them
// from the rows of ui::main_window (forms/control_table.h) named after each.
struct MainControls {
    Grid& workingGrid;            // hiddenWorkingGrid: the ranked roster, never shown
    Grid& divisionGrid;           // divisionGrid: every student with the class given
    Grid& classGrid;              // classGrid: the students of one class
    TextControl& statistics;      // statistics: one line per class
    TextControl& status;          // statusLine: what the program is doing or has done
    TextControl& classCountBox;   // hiddenClassCountBox: classes last asked for, never shown
    TextControl& viewClassBox;    // hiddenViewClassBox: the class listed, never shown
    TextControl& viewClassLabel;  // classViewLabel: 查看(N)班信息 above the class grid
    Dialogs& dialogs;
};

struct DataPaths {
    std::filesystem::path dir;   // the program folder
    std::filesystem::path pins;  // the pinned-assignment file
    std::filesystem::path roster() const { return dir / "xinxi.edb"; }
    std::filesystem::path ranked() const { return dir / "banji.edb"; }
    std::filesystem::path division() const { return dir / "fenban.edb"; }
};

// Where the pinned-assignment file lives on this platform.
std::filesystem::path defaultPinsPath();

// What the last command did. Done: it did its work, perhaps with notices the user should read
// (students left out of the ranking, pins that did nothing, a damaged table set aside and
// replaced). Refused: it changed nothing, because what it was asked cannot be done (no
// division yet, a class out of range). Failed: something it tried could not be done (a file
// that cannot be read or written).
enum class Status { Done, Refused, Failed };

struct Outcome {
    Status status = Status::Done;
    std::vector<std::string> notices;  // GBK, in the order they were shown
};

class Session {
  public:
    Session(MainControls controls, DataPaths paths) : ui(controls), paths(std::move(paths)) {}

    MainControls ui;
    DataPaths paths;
    tables::TableStore store;
    int32_t requestedClassCount = 0;  // last number confirmed in the division's input box
    int32_t classCount = 0;           // classes the last assignment formed (at least 2)
    adjust::History history;          // hand adjustments of the last division
    int32_t pinnedRows = 0;           // rows the last assignment put into a class by a pin
    // Set by an import run that read its workbook and wrote the new roster; the import
    // command goes on to the ranked roster only then.
    bool rosterReplaced = false;
    // The roster that run wrote, whose bytes are the file's: the ranked roster of the same
    // command starts from it instead of reading the file again.
    std::unique_ptr<tables::Table> savedRoster;
    // The ranked table the same run worked out from that roster and saved, when its file
    // opened as it was (see session/ranked_roster.h): the import command shows it.
    struct RankedTable {
        // Declared, so that std::optional sees a default constructor while Session is being
        // defined (clang does not, with the defaults below, before the class is complete).
        RankedTable() {}
        std::unique_ptr<tables::Table> table;
        bool saved = false;
        platform::WriteError why = platform::WriteError::Other;  // when not saved
        std::vector<int32_t> leftOut;  // roster positions of students in no ranking
        // Roster positions of ranked students whose 指标分数三 reads as no number, and of
        // those ranked by a 性别 that is not exactly 男 or 女.
        std::vector<int32_t> noScore, oddSex;
        // When saved: the working grid's cells, seven to a row, as the table gives them.
        std::vector<std::string> gridCells;
    };
    std::optional<RankedTable> rankedRoster;
    // Whether the file dialogs start in the folders used last (session/file_choice.h); the
    // windows do, the command line does not.
    bool rememberFolders = false;
    // A workbook dropped on the main window: the import window the import command opens
    // next starts with it chosen.
    std::optional<std::filesystem::path> droppedWorkbook;
    // Workbooks this session imported from: an export never writes over one of them.
    std::vector<std::filesystem::path> importedWorkbooks;

    // Why an output (an export, a report, class lists) may not be written to `target`, in
    // GBK; empty when it may. Every output asks here: none writes over a workbook this
    // session imported, nor over the program's own files, however the path is spelled.
    std::string outputRefusal(const std::filesystem::path& target) const;

    // Runs a command unless one is running already: a click that arrives while a command
    // lets the event queue run is ignored, so no command ever starts inside another.
    bool run(const std::function<void()>& command);
    bool busy() const { return busy_; }

    // How a command tells the user what happened: each shows the message box as the window
    // always has (the command line prints it) and goes into the outcome of the command.
    void notice(std::string_view text, std::string_view caption = kInfoCaption);
    void refuse(std::string_view text, std::string_view caption = kInfoCaption);
    void fail(std::string_view text, std::string_view caption = kInfoCaption);
    // A failure the user has been told of already (through a dialog of the front end).
    void failed();
    // The outcome of the command run last, or running now; run() starts a fresh one.
    const Outcome& outcome() const { return outcome_; }
    void startOutcome() { outcome_ = {}; }

  private:
    bool busy_ = false;
    Outcome outcome_;
};

// The class-view label follows the class number box: "查看(" + text + ")班信息".
void updateClassViewLabel(const TextControl& viewClassBox, TextControl& label);

}  // namespace qv
