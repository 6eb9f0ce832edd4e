// The proportional layout: on the main window, and on a small window with a group box.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>

#include "app/gbk_qstring.h"
#include "app/main_window.h"
#include "app/proportional_layout.h"
#include "support/scripted_dialogs.h"

using qv::app::MainWindow;
using qv::app::ProportionalLayout;

namespace {

// A window that tells the layout about its size changes, as the main window does.
class Host : public QWidget {
  public:
    // The host keeps a plain reference, so the layout must outlive it; callers declare the layout
    // first, which makes C++ destroy it last.
    explicit Host(ProportionalLayout& layout) : layout_(layout) {}

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // Runs on each size event, including the first one that show() brings, so capture() has to
        // cope with being called again for the same window.
        layout_.capture(this);
    }

  private:
    ProportionalLayout& layout_;
};

// Maps object name to geometry, in the window's own coordinates. Unnamed children are skipped, and
// because whole maps are compared, a control that appears or vanishes fails a test just as a moved
// one does.
std::map<QString, QRect> geometries(const QWidget* window) {
    std::map<QString, QRect> out;
    for (QWidget* w : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->objectName().isEmpty()) out[w->objectName()] = w->geometry();
    }
    return out;
}

const QStringList kNeverShown = {
    QStringLiteral("超级列表框1"), QStringLiteral("编辑框1"),   QStringLiteral("透明标签1"),
    QStringLiteral("编辑框2"),     QStringLiteral("透明标签2"), QStringLiteral("按钮2"),
    QStringLiteral("按钮1"),       QStringLiteral("导入"),      QStringLiteral("分班"),
    QStringLiteral("查看"),        QStringLiteral("透明标签6")};

}  // namespace

