#include "app/balance_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/gbk_qstring.h"
#include "balance/rules_file.h"
#include "text/texts.h"
#include "ui/commands.h"

namespace qv::app {

BalanceDialog::BalanceDialog(Session& session, Run run, QWidget* parent)
    : QDialog(parent),
      session_(session),
      run_(std::move(run)),
      path_(new QLineEdit(this)),
      sameName_(new QCheckBox(fromGbk(texts::balance::sameNameSwitch), this)),
      seconds_(new QSpinBox(this)),
      progress_(new QProgressBar(this)),
      result_(new QPlainTextEdit(this)),
      start_(new QPushButton(fromGbk(texts::balance::start), this)),
      cancel_(new QPushButton(fromGbk(texts::balance::cancel), this)),
      close_(new QPushButton(fromGbk(texts::balance::close), this)) {
    setWindowTitle(fromGbk(texts::balance::title));
    auto* hint = new QLabel(fromGbk(texts::balance::hint), this);
    hint->setWordWrap(true);
    auto* browse = new QPushButton(fromGbk(texts::balance::browse), this);
    seconds_->setRange(1, 600);
    seconds_->setValue(10);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    result_->setReadOnly(true);
    cancel_->setEnabled(false);
    start_->setDefault(true);
    path_->setObjectName(QStringLiteral("constraintsPath"));
    start_->setObjectName(QStringLiteral("balanceStart"));
    cancel_->setObjectName(QStringLiteral("balanceCancel"));

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(fromGbk(texts::balance::constraintsFile), this), 0, 0);
    form->addWidget(path_, 0, 1);
    form->addWidget(browse, 0, 2);
    form->addWidget(sameName_, 1, 0, 1, 3);
    form->addWidget(new QLabel(fromGbk(texts::balance::timeLimit), this), 2, 0);
    form->addWidget(seconds_, 2, 1, Qt::AlignLeft);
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
    resize(560, 420);

    connect(browse, &QPushButton::clicked, this, [this] {
        if (const auto file = session_.ui.dialogs.openFile(texts::balance::constraintsFilter)) {
            const std::u8string name = file->u8string();
            path_->setText(QString::fromUtf8(reinterpret_cast<const char*>(name.data()),
                                             static_cast<qsizetype>(name.size())));
        }
    });
    connect(start_, &QPushButton::clicked, this, &BalanceDialog::start);
    connect(cancel_, &QPushButton::clicked, this, &BalanceDialog::cancel);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

void BalanceDialog::start() {
    if (running_) return;
    balance::Request request;
    request.sameNameApart = sameName_->isChecked();
    request.seconds = seconds_->value();
    QString notes;
    if (!path_->text().trimmed().isEmpty()) {
        std::string why;
        const auto rules = balance::readRulesFile(toPath(path_->text().trimmed()), why);
        if (!rules) {
            session_.ui.dialogs.message(why, texts::common::infoCaption);
            return;
        }
        request.rules = rules->rules;
        for (int32_t row : rules->badRows)
            notes += fromGbk(balance::describeBadRow(row)) + QLatin1Char('\n');
    }

    running_ = true;
    cancelRequested_ = false;
    start_->setEnabled(false);
    close_->setEnabled(false);
    cancel_->setEnabled(true);
    progress_->setValue(0);
    result_->clear();
    std::optional<balance::Outcome> outcome;
    run_([&] {
        outcome = commands::balanceDivision(session_, request, [this](double used) {
            progress_->setValue(static_cast<int>(used * 100));
            QApplication::processEvents();  // repaint, and hear the Cancel button
            return !cancelRequested_;
        });
    });
    running_ = false;
    start_->setEnabled(true);
    close_->setEnabled(true);
    cancel_->setEnabled(false);
    progress_->setValue(100);
    if (!outcome) return;  // the command said why
    result_->setPlainText(notes + (outcome->cancelled
                                       ? fromGbk(texts::balance::cancelled)
                                       : fromGbk(commands::describeBalance(*outcome))));
}

void BalanceDialog::reject() {
    if (running_) {
        cancel();
        return;
    }
    QDialog::reject();
}

}  // namespace qv::app
