// The program: the main window over the data files in the program's own folder.
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <utility>

#include "app/fonts.h"
#include "app/gbk_qstring.h"
#include "app/import_dialog.h"
#include "app/main_window.h"
#include "app/proportional_layout.h"
#include "platform/files.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(QStringLiteral("1.1"));
    QApplication::setFont(qv::app::chineseFont(9));

    // Qt's own dialogs (file dialogs, standard buttons) in Chinese, whatever the system locale.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslator);
    }

    const std::filesystem::path programDir = qv::platform::programDirectory();
    QDir::setCurrent(qv::app::fromPath(programDir));

    // The layout's lists live as long as the application: from start to exit.
    auto* layout = new qv::app::ProportionalLayout(&app);

    qv::app::MainWindow::Options options;
    options.programDir = programDir;
    options.layout = layout;
    qv::app::MainWindow window(std::move(options));
    window.showImportWindow = [&window] {
        qv::app::ImportDialog dialog(window.session(), &window);
        dialog.exec();
    };
    window.show();
    return app.exec();
}
