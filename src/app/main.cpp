// The program: the main window over the data files in the program's own folder.
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <utility>

#include "app/fonts.h"
#include "app/gbk_qstring.h"
#include "app/import_dialog.h"
#include "app/main_window.h"
#include "app/proportional_layout.h"
#include "app/single_instance.h"
#include "platform/files.h"
#include "text/texts.h"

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

    // A second program on the same data folder would undo the first one's work: it brings the
    // first to the front instead, says so, and ends.
    qv::app::SingleInstance instance(programDir);
    if (!instance.first()) {
        instance.raiseFirst();
        QMessageBox::information(nullptr, qv::app::fromGbk(qv::texts::common::infoCaption),
                                 qv::app::fromGbk(qv::texts::window::alreadyRunning));
        return 0;
    }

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
    QObject::connect(&instance, &qv::app::SingleInstance::raiseRequested, &window, [&window] {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
    });
    window.show();
    return app.exec();
}
