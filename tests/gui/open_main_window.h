// The main window as the Qt window tests open it: over a folder of the test's own, with the
// real commands behind it and scripted dialogs, shown.
#pragma once

#include <QString>
#include <QtTest>
#include <memory>

#include "app/gbk_qstring.h"
#include "app/main_window.h"

namespace qv::testing {

// Null when the window was never exposed.
inline std::unique_ptr<app::MainWindow> openMainWindow(const QString& dir, Dialogs* dialogs) {
    app::MainWindow::Options options;
    options.programDir = app::toPath(dir);
    options.dialogs = dialogs;
    auto window = std::make_unique<app::MainWindow>(std::move(options));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    return window;
}

}  // namespace qv::testing
