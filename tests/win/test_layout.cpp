// The proportional layout on the native main window: the controls follow the window's size.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "forms/control_table.h"
#include "main_window_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "win/main_window.h"
#include "win/proportional_layout.h"
#include "win_support.h"

namespace {

using qv::win::MainWindow;
using namespace qv::testing;

// Checks that the controls keep their proportion to the client area while the main window is
// resized, minimised and restored. Each test reads the rectangles with places(), changes the
// window, and compares a second reading with the first; resizeClient() pumps the messages before
// it returns, so the layout has settled by then. window_ and layout_ come from the fixture.
// places() asks layout_ which controls there are, so a control missing from it would escape the
// comparisons; the counts in the first test close that gap.
class LayoutTest : public MainWindowFixture {
  protected:
    LayoutTest() : MainWindowFixture(/*followsItsSize=*/true) {}

    SIZE clientSize() const {
        RECT r{};
        GetClientRect(window_->window(), &r);
        // A client rectangle starts at 0,0, so right and bottom are its width and height.
        return {r.right, r.bottom};
    }

    // The screen must hold twice the design size: the system keeps a window within it.
    void resizeClient(SIZE client) {
        HWND w = window_->window();
        RECT frame{0, 0, client.cx, client.cy};
        // Grows the client rectangle to the outer frame. Left and top become negative, hence the
        // subtractions below.
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE)));
        SetWindowPos(w, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        pump();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(clientSize().cx, client.cx);
        ASSERT_EQ(clientSize().cy, client.cy);
    }

    std::map<HWND, qv::layout::Rect> places() const {
        std::map<HWND, qv::layout::Rect> out;
        // Keyed by handle, so two readings compare whatever the order of the entries.
        for (const auto& e : layout_.entries()) out[e.window] = placeOf(e.window);
        return out;
    }
};

TEST_F(LayoutTest, EveryControlIsCapturedOnceAndTheWindowSubclassedOnce) {
    // Every control of the main window; the parts of the lists follow their lists.
    const std::size_t controls = std::size(qv::ui::main_window::all);
    EXPECT_EQ(layout_.entries().size(), controls);
    EXPECT_EQ(layout_.entries().size(),
              qv::win::ProportionalLayout::controlsOf(window_->window()).size());
    const SIZE start = clientSize();
    for (int i = 1; i <= 5; ++i) resizeClient({start.cx + 10 * i, start.cy + 7 * i});
    EXPECT_EQ(layout_.entries().size(), controls);
    EXPECT_EQ(layout_.subclassings(), 1);
}

TEST_F(LayoutTest, DoublingTheWindowDoublesEveryControl) {
    const SIZE start = clientSize();
    const auto before = places();
    ASSERT_FALSE(before.empty());
    // A factor of exactly two leaves nothing to round, so equality can be demanded.
    resizeClient({start.cx * 2, start.cy * 2});
    for (const auto& [w, r] : places()) {
        const auto& was = before.at(w);
        EXPECT_EQ(r, (qv::layout::Rect{was.x * 2, was.y * 2, was.width * 2, was.height * 2}))
            << GetDlgCtrlID(w);
    }
    // Back to the start size, every control stands where it stood.
    resizeClient(start);
    EXPECT_EQ(places(), before);
}

TEST_F(LayoutTest, OnlyTheLeftEdgesAndWidthsFollowAWiderWindow) {
    const SIZE start = clientSize();
    const auto before = places();
    resizeClient({start.cx * 2, start.cy});
    for (const auto& [w, r] : places()) {
        const auto& was = before.at(w);
        EXPECT_EQ(r, (qv::layout::Rect{was.x * 2, was.y, was.width * 2, was.height}))
            << GetDlgCtrlID(w);
    }
}

TEST_F(LayoutTest, MinimisingAndRestoringBringsEveryControlBack) {
    const auto before = places();
    // A minimised window has an empty client area; sizes derived from it must not replace the real
    // ones.
    ShowWindow(window_->window(), SW_MINIMIZE);
    pump();
    ShowWindow(window_->window(), SW_RESTORE);
    pump();
    EXPECT_EQ(places(), before);
}

}  // namespace
