// The program: the main window over the data files in its data folder (beside the program, or
// the user's own when it is installed or its folder takes no files).
#include <windows.h>

#include <commctrl.h>

#include "platform/files.h"
#include "platform/folder_lock.h"
#include "startup/data_folder.h"
#include "text/texts.h"
#include "win/import_dialog.h"
#include "win/main_window.h"
#include "win/proportional_layout.h"
#include "win/wide_text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX controls{sizeof(controls),
                                  ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    const qv::startup::DataFolder data = qv::startup::dataFolderOfThisProgram();
    SetCurrentDirectoryW(data.path.c_str());

    // A second program on the same data folder would undo the first one's work: it brings the
    // first to the front instead, says so, and ends. The lock goes with this process.
    static qv::platform::FolderLock lock;
    if (lock.tryLock(data.path) == qv::platform::FolderLock::State::Busy) {
        if (HWND first = FindWindowW(L"QuorvelMainWindow", nullptr)) {
            if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
            SetForegroundWindow(first);
        }
        MessageBoxW(nullptr, qv::win::wide(qv::texts::window::alreadyRunning).c_str(),
                    qv::win::wide(qv::texts::common::infoCaption).c_str(),
                    MB_OK | MB_ICONINFORMATION);
        return 0;
    }

    // The layout's lists live as long as the program: from start to exit.
    static qv::win::ProportionalLayout layout;

    qv::win::MainWindow::Options options;
    options.programDir = data.path;
    options.layout = &layout;
    options.quitOnClose = true;
    qv::win::MainWindow window(std::move(options));
    window.showImportWindow = [&window] {
        qv::win::ImportDialog::run(window.session(), window.window());
    };
    // 关于, F1 and the 帮助 button: the help page, ending with the version and the data folder.
    window.addAbout([&window, &data] {
        MessageBoxW(window.window(), qv::win::wide(qv::startup::helpText(data)).c_str(),
                    qv::win::wide(qv::texts::help::title).c_str(), MB_OK | MB_ICONINFORMATION);
    });
    ShowWindow(window.window(), show);
    UpdateWindow(window.window());
    if (const std::string note = qv::startup::startNote(data); !note.empty())
        MessageBoxW(window.window(), qv::win::wide(note).c_str(),
                    qv::win::wide(qv::texts::common::infoCaption).c_str(),
                    MB_OK | MB_ICONINFORMATION);

    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        if (window.translateShortcut(m) || window.translateNavigation(m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return static_cast<int>(m.wParam);
}