// init() builds a fresh folder, layout and window before each test and leaves the window unshown;
// the tests then drive it by size changes and read the outcome from the layout's entries and the
// children's geometry.
class LayoutTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    qv::testing::ScriptedDialogs dialogs_;
    std::unique_ptr<ProportionalLayout> layout_;
    std::unique_ptr<MainWindow> window_;

    // A window system may apply a new size later, so this runs the event loop until the size has
    // arrived; checks made after it see the layout's result.
    void resizeTo(QWidget* w, QSize size) {
        w->resize(size);
        QTRY_COMPARE(w->size(), size);
    }

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        layout_ = std::make_unique<ProportionalLayout>();
        MainWindow::Options options;
        options.programDir = qv::app::toPath(dir_->path());
        options.dialogs = &dialogs_;
        // The test owns the layout and passes a raw pointer, which lets it look at entries() and
        // filterInstalls() while the window uses it.
        options.layout = layout_.get();
        window_ = std::make_unique<MainWindow>(std::move(options));
    }

    void cleanup() {
        // The window goes first because it was given a raw pointer to the layout.
        window_.reset();
        layout_.reset();
    }

    void firstSizeEventCapturesAndMovesNothing() {
        // Taken before show(), so that it holds the geometry the constructor gave, untouched by
        // any size event.
        const auto before = geometries(window_.get());
        QVERIFY(layout_->entries().empty());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QCOMPARE(geometries(window_.get()), before);
        QCOMPARE(layout_->filterInstalls(), 1);

        // The 21 controls of the window, the balance report's picture button and the three
        // command buttons (调整, 均衡优化, 帮助), none of the parts Qt builds them from.
        QCOMPARE(layout_->entries().size(), 25u);
        for (const auto& e : layout_->entries()) {
            QVERIFY(e.widget);
            QCOMPARE(e.widget->parentWidget(), window_.get());
            // On failure the message gives the class name, since a widget without an object name
            // could not be identified otherwise.
            QVERIFY2(!e.widget->objectName().isEmpty(), e.widget->metaObject()->className());
            QCOMPARE(e.owner.data(), window_.get());
        }
    }

    void scalesEveryControlWithTheWindow() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        const QSize design = window_->size();
        const auto before = geometries(window_.get());

        // Only the width doubles, so x and width must double while y and height stay. A grid at x
        // -2 with width 520 goes to x -4 and width 1040. The whole factor keeps rounding out of
        // the comparison.
        resizeTo(window_.get(), QSize(design.width() * 2, design.height()));
        for (const auto& [name, g] : geometries(window_.get())) {
            const QRect& was = before.at(name);
            QCOMPARE(g, QRect(was.x() * 2, was.y(), was.width() * 2, was.height()));
        }
        // The hidden buttons lay beyond the right edge and still do.
        QVERIFY(window_->findChild<QWidget*>(QStringLiteral("按钮2"))->x() > window_->width());

        // The width returns to the design value in the same step, so this also checks that
        // horizontal places come back exactly and are not scaled from the already doubled ones.
        resizeTo(window_.get(), QSize(design.width(), design.height() * 2));
        for (const auto& [name, g] : geometries(window_.get())) {
            const QRect& was = before.at(name);
            QCOMPARE(g, QRect(was.x(), was.y() * 2, was.width(), was.height() * 2));
        }

        resizeTo(window_.get(), design);
        QCOMPARE(geometries(window_.get()), before);
    }

    void emptyAreaCollapsesEveryControlAndRestoringBringsThemBack() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        const QSize design = window_->size();
        const auto before = geometries(window_.get());
        // A client area of 0 x 0, as a window system may report for a minimised window.
        window_->setMinimumSize(0, 0);
        resizeTo(window_.get(), QSize(0, 0));
        for (const auto& e : layout_->entries()) {
            QCOMPARE(e.widget->pos(), QPoint(0, 0));
            QCOMPARE(e.widget->size(), QSize(0, 0));
        }
        // Collapsed controls have no proportions left in their geometry, so this can succeed only
        // if the entries keep the places captured earlier.
        resizeTo(window_.get(), design);
        QCOMPARE(geometries(window_.get()), before);
    }

    void resizingManyTimesKeepsOneEntryPerControl() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        const auto count = layout_->entries().size();
        // The sizes run from 437 x 323 to 1510 x 990, and each step brings a size event on which a
        // control could wrongly be captured a second time.
        for (int i = 1; i <= 30; ++i) resizeTo(window_.get(), QSize(400 + 37 * i, 300 + 23 * i));
        QCOMPARE(layout_->entries().size(), count);
        QCOMPARE(layout_->filterInstalls(), 1);
    }

    void laterControlsJoinAndDestroyedOnesLeave() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        const auto count = layout_->entries().size();
        auto* extra = new QLabel(QStringLiteral("新"), window_.get());
        extra->setGeometry(100, 100, 50, 20);
        // The label is captured during this size event, against 1000 x 600, which is the base for
        // the doubling checked below. It was never shown, so being hidden does not keep a control
        // out.
        resizeTo(window_.get(), QSize(1000, 600));
        QCOMPARE(layout_->entries().size(), count + 1);
        QCOMPARE(layout_->entries().back().widget.data(), extra);

        resizeTo(window_.get(), QSize(2000, 1200));
        QCOMPARE(extra->geometry(), QRect(200, 200, 100, 40));
        // Deleting the label also takes it off its parent's child list; its entry has to be gone
        // after the next size event.
        delete extra;
        resizeTo(window_.get(), QSize(900, 500));
        QCOMPARE(layout_->entries().size(), count);
        for (const auto& e : layout_->entries()) QVERIFY(e.widget);
    }

    void neverShownControlsStayHidden() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        resizeTo(window_.get(), QSize(1500, 900));
        resizeTo(window_.get(), QSize(300, 200));
        window_->showMaximized();
        // Maximising may finish after the call returns, so the event loop gets a moment to deliver
        // the new size.
        QTest::qWait(50);
        for (const QString& name : kNeverShown) {
            QWidget* w = window_->findChild<QWidget*>(name);
            QVERIFY2(w && !w->isVisible(), qPrintable(name));
        }
        // Children of an unshown window count as invisible too, so this proves that the window is
        // up and the checks above mean something.
        QVERIFY(window_->findChild<QWidget*>(QStringLiteral("超级列表框2"))->isVisible());
    }

    // Controls inside a group box follow the group box's new area; the parts a table or an
    // edit box is made of are left to it; nothing is captured against an empty area.
    void nestedControlsAndBuiltInParts() {
        ProportionalLayout layout;
        Host host(layout);
        host.setMinimumSize(0, 0);
        host.resize(300, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(layout.filterInstalls(), 1);

        auto* group = new QGroupBox(QStringLiteral("选择"), &host);
        auto* inner = new QPushButton(QStringLiteral("全选"), group);
        auto* edit = new QLineEdit(&host);
        auto* table = new QTableView(&host);
        group->setGeometry(20, 40, 200, 160);
        inner->setGeometry(10, 30, 80, 20);
        edit->setGeometry(240, 40, 100, 24);
        table->setGeometry(240, 80, 150, 120);
        // A child created after its parent was shown stays hidden until show() is called on it.
        for (QWidget* w : std::initializer_list<QWidget*>{group, inner, edit, table}) w->show();
        // Returns the widgets in entry order, so the comparisons below check the order of capture
        // as well as the members.
        const auto capturedNow = [&] {
            std::vector<QWidget*> out;
            for (const auto& e : layout.entries()) out.push_back(e.widget.data());
            return out;
        };
        // Against the empty window nothing is captured; the group box still has its area.
        resizeTo(&host, QSize(0, 0));
        QCOMPARE(capturedNow(), std::vector<QWidget*>{inner});
        QCOMPARE(group->geometry(), QRect(20, 40, 200, 160));

        // The three direct children are captured now, against 400 x 300, and come after the inner
        // button, which keeps its earlier entry.
        resizeTo(&host, QSize(400, 300));
        QCOMPARE(capturedNow(), (std::vector<QWidget*>{inner, group, edit, table}));

        // Title and frame sizes depend on the style, so the expected place of the inner button is
        // worked out from the measured areas.
        const QRect area = group->contentsRect();
        resizeTo(&host, QSize(800, 600));
        QCOMPARE(group->geometry(), QRect(40, 80, 400, 320));
        const QRect grown = group->contentsRect();
        // Divides before multiplying and cuts off the fraction: 10 of 192 scaled to 392 is 20.4,
        // giving 20.
        const auto scaled = [](int v, int from, int to) { return int(double(v) / from * to); };
        // The offset inside the contents area is scaled, then added to the new area's origin. With
        // an area at x 2, width 196, growing to x 2, width 396, the button's x of 10 becomes 2 +
        // int(8 / 196 * 396) = 18.
        QCOMPARE(inner->geometry(),
                 QRect(grown.x() + scaled(10 - area.x(), area.width(), grown.width()),
                       grown.y() + scaled(30 - area.y(), area.height(), grown.height()),
                       scaled(80, area.width(), grown.width()),
                       scaled(20, area.height(), grown.height())));
        QCOMPARE(table->geometry(), QRect(480, 160, 300, 240));
        QCOMPARE(layout.entries().size(), 4u);
    }
};

// Supplies main() and the QApplication the widgets need; the moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(LayoutTest)
#include "test_layout.moc"
