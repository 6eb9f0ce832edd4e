#include "app/proportional_layout.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <algorithm>
#include <deque>
#include <utility>

#include "forms/layout_ratios.h"

namespace qv::app {

namespace {

// Widgets whose children the program places itself.
bool isContainer(const QWidget* w) {
    return qobject_cast<const QGroupBox*>(w) != nullptr ||
           w->metaObject() == &QWidget::staticMetaObject ||
           w->metaObject() == &QFrame::staticMetaObject;
}

}  // namespace

std::vector<QWidget*> ProportionalLayout::controlsOf(QWidget* window) {
    std::vector<QWidget*> found;
    std::deque<QWidget*> queue{window};
    while (!queue.empty()) {
        QWidget* head = queue.front();
        queue.pop_front();
        for (QObject* child : head->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w == nullptr || w->isWindow()) continue;  // dialogs are windows of their own
            found.push_back(w);
            if (isContainer(w)) queue.push_back(w);
        }
    }
    return found;
}

void ProportionalLayout::capture(QWidget* window) {
    if (window == nullptr) return;
    for (QWidget* w : controlsOf(window)) {
        const auto seen = captured_.constFind(w);
        if (seen != captured_.constEnd() && !seen->isNull()) continue;
        const QWidget* parent = w->parentWidget();
        const QRect area = parent->contentsRect();
        const QRect g = w->geometry();
        const bool combo = qobject_cast<QComboBox*>(w) != nullptr;
        const auto ratios =
            layout::ratiosOf({g.x() - area.x(), g.y() - area.y(), g.width(), g.height()},
                             area.width(), area.height(), combo);
        if (!ratios) continue;  // again once its parent has a size
        entries_.push_back({w, ratios->x, ratios->y, ratios->width, ratios->height, combo, window});
        captured_.insert(w, w);
    }
    if (followed_ != window) {
        window->installEventFilter(this);
        followed_ = window;
        ++filterInstalls_;
    }
}

bool ProportionalLayout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == followed_) apply(followed_);
    return false;  // the window handles its resize after us
}

void ProportionalLayout::apply(QWidget* window) {
    // Entries of destroyed controls go first, from the last to the first.
    for (auto i = entries_.size(); i-- > 0;) {
        if (entries_[i].widget.isNull()) entries_.erase(entries_.begin() + static_cast<long>(i));
    }
    for (auto it = captured_.begin(); it != captured_.end();) {
        it = it->isNull() ? captured_.erase(it) : std::next(it);
    }
    // Then outer controls before the ones nested in them, so that a control inside a group
    // box is placed in the group box's new area, not in the old one. A control can be
    // captured before its group box (when the window had no area yet), so the capture
    // order alone does not give that.
    std::vector<std::pair<int, const Entry*>> byDepth;
    byDepth.reserve(entries_.size());
    for (const Entry& e : entries_) {
        if (e.owner != window) continue;
        int depth = 0;
        for (const QWidget* p = e.widget->parentWidget(); p && p != window; p = p->parentWidget())
            ++depth;
        byDepth.emplace_back(depth, &e);
    }
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, e] : byDepth) {
        QWidget* w = e->widget.data();
        if (w->parentWidget() == nullptr) continue;
        const QRect area = w->parentWidget()->contentsRect();
        const layout::Rect r = layout::placeIn({e->x, e->y, e->width, e->height, e->comboBox},
                                               area.width(), area.height());
        w->setGeometry(area.x() + r.x, area.y() + r.y, r.width, r.height);
    }
}

}  // namespace qv::app
