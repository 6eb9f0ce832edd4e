/*
 * Keeps the controls of a window in proportion as it is resized. capture stores each control's
 * place in entries_ as ratios of its parent's client area and, the first time, replaces the
 * window's procedure; each WM_SIZE then has apply turn the ratios back into pixels. A window
 * property leads the static procedure to its object, so it is set before the procedure is
 * exchanged.
 */
#include "win/proportional_layout.h"

#include <algorithm>
#include <deque>
#include <string>

namespace qv::win {

namespace {

const wchar_t kLayoutProperty[] = L"qv.layout";

std::wstring classOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// Windows whose children the program places itself.
bool isContainer(HWND window) {
    // A group box shares the class of push buttons, so its style has to tell them apart. #32770 is
    // the class of dialogs. The parts of other controls, such as the edit inside a combo box, are
    // left to those controls.
    const std::wstring cls = classOf(window);
    if (lstrcmpiW(cls.c_str(), L"Button") == 0)
        return (GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
    return lstrcmpiW(cls.c_str(), L"Static") == 0 || lstrcmpiW(cls.c_str(), L"#32770") == 0;
}

bool isComboBox(HWND window) {
    const std::wstring cls = classOf(window);
    return lstrcmpiW(cls.c_str(), L"ComboBox") == 0 || lstrcmpiW(cls.c_str(), L"ComboBoxEx32") == 0;
}

// The window's place in its parent's client area, and that area's size.
layout::Rect placeInParent(HWND window, SIZE& area) {
    HWND parent = GetParent(window);
    RECT client{};
    GetClientRect(parent, &client);
    area = {client.right, client.bottom};
    RECT r{};
    GetWindowRect(window, &r);
    POINT topLeft{r.left, r.top};
    // In a mirrored parent x counts from the right edge. With the parent 400 wide and a window 100
    // wide, 50 from the left on screen, this gives 350; taking off the width gives 250, where the
    // window starts.
    ScreenToClient(parent, &topLeft);
    // A parent laid out right to left mirrors its client coordinates.
    if (GetWindowLongPtrW(parent, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) topLeft.x -= r.right - r.left;
    return {topLeft.x, topLeft.y, r.right - r.left, r.bottom - r.top};
}

}  // namespace

ProportionalLayout::~ProportionalLayout() {
    if (subclassed_ && IsWindow(subclassed_) &&
        GetWindowLongPtrW(subclassed_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&proc)) {
        SetWindowLongPtrW(subclassed_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        RemovePropW(subclassed_, kLayoutProperty);
    }
}

// Goes level by level, siblings from the top of the stacking order down. entries_ inherits that
// order, which apply counts on when it restacks.
std::vector<HWND> ProportionalLayout::controlsOf(HWND window) {
    std::vector<HWND> found;
    std::deque<HWND> queue{window};
    while (!queue.empty()) {
        HWND head = queue.front();
        queue.pop_front();
        for (HWND c = FindWindowExW(head, nullptr, nullptr, nullptr); c;
             c = FindWindowExW(head, c, nullptr, nullptr)) {
            found.push_back(c);
            if (isContainer(c)) queue.push_back(c);
        }
    }
    return found;
}

void ProportionalLayout::capture(HWND window) {
    if (!window) return;
    for (HWND w : controlsOf(window)) {
        const bool seen = std::any_of(entries_.begin(), entries_.end(),
                                      [w](const Entry& e) { return e.window == w; });
        // A control already listed keeps its first ratios, so capturing again only adds new ones.
        if (seen) continue;
        SIZE area{};
        const layout::Rect place = placeInParent(w, area);
        // Skipped while its parent has no area; taken again at a later size change.
        if (auto ratios = layout::ratiosOf(place, area.cx, area.cy, isComboBox(w)))
            entries_.push_back({w, *ratios, window});
    }
    // Done once: a second exchange on the same window would store proc as its own predecessor, and
    // CallWindowProcW would call it without end.
    if (!subclassed_) {
        SetPropW(window, kLayoutProperty, this);
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&proc)));
        subclassed_ = window;
        ++subclassings_;
    }
}

void ProportionalLayout::apply(HWND window) {
    // From the last entry to the first: each moved window goes on top, so siblings keep
    // their stacking order.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        // A copy, as the entry may be erased. Going backwards, an erase shifts only entries
        // already visited.
        const Entry e = entries_[i];
        if (!IsWindow(e.window)) {
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (e.owner != window) continue;
        RECT client{};
        GetClientRect(GetParent(e.window), &client);
        const layout::Rect r = layout::placeIn(e.ratios, client.right, client.bottom);
        SetWindowPos(e.window, HWND_TOP, r.x, r.y, r.width, r.height, SWP_NOACTIVATE);
    }
}

LRESULT CALLBACK ProportionalLayout::proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    auto* self = static_cast<ProportionalLayout*>(GetPropW(window, kLayoutProperty));
    if (!self) return DefWindowProcW(window, message, wp, lp);
    // Read now because WM_NCDESTROY clears previous_ before the final call needs it.
    const WNDPROC previous = self->previous_;
    // The controls are moved before the window's own procedure sees the new size.
    if (message == WM_SIZE) self->apply(window);
    if (message == WM_NCDESTROY) {
        // The window goes: it gets its own procedure back and the layout lets it go.
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(window, kLayoutProperty);
        self->subclassed_ = nullptr;
        self->previous_ = nullptr;
    }
    // Windows may hand out a procedure as a handle instead of an address, so it is called through
    // this function and not directly.
    return CallWindowProcW(previous, window, message, wp, lp);
}

}  // namespace qv::win
