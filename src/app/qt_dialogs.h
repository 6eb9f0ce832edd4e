// Dialogs over Qt: modal boxes parented to the main window, the wait cursor and the event pump.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "session/ports.h"

class QLineEdit;
class QLabel;

namespace qv::app {

// The integer input box: a prompt, a line edit that takes only digits and '-', OK and Cancel.
class IntegerInputDialog : public QDialog {
    Q_OBJECT
  public:
    IntegerInputDialog(const QString& title, const QString& prompt, const QString& initial,
                       QWidget* parent = nullptr);
    QString value() const;
    QLineEdit* lineEdit() const { return edit_; }

  private:
    QLabel* prompt_;
    QLineEdit* edit_;
};

// The filters as Qt's "desc (pattern pattern);;desc (pattern)".
QString qtFileFilter(const FileFilters& filters);

class QtDialogs : public Dialogs {
  public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}
    ~QtDialogs() override;

    void message(std::string_view text, std::string_view caption) override;
    Answer okCancel(std::string_view text, std::string_view caption) override;
    std::optional<std::string> inputInteger(std::string_view title, std::string_view prompt,
                                            std::string_view initial) override;
    std::optional<std::filesystem::path> openFile(const FileFilters& filters,
                                                  const std::filesystem::path& folder) override;
    std::optional<std::filesystem::path> saveFile(const FileFilters& filters,
                                                  std::string_view defaultExtension,
                                                  std::string_view initialName,
                                                  const std::filesystem::path& folder) override;
    // Sets the wait cursor over the whole application until restoreCursor().
    void waitCursor() override;
    void processEvents() override;

    // Takes back the wait cursor, if set. The window calls it when a command ends; a modal
    // box calls it before it opens, so the user never points at a box with a busy cursor.
    void restoreCursor();
    bool waitCursorShown() const { return waiting_; }

  private:
    QPointer<QWidget> parent_;
    bool waiting_ = false;
};

}  // namespace qv::app
