// The native main window as the window tests drive it: a data folder of its own, scripted
// dialogs and never the machine's pins file; shown, with its first messages handled.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "win/main_window.h"
#include "win/proportional_layout.h"
#include "win/win_dialogs.h"
#include "win_support.h"

namespace qv::testing {

class MainWindowFixture : public ::testing::Test {
  protected:
    // `followsItsSize`: the window moves its controls with the fixture's proportional layout
    // when it is resized.
    explicit MainWindowFixture(bool followsItsSize = false) : followsItsSize_(followsItsSize) {}

    void SetUp() override {
        initCommonControls();
        win::MainWindow::Options options;
        options.programDir = dir_.path();
        options.dialogs = &dialogs_;
        if (followsItsSize_) options.layout = &layout_;
        window_ = std::make_unique<win::MainWindow>(std::move(options));
        window_->session().paths.pins = dir_.path() / "h.ini";
        ShowWindow(window_->window(), SW_SHOWNORMAL);
        pump();
    }

    void TearDown() override {
        win::onDialogShown = nullptr;
        window_.reset();
        pump();
    }

    TempDir dir_;
    ScriptedDialogs dialogs_;
    win::ProportionalLayout layout_;  // outlives the window
    std::unique_ptr<win::MainWindow> window_;

  private:
    bool followsItsSize_;
};

}  // namespace qv::testing
