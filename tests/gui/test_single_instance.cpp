// One program at a time in a data folder: the second finds the folder held and brings the
// first to the front; once the first has ended, the next one starts as the first.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/gbk_qstring.h"
#include "app/single_instance.h"

class SingleInstanceTest : public QObject {
    Q_OBJECT
  private slots:
    void aSecondProgramRaisesTheFirst() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::filesystem::path folder = qv::app::toPath(dir.path());
        auto first = std::make_unique<qv::app::SingleInstance>(folder);
        QVERIFY(first->first());
        QSignalSpy raised(first.get(), &qv::app::SingleInstance::raiseRequested);

        // The same folder spelled another way is the same folder.
        qv::app::SingleInstance second(folder / "." / "");
        QVERIFY(!second.first());
        QVERIFY(second.raiseFirst());
        QVERIFY(raised.wait());

        // Another folder is no concern of the first.
        QTemporaryDir other;
        qv::app::SingleInstance elsewhere(qv::app::toPath(other.path()));
        QVERIFY(elsewhere.first());

        first.reset();  // the first program ends
        qv::app::SingleInstance next(folder);
        QVERIFY(next.first());
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "test_single_instance.moc"
