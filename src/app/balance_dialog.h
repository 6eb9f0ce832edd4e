// The balancing window: the constraints file, the same-name switch, the time limit, the seed, the
// columns to balance and the number of score bands; a progress bar and Cancel while the search runs
// (the window keeps repainting); then the spreads before and after and every request not met.
#pragma once

#include <QDialog>
#include <functional>

#include "session/balance_window.h"
#include "session/session.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace qv::app {

class BalanceDialog : public QDialog {
    Q_OBJECT
  public:
    using Run = std::function<void(const std::function<void()>&)>;
    BalanceDialog(Session& session, Run run, QWidget* parent = nullptr);

    // Runs the balancing with the choices made; what it said stands in result().
    void start();
    void cancel() { cancelRequested_ = true; }
    QPlainTextEdit* result() const { return result_; }
    QLineEdit* constraintsPath() const { return path_; }
    QCheckBox* sameName() const { return sameName_; }
    QCheckBox* sameSound() const { return sameSound_; }
    QSpinBox* seconds() const { return seconds_; }
    QLineEdit* seed() const { return seed_; }
    QListWidget* columns() const { return columns_; }
    QSpinBox* bands() const { return bands_; }
    QProgressBar* progress() const { return progress_; }

  protected:
    void reject() override;  // Esc or the close box: cancels a running search first

  private:
    Session& session_;
    Run run_;
    bool running_ = false;
    bool cancelRequested_ = false;
    QLineEdit* path_;
    QCheckBox* sameName_;
    QCheckBox* sameSound_;
    std::vector<ColumnChoice> choices_;  // the rows of the column list, in order
    QSpinBox* seconds_;
    QLineEdit* seed_;
    QListWidget* columns_;
    QSpinBox* bands_;  // how many score bands each banded column is split into
    QProgressBar* progress_;
    QPlainTextEdit* result_;
    QPushButton* start_;
    QPushButton* cancel_;
    QPushButton* close_;
};

}  // namespace qv::app
