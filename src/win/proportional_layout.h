// Keeps every control of the main window at the same fraction of its parent's client area as
// when the layout first saw it, so the whole window scales when the user resizes it. The
// window's size-changed handler calls capture(); the layout's own window procedure, put in
// front of the window's, moves the controls on every WM_SIZE before the window sees it.
#pragma once

#include <windows.h>

#include <vector>

#include "forms/layout_ratios.h"

namespace qv::win {

class ProportionalLayout {
  public:
    struct Entry {
        HWND window;
        layout::Ratios ratios;
        HWND owner;  // the window whose resizing moves this one
    };

    ProportionalLayout() = default;
    ~ProportionalLayout();
    ProportionalLayout(const ProportionalLayout&) = delete;
    ProportionalLayout& operator=(const ProportionalLayout&) = delete;

    // Every control not seen before gets an entry with its present place; entries already
    // made never change. The first call also puts the layout in front of the window.
    void capture(HWND window);

    const std::vector<Entry>& entries() const { return entries_; }
    int subclassings() const { return subclassings_; }

    // The controls under `window`, breadth first, in the order the system lists them: the
    // program's own controls and those inside its group boxes and plain frames, not the parts
    // a common control is built from (a list's header follows its list).
    static std::vector<HWND> controlsOf(HWND window);

  private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wp, LPARAM lp);
    void apply(HWND window);

    std::vector<Entry> entries_;
    HWND subclassed_ = nullptr;
    WNDPROC previous_ = nullptr;
    int subclassings_ = 0;
};

}  // namespace qv::win
