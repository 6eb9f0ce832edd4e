/*
 * Answers the program's requests for messages, questions, numbers and file names with modal Qt
 * boxes. Texts arrive as GBK, are turned into QString for the widgets, and typed text goes back as
 * GBK; a cancelled input or file box gives nullopt. The wait cursor is application-wide, so
 * waiting_ records whether this object has set it, and each request that opens a box takes it back
 * first.
 */
#include "app/qt_dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <QVBoxLayout>

#include "app/gbk_qstring.h"
#include "text/texts.h"

namespace qv::app {

namespace {

// Converted during static initialisation, before the application object exists, so fromGbk must
// not depend on one.
const QString kOk = fromGbk(texts::dialogs::ok);
const QString kCancel = fromGbk(texts::dialogs::cancel);

QString captionOrInfo(std::string_view caption) {
    return fromGbk(caption.empty() ? kInfoCaption : caption);
}

}  // namespace

IntegerInputDialog::IntegerInputDialog(const QString& title, const QString& prompt,
                                       const QString& initial, QWidget* parent)
    : QDialog(parent), prompt_(new QLabel(prompt, this)), edit_(new QLineEdit(this)) {
    setWindowTitle(title);
    // Removes the "?" button that Windows can show in a dialog's title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    prompt_->setWordWrap(true);
    // This limits the characters, not the form: "-12", "3-4", "-" and an empty text all pass, so
    // the caller still has to parse the value.
    edit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9]*")), edit_));
    edit_->setText(initial);  // not validated: shown as the caller gave it
    // With the text selected, the first key typed replaces the initial value.
    edit_->selectAll();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(kOk);
    buttons->button(QDialogButtonBox::Cancel)->setText(kCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(edit_);
    layout->addWidget(buttons);
    setMinimumWidth(300);
    edit_->setFocus();
}

QString IntegerInputDialog::value() const {
    return edit_->text();
}

QString qtFileFilter(const FileFilters& filters) {
    QStringList out;
    for (const FileFilter& f : filters) {
        QStringList patterns;
        for (const std::string& p : f.patterns) patterns << fromGbk(p);
        // A description "Tables" with the patterns *.xls and *.csv becomes "Tables (*.xls *.csv)".
        out << fromGbk(f.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QtDialogs::~QtDialogs() {
    // An override cursor belongs to the application and would outlive this object.
    restoreCursor();
}

void QtDialogs::message(std::string_view text, std::string_view caption) {
    restoreCursor();
    // parent_ becomes null if the window is destroyed, and the box then opens without a parent.
    QMessageBox box(QMessageBox::NoIcon, captionOrInfo(caption), fromGbk(text), QMessageBox::Ok,
                    parent_);
    box.button(QMessageBox::Ok)->setText(kOk);
    box.exec();
}

Answer QtDialogs::okCancel(std::string_view text, std::string_view caption) {
    restoreCursor();
    QMessageBox box(QMessageBox::NoIcon, captionOrInfo(caption), fromGbk(text),
                    QMessageBox::Ok | QMessageBox::Cancel, parent_);
    box.button(QMessageBox::Ok)->setText(kOk);
    box.button(QMessageBox::Cancel)->setText(kCancel);
    box.setDefaultButton(QMessageBox::Ok);
    // Escape and the title bar's close button count as Cancel, while Enter takes the default, OK.
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

std::optional<std::string> QtDialogs::inputInteger(std::string_view title, std::string_view prompt,
                                                   std::string_view initial) {
    restoreCursor();
    IntegerInputDialog dialog(fromGbk(title), fromGbk(prompt), fromGbk(initial), parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // An accepted empty field gives an empty string, which is distinct from the nullopt of a
    // cancel.
    return toGbk(dialog.value());
}

std::optional<std::filesystem::path> QtDialogs::openFile(const FileFilters& filters,
                                                         const std::filesystem::path& folder) {
    restoreCursor();
    const QString name =
        QFileDialog::getOpenFileName(parent_, QString(), fromPath(folder), qtFileFilter(filters));
    // Qt reports a cancelled box as an empty name.
    if (name.isEmpty()) return std::nullopt;
    return toPath(name);
}

std::optional<std::filesystem::path> QtDialogs::saveFile(const FileFilters& filters,
                                                         std::string_view defaultExtension,
                                                         std::string_view initialName,
                                                         const std::filesystem::path& folder) {
    restoreCursor();
    // The static getSaveFileName takes no default suffix, so the dialog is set up by hand.
    QFileDialog dialog(parent_);
    // With an empty folder the dialog keeps Qt's own starting directory.
    if (!folder.empty()) dialog.setDirectory(fromPath(folder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(qtFileFilter(filters));
    // With the suffix "xls", a typed "list" comes back as "list.xls"; a name that already has a
    // suffix keeps it.
    dialog.setDefaultSuffix(fromGbk(defaultExtension));  // Qt drops the leading '.'
    dialog.selectFile(fromGbk(initialName));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return toPath(chosen.front());
}

void QtDialogs::waitCursor() {
    // Qt stacks override cursors, and each one needs its own restore. Setting it once, however
    // often this is called, lets a single restoreCursor() undo it.
    if (waiting_) return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    waiting_ = true;
}

void QtDialogs::restoreCursor() {
    // Without this check, a call with no wait cursor set could remove an override cursor that
    // other code had put on the stack.
    if (!waiting_) return;
    QApplication::restoreOverrideCursor();
    waiting_ = false;
}

void QtDialogs::processEvents() {
    // The class name is needed, as a bare processEvents() would call this method again without
    // end. Pending clicks and keys are handled before this returns, so their handlers can run in
    // the middle of the caller's work.
    QCoreApplication::processEvents();
}

}  // namespace qv::app
