// The program: the main window over the data files in the program's own folder.
#include <windows.h>

#include <commctrl.h>

#include "platform/files.h"
#include "win/import_dialog.h"
#include "win/main_window.h"
#include "win/proportional_layout.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX controls{sizeof(controls),
                                  ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    const std::filesystem::path programDir = qv::platform::programDirectory();
    SetCurrentDirectoryW(programDir.c_str());

    // The layout's lists live as long as the program: from start to exit.
    static qv::win::ProportionalLayout layout;

    qv::win::MainWindow::Options options;
    options.programDir = programDir;
    options.layout = &layout;
    options.quitOnClose = true;
    qv::win::MainWindow window(std::move(options));
    window.showImportWindow = [&window] {
        qv::win::ImportDialog::run(window.session(), window.window());
    };
    ShowWindow(window.window(), show);
    UpdateWindow(window.window());

    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        if (window.translateShortcut(m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return static_cast<int>(m.wParam);
}
