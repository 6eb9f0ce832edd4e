// The program: the main window over the data files in its data folder (beside the program, or
// the user's own when it is installed or its folder takes no files).
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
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
#include "startup/data_folder.h"
#include "text/texts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(QString::fromLatin1(
        qv::startup::version().data(), static_cast<qsizetype>(qv::startup::version().size())));
    QApplication::setFont(qv::app::chineseFont(9));

    // Qt's own dialogs (file dialogs, standard buttons) in Chinese, whatever the system locale:
    // their texts from Qt's translations, dates and file type names from the locale. Where the
    // desktop has a file dialog of its own, Qt shows that one.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    QTranslator qtTranslator;
    if (qtTranslator.load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslator);
    }

    const qv::startup::DataFolder data = qv::startup::dataFolderOfThisProgram();
    QDir::setCurrent(qv::app::fromPath(data.path));

    // A second program on the same data folder would undo the first one's work: it brings the
    // first to the front instead, says so, and ends.
    qv::app::SingleInstance instance(data.path);
    if (!instance.first()) {
        instance.raiseFirst();
        QMessageBox::information(nullptr, qv::app::fromGbk(qv::texts::common::infoCaption),
                                 qv::app::fromGbk(qv::texts::window::alreadyRunning));
        return 0;
    }

    // The layout's lists live as long as the application: from start to exit.
    auto* layout = new qv::app::ProportionalLayout(&app);

    qv::app::MainWindow::Options options;
    options.programDir = data.path;
    options.layout = layout;
    qv::app::MainWindow window(std::move(options));
    window.showImportWindow = [&window] {
        qv::app::ImportDialog dialog(window.session(), &window);
        dialog.exec();
    };
    // 帮助 (F1, the 帮助 button) ends with what 关于 says: the version and the data folder.
    using qv::app::fromGbk;
    window.showHelp = [&window, &data] {
        QMessageBox::information(&window, fromGbk(qv::texts::help::title),
                                 fromGbk(qv::startup::helpText(data))
                                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    };
    // 关于: the menu of a right click on the window's background.
    auto* about =
        new QAction(fromGbk(qv::texts::dataFolder::aboutCaption) + QStringLiteral("..."), &window);
    QObject::connect(about, &QAction::triggered, &window, [&window, &data] {
        QMessageBox::information(&window, fromGbk(qv::texts::dataFolder::aboutCaption),
                                 fromGbk(qv::startup::aboutText(data))
                                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    });
    window.addAction(about);
    window.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&window, &QWidget::customContextMenuRequested, &window,
                     [&window, about](const QPoint& at) {
                         QMenu menu(&window);
                         menu.addAction(about);
                         menu.exec(window.mapToGlobal(at));
                     });
    QObject::connect(&instance, &qv::app::SingleInstance::raiseRequested, &window, [&window] {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
    });
    window.show();
    if (const std::string note = qv::startup::startNote(data); !note.empty())
        QMessageBox::information(&window, fromGbk(qv::texts::common::infoCaption), fromGbk(note));
    return app.exec();
}
