// Keeps every control of a window at the same fraction of its parent's area as when the
// layout first saw it, so the whole window scales when the user resizes it.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace qv::app {

class ProportionalLayout : public QObject {
    Q_OBJECT
  public:
    struct Entry {
        QPointer<QWidget> widget;
        double x;       // left edge in the parent's contents rectangle / its width
        double y;       // top edge / the parent's height
        double width;   // width / the parent's width
        double height;  // height / the parent's height; a combo box keeps its pixel height
        bool comboBox;
        QPointer<QWidget> owner;  // the window whose resizing moves the widget
    };

    explicit ProportionalLayout(QObject* parent = nullptr) : QObject(parent) {}

    // The window's size-changed handler: every control not seen before gets an entry with
    // its present geometry; entries already made never change. The first call also starts
    // following the window's resizes.
    void capture(QWidget* window);

    const std::vector<Entry>& entries() const { return entries_; }
    // How often the layout started following a window's resizes.
    int filterInstalls() const { return filterInstalls_; }

    // The controls of `window` the layout handles, breadth first, children in their order:
    // the program's own controls and those inside its group boxes and plain containers,
    // not the parts a Qt control is built from (those follow their control).
    static std::vector<QWidget*> controlsOf(QWidget* window);

  protected:
    // Runs before the window's own resize handling.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void apply(QWidget* window);

    std::vector<Entry> entries_;
    QHash<const QWidget*, QPointer<QWidget>> captured_;  // a dead pointer: address reused
    QPointer<QWidget> followed_;
    int filterInstalls_ = 0;
};

}  // namespace qv::app
