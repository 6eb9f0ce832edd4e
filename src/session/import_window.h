// The import window's behaviour, behind ports so the Qt dialog, the command line and the
// tests drive the same code: it lists the roster table's fields and a workbook's column
// titles, and its import run appends one roster record per workbook row.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/ports.h"
#include "session/session.h"
#include "xls/biff_reader.h"

namespace qv {

// A list of texts with check marks (the column and field lists). Items count from 0.
class CheckList {
  public:
    virtual ~CheckList() = default;
    virtual void clear() = 0;
    virtual void addItem(std::string text, int32_t value) = 0;
    virtual int32_t count() const = 0;
    virtual std::string itemText(int32_t item) const = 0;
    virtual int32_t itemValue(int32_t item) const = 0;
    virtual bool checked(int32_t item) const = 0;
    virtual void setChecked(int32_t item, bool checked) = 0;
    virtual int32_t selected() const = 0;  // -1 when nothing is selected
};

class MemoryCheckList : public CheckList {
  public:
    struct Item {
        std::string text;
        int32_t value;
        bool checked;
    };
    void clear() override {
        items.clear();
        selection = -1;
    }
    void addItem(std::string text, int32_t value) override {
        items.push_back({std::move(text), value, false});
    }
    int32_t count() const override { return static_cast<int32_t>(items.size()); }
    std::string itemText(int32_t i) const override {
        return valid(i) ? items[i].text : std::string();
    }
    int32_t itemValue(int32_t i) const override { return valid(i) ? items[i].value : 0; }
    bool checked(int32_t i) const override { return valid(i) && items[i].checked; }
    void setChecked(int32_t i, bool c) override {
        if (valid(i)) items[i].checked = c;
    }
    int32_t selected() const override { return selection; }

    std::vector<Item> items;
    int32_t selection = -1;

  private:
    bool valid(int32_t i) const { return i >= 0 && i < count(); }
};

// The progress bar, the start button and the window itself.
class ImportWindowControls {
  public:
    virtual ~ImportWindowControls() = default;
    virtual void setProgressVisible(bool visible) = 0;
    virtual void setProgressBlocks() = 0;            // block display instead of a smooth bar
    virtual void setProgress(int32_t position) = 0;  // range 0 .. 100
    virtual void setStartEnabled(bool enabled) = 0;
    virtual void pause(int milliseconds) = 0;
    virtual void closeWindow() = 0;
    // False when pause() returns at once: then the run does its work on the calling thread,
    // as nothing would go on meanwhile.
    virtual bool pausesTakeTime() const { return true; }
};

// For running the import without a window: nobody watches the progress bar, so it does not
// wait either.
class NoImportWindow : public ImportWindowControls {
  public:
    void setProgressVisible(bool) override {}
    void setProgressBlocks() override {}
    void setProgress(int32_t) override {}
    void setStartEnabled(bool) override {}
    void pause(int) override {}
    void closeWindow() override {}
    bool pausesTakeTime() const override { return false; }
};

struct ImportControls {
    // The rows of ui::import_window (forms/control_table.h) these stand for.
    TextControl& workbookPath;     // workbookPath: the workbook to import
    TextControl& tablePath;        // hiddenTablePath: the table whose fields are listed
    TextControl& progressCaption;  // progressGroup's caption: what the import is doing
    CheckList& columns;            // columnList: the workbook's column titles
    CheckList& fields;             // fieldList: the roster table's fields
    ImportWindowControls& window;
};

// Whether a dropped file is taken as a workbook to import: its extension is one the open
// dialog lists (.xls, .xlsx, .csv, .txt; any case).
bool isWorkbookFile(const std::filesystem::path& file);

class ImportWindow {
  public:
    ImportWindow(Session& session, ImportControls controls) : s_(session), c_(controls) {}

    // Events, each wired to its control by the front end.
    // The window was created; a workbook dropped on the main window (Session::droppedWorkbook)
    // is taken as though chosen.
    void created();
    void tablePathChanged();  // the hidden table path changed: list the target table's fields
    void fieldChosen();       // an item of the field list was chosen
    void chooseWorkbook();    // chooseButton
    // A file dropped on the window: the workbook to import, its columns listed.
    void workbookDropped(const std::filesystem::path& file);
    void checkAll();      // checkAllButton
    void uncheckAll();    // uncheckAllButton
    void invertChecks();  // invertButton
    // startButton: the import run; closes the window at its end. The roster is written, and
    // the ranked table worked out from it (Session::rankedRoster), while the progress plays.
    void startImport();

    // Column discovery for a workbook path, without the file dialog.
    void listColumns();

    int32_t imported() const { return imported_; }

  private:
    // A workbook as read last, with the size and modification time its file had then.
    struct ReadWorkbook {
        std::filesystem::path path;
        bool stamped = false;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        xls::ReadResult result;
    };
    // The workbook in the file at `path`: the one read last when its file still has the same
    // size and modification time (the run reuses what the column listing read), else read now.
    const xls::ReadResult& workbookAt(const std::filesystem::path& path);

    Session& s_;
    ImportControls c_;
    int32_t imported_ = 0;
    std::optional<ReadWorkbook> read_;
};

}  // namespace qv
