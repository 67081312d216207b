#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/control_test_support.h"

namespace tq::test {
namespace {

using ScrollBarTest = ControlTest;
namespace automation = tq::automation;

struct Scrolled {
    UINT msg;
    int code;
    int pos;
    HWND from;
};

TEST_F(ScrollBarTest, KeepsItsRangeAndPosition) {
    HWND sb = Make("ScrollBar", SBS_VERT, 50, 10, 10, 17, 150);
    SendMessage(sb, SBM_SETRANGE, 10, 50);
    int lo = 0, hi = 0;
    SendMessage(sb, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 50);
    EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 10);
    EXPECT_EQ(SendMessage(sb, SBM_SETPOS, 70, TRUE), 10);
    EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 50);  // clamped to the range
    SCROLLINFO si{sizeof si, SIF_PAGE | SIF_POS, 0, 0, 11, 45, 0};
    SetScrollInfo(sb, SB_CTL, &si, TRUE);
    EXPECT_EQ(GetScrollPos(sb, SB_CTL), 40);  // a page of 11 ends the range at 40
    SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(sb, SB_CTL, &out));
    EXPECT_EQ(out.nMin, 10);
    EXPECT_EQ(out.nMax, 50);
    EXPECT_EQ(out.nPage, 11u);
}

TEST_F(ScrollBarTest, ClicksAndDragsScrollTheParent) {
    std::vector<Scrolled> seen;
    rec().handler = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
        if (msg == WM_VSCROLL || msg == WM_HSCROLL) {
            seen.push_back(
                {msg, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam)});
        }
        return false;
    };
    HWND sb = Make("ScrollBar", SBS_VERT, 50, 10, 10, 17, 170);
    SendMessage(sb, SBM_SETRANGE, 0, 100);
    SendMessage(sb, SBM_SETPOS, 50, FALSE);
    struct Case {
        int y;
        int code;
    };
    const Case cases[] = {{5, SB_LINEUP}, {165, SB_LINEDOWN}, {25, SB_PAGEUP}, {150, SB_PAGEDOWN}};
    for (const Case& c : cases) {
        seen.clear();
        automation::Click(sb, 8, c.y);
        automation::PumpMessages();
        ASSERT_EQ(seen.size(), 2u) << c.y;
        EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_VSCROLL));
        EXPECT_EQ(seen[0].code, c.code) << c.y;
        EXPECT_EQ(seen[0].from, sb);
        EXPECT_EQ(seen[1].code, SB_ENDSCROLL);
    }
    // The thumb sits in the middle at 50: drag it to the end of the track.
    seen.clear();
    RECT rc{};
    GetClientRect(sb, &rc);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(sb, SB_CTL, &si);
    const tq::ScrollLayout l = tq::LayoutScrollBar(rc, true, si);
    const int grab = l.thumbStart + l.thumbLength / 2;
    automation::MouseButton(sb, 8, grab, WM_LBUTTONDOWN);
    automation::MouseMove(sb, 8, grab + 400);
    automation::MouseButton(sb, 8, grab + 400, WM_LBUTTONUP);
    automation::PumpMessages();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].code, SB_THUMBTRACK);
    EXPECT_EQ(seen[0].pos, 100);
    EXPECT_EQ(seen[1].code, SB_THUMBPOSITION);
    EXPECT_EQ(seen[1].pos, 100);
    EXPECT_EQ(seen[2].code, SB_ENDSCROLL);
    EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 50);  // the parent moves it, not the bar
}

bool g_ticked = false;

// Runs the message loop, which sleeps until a timer is due, until `done` holds; a timer of
// our own ends it after `boundMs`. False when that bound came first.
bool LoopUntil(const std::function<bool()>& done, UINT boundMs) {
    g_ticked = false;
    const UINT_PTR bound =
        SetTimer(nullptr, 0, boundMs, [](HWND, UINT, UINT_PTR, DWORD) { g_ticked = true; });
    MSG msg{};
    while (!done() && !g_ticked && GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    KillTimer(nullptr, bound);
    return done();
}

TEST_F(ScrollBarTest, AHeldArrowRepeatsUntilReleased) {
    int lines = 0, ends = 0;
    rec().handler = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
        if (msg == WM_VSCROLL) {
            lines += LOWORD(wParam) == SB_LINEDOWN;
            ends += LOWORD(wParam) == SB_ENDSCROLL;
        }
        return false;
    };
    HWND sb = Make("ScrollBar", SBS_VERT, 50, 10, 10, 17, 170);
    SendMessage(sb, SBM_SETRANGE, 0, 100);
    automation::MouseButton(sb, 8, 165, WM_LBUTTONDOWN);
    automation::PumpMessages();
    EXPECT_EQ(lines, 1);
    // Held, the arrow repeats on the bar's own timer, and keeps repeating.
    EXPECT_TRUE(LoopUntil([&] { return lines >= 3; }, 10000)) << "no repeat while held";
    automation::MouseButton(sb, 8, 165, WM_LBUTTONUP);
    automation::PumpMessages();
    const int released = lines;
    // Timers come due in order: a repeat still running would come before ours, set a
    // good deal later than any repeat's interval.
    EXPECT_FALSE(LoopUntil([&] { return lines != released; }, 600)) << "a repeat after the release";
    EXPECT_EQ(lines, released);
    EXPECT_EQ(ends, 1);
}

TEST_F(ScrollBarTest, ThumbFollowsThePositionAlongTheTrack) {
    const RECT rc{0, 0, 17, 217};
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 0, 0, 0};
    int last = -1;
    for (int pos : {0, 25, 50, 75, 100}) {
        si.nPos = pos;
        const tq::ScrollLayout l = tq::LayoutScrollBar(rc, true, si);
        EXPECT_GT(l.thumbStart, last);
        EXPECT_EQ(tq::ScrollPosFromThumb(rc, true, si, l.thumbStart), pos);
        last = l.thumbStart;
    }
    si.nMax = 0;  // nothing to scroll: no thumb
    EXPECT_EQ(tq::LayoutScrollBar(rc, true, si).thumbLength, 0);
}

}  // namespace
}  // namespace tq::test
