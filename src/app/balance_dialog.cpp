/*
 * Lays out the balancing window and runs the search from it. start() turns the fields into a plan
 * with planBalance() and passes runBalance() to run_, blocking until the search ends. Meanwhile
 * the progress callback processes events, which is how a click on Cancel gets to set
 * cancelRequested_; the callback's return value then passes the wish on to the search. running_
 * marks this stretch, in which start() does nothing and reject() cancels instead of closing.
 */
#include "app/balance_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/gbk_qstring.h"
#include "session/balance_window.h"
#include "text/texts.h"

namespace qv::app {

BalanceDialog::BalanceDialog(Session& session, Run run, QWidget* parent)
    : QDialog(parent),
      session_(session),
      run_(std::move(run)),
      path_(new QLineEdit(this)),
      sameName_(new QCheckBox(fromGbk(texts::balance::sameNameSwitch), this)),
      sameSound_(new QCheckBox(fromGbk(texts::balance::sameSoundSwitch), this)),
      seconds_(new QSpinBox(this)),
      seed_(new QLineEdit(this)),
      columns_(new QListWidget(this)),
      bands_(new QSpinBox(this)),
      progress_(new QProgressBar(this)),
      result_(new QPlainTextEdit(this)),
      start_(new QPushButton(fromGbk(texts::balance::start), this)),
      cancel_(new QPushButton(fromGbk(texts::balance::cancel), this)),
      close_(new QPushButton(fromGbk(texts::balance::close), this)) {
    setWindowTitle(fromGbk(texts::balance::title));
    auto* hint = new QLabel(fromGbk(texts::balance::hint), this);
    hint->setWordWrap(true);
    auto* browse = new QPushButton(fromGbk(texts::balance::browse), this);
    seconds_->setRange(kBalanceMinSeconds, kBalanceMaxSeconds);
    seconds_->setValue(kBalanceDefaultSeconds);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    result_->setReadOnly(true);
    // Cancel is enabled only between the start and the end of a search; start() switches it
    // together with the other two buttons.
    cancel_->setEnabled(false);
    // Pressing Enter in a line edit of the dialog then starts the balancing.
    start_->setDefault(true);
    // The seed anybody can type again to redo the balancing (a public draw may pick it).
    seed_->setText(QString::number(balance::kDefaultSeed));
    seed_->setObjectName(QStringLiteral("balanceSeed"));
    choices_ = balanceColumnChoices(session_);
    // Each item appends itself to columns_, one for each choice and in the same order; start()
    // relies on this to match rows with choices_ by index.
    for (const ColumnChoice& choice : choices_) {
        auto* item = new QListWidgetItem(fromGbk(choice.label()), columns_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The list shows a check box only for an item whose check state has been set, so unchosen
        // columns are set to Unchecked explicitly.
        item->setCheckState(choice.chosen ? Qt::Checked : Qt::Unchecked);
    }
    columns_->setObjectName(QStringLiteral("balanceColumns"));
    bands_->setRange(balance::kMinBands, balance::kMaxBands);
    bands_->setValue(balance::kDefaultBands);
    bands_->setObjectName(QStringLiteral("balanceBands"));
    columns_->setMaximumHeight(90);
    path_->setObjectName(QStringLiteral("constraintsPath"));
    start_->setObjectName(QStringLiteral("balanceStart"));
    cancel_->setObjectName(QStringLiteral("balanceCancel"));

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(fromGbk(texts::balance::constraintsFile), this), 0, 0);
    form->addWidget(path_, 0, 1);
    form->addWidget(browse, 0, 2);
    auto* names = new QHBoxLayout;
    names->addWidget(sameName_);
    names->addWidget(sameSound_);
    names->addStretch();
    form->addLayout(names, 1, 0, 1, 3);
    form->addWidget(new QLabel(fromGbk(texts::balance::timeLimit), this), 2, 0);
    form->addWidget(seconds_, 2, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(fromGbk(texts::balance::seedLabel), this), 3, 0);
    form->addWidget(seed_, 3, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(fromGbk(texts::balance::columnsLabel), this), 4, 0, Qt::AlignTop);
    form->addWidget(columns_, 4, 1, 1, 2);
    form->addWidget(new QLabel(fromGbk(texts::balance::bandsLabel), this), 5, 0);
    form->addWidget(bands_, 5, 1, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(cancel_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(form);
    layout->addWidget(progress_);
    layout->addWidget(result_);
    layout->addLayout(buttons);
    resize(560, 520);

    // When no file comes back from the file dialog, the path already typed stays.
    connect(browse, &QPushButton::clicked, this, [this] {
        if (const auto file = session_.ui.dialogs.openFile(texts::balance::constraintsFilter)) {
            // The name goes through UTF-8 and not the system's narrow encoding, which may lack
            // some of its characters. u8string() holds char8_t, hence the cast for QString.
            const std::u8string name = file->u8string();
            path_->setText(QString::fromUtf8(reinterpret_cast<const char*>(name.data()),
                                             static_cast<qsizetype>(name.size())));
        }
    });
    connect(start_, &QPushButton::clicked, this, &BalanceDialog::start);
    connect(cancel_, &QPushButton::clicked, this, &BalanceDialog::cancel);
    // Close calls accept() and so goes past the check in reject(); this is why start() disables
    // the button while a search runs.
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

void BalanceDialog::start() {
    // Events are processed during a search, so a second call could arrive inside the first and
    // would nest another search in it.
    if (running_) return;
    // Blanks around the path are dropped; a box holding nothing else gives planBalance() an empty
    // path.
    const QString path = path_->text().trimmed();
    std::vector<ColumnChoice> chosen;
    // Row i of the list stands for choices_[i]; the second bound keeps the index inside the vector
    // should the list hold more rows.
    for (int i = 0; i < columns_->count() && i < static_cast<int>(choices_.size()); ++i)
        if (columns_->item(i)->checkState() == Qt::Checked) chosen.push_back(choices_[i]);
    const auto plan =
        planBalance(session_.ui.dialogs, path.isEmpty() ? std::filesystem::path() : toPath(path),
                    sameName_->isChecked(), seconds_->value(), toGbk(seed_->text()), chosen,
                    sameSound_->isChecked(), bands_->value());
    if (!plan) return;  // the constraints file could not be read; the message said why

    running_ = true;
    // Cleared before the search begins: a request left over from an earlier run would make the
    // first progress report ask for a stop.
    cancelRequested_ = false;
    start_->setEnabled(false);
    close_->setEnabled(false);
    cancel_->setEnabled(true);
    progress_->setValue(0);
    result_->clear();
    // Stays empty if run_ doesn't carry out the command, and the result box then stays empty too.
    std::optional<std::string> said;
    // The lambda holds references to said and plan, which live in this call, so run_ must finish
    // it before returning and not keep it for later.
    run_([&] {
        said = runBalance(session_, *plan, [this](double used) {
            // The share used becomes a whole percentage with the fraction cut off: 0.5 shows 50
            // and 0.999 shows 99.
            progress_->setValue(static_cast<int>(used * 100));
            QApplication::processEvents();  // repaint, and hear the Cancel button
            // Read after the events were processed, so a click heard just now already counts in
            // this report. False asks the search to stop; between two reports a click isn't
            // noticed.
            return !cancelRequested_;
        });
    });
    running_ = false;
    start_->setEnabled(true);
    close_->setEnabled(true);
    cancel_->setEnabled(false);
    progress_->setValue(100);
    if (said) result_->setPlainText(fromGbk(*said));  // else the command said why
}

// During a search the window stays open, so that start() can still show what the search said; a
// further Esc after it has ended closes the window.
void BalanceDialog::reject() {
    if (running_) {
        cancel();
        return;
    }
    QDialog::reject();
}

}  // namespace qv::app
