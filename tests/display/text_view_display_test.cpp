// The text view on the private X server: a person drags through the text and clicks the
// scroll bars with real pointer input, and the server shows exactly what the view renders.

#include <algorithm>
#include <string>

#include "tests/diagram/text_view_host.h"
// Last: it brings Xlib's macros.
#include "tests/display/display_fixture.h"

namespace tq::test {
namespace {

class TextViewOnDisplay : public DisplayTest, public TextViewHost {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenHost(360, 220);
        if (HasFatalFailure())
            return;
        std::string text;
        for (int i = 0; i < 60; ++i) {
            text += "line " + std::to_string(10 + i) +
                    "\twith a tab, then a tail that runs on far past the " +
                    "right edge of the view so that the horizontal bar has pages to move through\r\n";
        }
        ASSERT_EQ(AppendTextAndScroll(view, text.c_str(), false), 1);
        ShowAndWait(host);
        GiveFocus(host);
        Settle();
    }
    void TearDown() override {
        // A skipped or failed set-up made no host, and may have no server to settle with.
        if (host != nullptr) {
            Settle();
        }
        CloseHost();
        DisplayTest::TearDown();
    }

    // The server shows what the view renders, and that is what a full repaint draws.
    bool ServerShowsARepaint() {
        if (!PumpUntil("the server to show the view's rendering",
                       [&] { return Differences(Screenshot(host), Rendering(host)) == 0; }))
            return false;
        const Pixels before = Rendering(host);
        InvalidateRect(view, nullptr, TRUE);
        UpdateWindow(view);
        return Differences(before, Rendering(host)) == 0;
    }

    void MoveTo(POINT client) { PointAt(view, client.x, client.y); }
};

TEST_F(TextViewOnDisplay, ADragSelectsForwardAndBackAndTheServerShowsTheHighlight) {
    // Line 1 reads "line 11", a tab, "with ...": positions 5..7 hold the digits and the tab.
    const int32_t start = TextViewLineStart(*data, 1);
    MoveTo(PointOf(start + 5));
    Button(1, true);
    ASSERT_TRUE(
        PumpUntil("the double click to select the word", [&] { return data->selStart == start + 5; }));
    EXPECT_EQ(GetFocus(), view);

    struct Step {
        int32_t to;
        int32_t selStart, selEnd;  // relative to the line
    };
    for (const Step s : {Step{8, 5, 7}, Step{3, 3, 4}}) {
        SCOPED_TRACE(s.to);
        MoveTo(PointOf(start + s.to));
        ASSERT_TRUE(PumpUntil(
            "the drag's selection",
            [&] { return data->selStart == start + s.selStart && data->selEnd == start + s.selEnd; }))
            << data->selStart - start << ".." << data->selEnd - start;
        EXPECT_EQ(data->anchor, start + 5);
        ASSERT_TRUE(ServerShowsARepaint());
        // Below the glyphs of row 1, each character's middle is inverted exactly when it is
        // selected; the tab's middle lies far right of its start, on the expanded width.
        const Pixels shown = Screenshot(host);
        const int y = data->rowRects[1].bottom - 1;
        for (int32_t p = 0; p < 9; ++p) {
            const int x = (PointOf(start + p).x + PointOf(start + p + 1).x) / 2;
            const bool selected = p >= s.selStart && p <= s.selEnd;
            EXPECT_EQ(shown.At(x, y), selected ? 0x000000u : 0xFFFFFFu) << p;
        }
    }
    Button(1, false);
    EXPECT_TRUE(PumpUntil("the release to end the capture", [&] { return GetCapture() == nullptr; }));
    EXPECT_EQ(data->selStart, start + 3);
    EXPECT_EQ(data->selEnd, start + 4);
}

TEST_F(TextViewOnDisplay, TheScrollBarsAnswerClicksOnArrowsAndPageAreas) {
    RECT client{};
    GetClientRect(view, &client);
    const int bw = GetSystemMetrics(SM_CXVSCROLL), bh = GetSystemMetrics(SM_CYHSCROLL);
    ASSERT_GT(data->maxTopLine, 2 * data->visibleLines);
    ASSERT_GT(data->hExtent, 2 * data->textRight);
    const int vx = client.right + bw / 2, hy = client.bottom + bh / 2;
    const int32_t page = data->visibleLines, step = data->hLineStep, wide = data->textRight - 3;
    const int32_t right = data->hExtent - 3;
    struct Press {
        const char* what;
        POINT at;  // view client coordinates
        int32_t topLine, xOffset;
    };
    // The page areas are taken next to the arrows, away from where the thumb then is.
    const Press presses[] = {
        {"down arrow", {vx, client.bottom - bw / 2}, 1, -3},
        {"page down", {vx, client.bottom - bw - 3}, 1 + page, -3},
        {"up arrow", {vx, bw / 2}, page, -3},
        {"page up", {vx, bw + 3}, 0, -3},
        {"right arrow", {client.right - bh / 2, hy}, 0, -3 + step},
        {"page right", {client.right - bh - 3, hy}, 0, std::min(right, -3 + step + wide)},
        {"left arrow", {bh / 2, hy}, 0, std::min(right, -3 + step + wide) - step},
        {"page left", {bh + 3, hy}, 0, -3},
    };
    for (const Press& c : presses) {
        SCOPED_TRACE(c.what);
        MoveTo(c.at);
        Click();
        ASSERT_TRUE(PumpUntil(std::string("the scrolling of the ") + c.what,
                              [&] { return data->topLine == c.topLine && data->xOffset == c.xOffset; }))
            << data->topLine << " " << data->xOffset;
        EXPECT_EQ(GetScrollPos(view, SB_VERT), c.topLine);
        EXPECT_EQ(GetScrollPos(view, SB_HORZ),
                  data->hExtent > 1000 ? (c.xOffset + 3) * 1000 / data->hExtent : c.xOffset + 3);
        EXPECT_TRUE(ServerShowsARepaint());
    }
}

}  // namespace
}  // namespace tq::test
