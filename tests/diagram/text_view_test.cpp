// The text view engine on a headless child window whose class is the smallest host: data in
// window long 0, geometry from its size, painting through the engine, a caret on focus.
#include "diagram/text_view/text_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/automation.h"
#include "platform/user/window_dc.h"
#include "platform/windows.h"

namespace tq {
namespace {

// A message handler that hands the work to the engine's functions. Creation sends WM_CREATE before
// WM_SIZE, so the view's data exists by the time a size is laid out, and WM_DESTROY gives it back
// with the window. The scroll messages return the engine's own result, the others they handle
// return 0.
LRESULT CALLBACK TestViewProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            CreateTextViewData(window);
            return 0;
        case WM_SIZE:
            LayOutTextView(window, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_SETFOCUS:
            // CreateCaret makes a one-pixel caret as tall as a text line. The check skips this
            // when the window has no data to take a line height from.
            if (TextViewData* d = GetTextViewData(window))
                CreateCaret(window, nullptr, 1, d->lineHeight);
            return 0;
        case WM_KILLFOCUS:
            DestroyCaret();
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
            // The low word of wParam is the scroll code and the high word the thumb position, so a
            // thumb position arriving by message has 16 bits. The table test calls ScrollTextView
            // directly with the same two values.
            return ScrollTextView(window, msg, LOWORD(wParam), HIWORD(wParam));
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(window, &ps);
            PaintTextView(window, ps.hdc);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_DESTROY:
            DestroyTextViewData(window);
            return 0;
        default:
            return DefWindowProc(window, msg, wParam, lParam);
    }
}

// Fixture for a 240 by 140 view inside a popup parent. Tests change the text through the engine's
// functions, then compare the fields behind `data` with values worked out separately: widths from
// Width, line starts from the text itself, pixels from a full repaint. `data` belongs to the
// current window, so it has to be fetched again whenever a test rebuilds the view.
class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A static initialiser runs once per process, while SetUp runs many times. Registering the
        // same class name a second time would fail, so the first result is kept and checked each
        // time.
        static const bool registered = [] {
            gdi::InstallPaintHooks();
            WNDCLASS wc{};
            wc.lpfnWndProc = TestViewProc;
            // Reserves the pointer-sized slot at window long 0. Without these extra bytes there
            // would be nowhere in the window to keep the view's data.
            wc.cbWndExtra = sizeof(LONG_PTR);
            // Erasing with white gives the pixel probes a known ground: an inverted background
            // pixel reads as black.
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = "TqTextViewTest";
            return RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        parent = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 240, 140, nullptr, nullptr, nullptr,
                              nullptr);
        view = CreateWindow("TqTextViewTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 240, 140, parent, nullptr,
                            nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        // Focus makes the window procedure create the caret. The selection test needs one, since
        // it reads the caret's place with GetCaretPos.
        SetFocus(view);
        data = GetTextViewData(view);
        ASSERT_NE(data, nullptr);
    }
    // Runs after each test and also in the middle of one: table-driven tests call TearDown and
    // then SetUp so that every case begins with an empty view. Destroying the parent destroys the
    // child view too, and that happens before the module state is reset. Clearing the prompts lets
    // a case count only its own message boxes.
    void TearDown() override {
        DestroyWindow(parent);
        ResetTextViewState();
        automation::ClearAnswers();
        automation::ClearPrompts();
    }

    // Copies the whole text out of the movable block, which stays locked only while it is read. A
    // view with no lines returns an empty string without touching the block.
    std::string Text() const {
        if (data->lineCount == 0)
            return {};
        const char* p = static_cast<const char*>(GlobalLock(data->textBuffer));
        std::string s(p, static_cast<size_t>(TextViewLength(*data)));
        // The buffer must hold a terminating NUL right behind the counted text, so the block is at
        // least one byte longer than TextViewLength.
        EXPECT_EQ(p[s.size()], '\0');
        GlobalUnlock(data->textBuffer);
        return s;
    }
    // Measures directly through GDI, independently of the engine's stored widths.
    // GetTextExtentPoint32 does not expand tabs, so the result suits only text without them, and a
    // CR or LF passed in is measured like any other character.
    int32_t Width(const std::string& s) const {
        HDC dc = GetDC(view);
        SIZE size{};
        GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &size);
        ReleaseDC(view, dc);
        return size.cx;
    }
    COLORREF Pixel(int x, int y) const {
        HDC dc = GetDC(view);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(view, dc);
        return c;
    }
    // Collects the client area row by row as raw COLORREF values, four bytes a pixel, so two
    // screens can be compared with one string comparison. The bounds are the size given in SetUp.
    std::string Pixels() const {
        std::string bits;
        HDC dc = GetDC(view);
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 240; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                bits.append(reinterpret_cast<const char*>(&c), sizeof c);
            }
        ReleaseDC(view, dc);
        return bits;
    }
    // Erases and paints the whole view before returning, because UpdateWindow sends WM_PAINT at
    // once. The result serves as the reference that partial updates are compared with.
    void Repaint() {
        InvalidateRect(view, nullptr, TRUE);
        UpdateWindow(view);
    }

    HWND parent = nullptr;
    HWND view = nullptr;
    TextViewData* data = nullptr;
};

// Only the pair CR LF ends a line, and it may be split over two appends: "a\\r" followed by "\\nb"
// gives line starts 0 and 3. A lone CR or LF stays in its line and counts in its length, so
// "x\\ny" is one line of length 3. A break at the very end opens an empty last line.
TEST_F(TextViewTest, AppendsSplitLinesAtCrLfOnly) {
    struct Case {
        std::vector<std::string> appends;
        std::vector<int32_t> starts;
        int32_t lastLineLength;
        std::vector<std::string> lines;  // measured text of each line
    };
    const Case cases[] = {
        {{"ab\r\ncd"}, {0, 4}, 2, {"ab", "cd"}},
        {{"\n"}, {0}, 1, {"\n"}},
        {{"x\ny"}, {0}, 3, {"x\ny"}},
        {{"a\r", "\nb"}, {0, 3}, 1, {"a", "b"}},
        {{"a\r", "b"}, {0}, 3, {"a\rb"}},
        {{"ab\r\n"}, {0, 4}, 0, {"ab", ""}},
        {{"\r\n\r\n"}, {0, 2, 4}, 0, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appends[0]);
        TearDown();
        SetUp();
        std::string all;
        for (const std::string& a : c.appends) {
            // The pieces go in one by one, so the CR at the end of one piece has to be remembered
            // when the next begins with LF.
            EXPECT_EQ(AppendTextLines(view, a.c_str()), 1);
            all += a;
        }
        ASSERT_EQ(data->lineCount, static_cast<int32_t>(c.starts.size()));
        EXPECT_EQ(data->lastLineLength, c.lastLineLength);
        EXPECT_EQ(Text(), all);
        int32_t widest = 0;
        for (size_t i = 0; i < c.starts.size(); ++i) {
            EXPECT_EQ(TextViewLineStart(*data, static_cast<int32_t>(i)), c.starts[i]);
            EXPECT_EQ(TextViewLineWidth(*data, static_cast<int32_t>(i)), Width(c.lines[i])) << i;
            widest = std::max(widest, Width(c.lines[i]));
        }
        // Only raised while appending: a last line measured with its CR before the LF came
        // keeps that width as the widest.
        EXPECT_GE(data->widestLine, widest);
        EXPECT_LE(data->widestLine, widest + Width("\r"));
    }
}

// Positions count characters from 0, and `end` is the last selected character, not the one behind
// it. An end of start - 1 therefore means a bare caret. With start 0 that would be -1, which
// selects everything when there is text. In "ab\\r\\ncd" the CR is 2, the LF 3 and the second line
// starts at 4.
TEST_F(TextViewTest, SelectionRangesAndPositions) {
    struct Case {
        bool withText;  // "ab\r\ncd", T = 6
        int32_t start, end;
        int32_t result;
        int32_t selStart, selEnd, startLine, endLine;
        const char* startXText;  // what the start's x measures
    };
    const Case cases[] = {
        {true, 2, 1, 1, 2, 1, 0, 0, "ab"},    // a caret on the CR takes the line's width
        {true, 3, 2, 1, 3, 2, 0, 0, "ab"},    // and so does one on the LF
        {true, 0, -1, 1, 0, 5, 0, 1, ""},     // everything
        {true, 1, 4, 1, 1, 4, 0, 1, "a"},     // across the break
        {true, 6, 5, 1, 6, 5, 1, 1, "cd"},    // the caret at the very end
        {true, 5, 99, 1, 5, 5, 1, 1, "c"},    // an end past the text selects to the end
        {true, 7, 6, 0, -1, 0, 0, 0, ""},     // past T: no position
        {true, 4, 2, 0, -1, 0, 0, 0, ""},     // end before start - 1
        {true, -1, 0, 0, -1, 0, 0, 0, ""},    // negative start
        {false, 0, -1, 1, 0, -1, 0, 0, ""},   // an empty view has position 0
        {false, 0, 5, 1, 0, -1, 0, 0, ""},    // whatever the end
        {false, 1, -1, 0, -1, -1, 0, 0, ""},  // and no other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.withText << " " << c.start << ".." << c.end);
        TearDown();
        SetUp();
        if (c.withText) {
            ASSERT_EQ(AppendTextLines(view, "ab\r\ncd"), 1);
        }
        EXPECT_EQ(SetTextSelection(view, c.start, c.end), c.result);
        EXPECT_EQ(data->selStart, c.selStart);
        // A new selection puts the anchor at its start. A refused one sets both to -1, so the
        // earlier selection is not kept.
        EXPECT_EQ(data->anchor, c.selStart);
        if (c.result != 1)
            continue;
        EXPECT_EQ(data->selEnd, c.selEnd);
        EXPECT_EQ(data->selStartLine, c.startLine);
        EXPECT_EQ(data->selEndLine, c.endLine);
        EXPECT_EQ(data->selStartX, Width(c.startXText));
        // The caret shows only for an empty selection. That includes the view without text, where
        // start 0 and end -1 fit the same rule.
        const bool caret = c.selEnd == c.selStart - 1;
        EXPECT_EQ(data->caretShown, caret ? 1 : 0);
        if (caret) {
            POINT at{};
            GetCaretPos(&at);
            EXPECT_EQ(at.x, data->selStartX + 3);
            EXPECT_EQ(at.y, c.startLine * data->lineHeight + 3);
        }
    }
}

// Drags one end of a selection past its anchor and back. Position 5 stays the anchor: moving to 8
// selects 5 to 7, moving on to 3 selects 3 to 4, returning to 5 leaves only a caret, and 9 selects
// 5 to 8. The character at the larger of the two positions is never included.
TEST_F(TextViewTest, DragReinvertsOnlyTheChangeAndMatchesARepaint) {
    // With a tab inside the drag, the highlight must cover the tab's whole expanded width,
    // as painting lays it out on the tab stops.
    for (const char* text : {"0123456789", "012345\t789"}) {
        SCOPED_TRACE(text);
        TearDown();
        SetUp();
        ASSERT_EQ(AppendTextLines(view, text), 1);
        Repaint();
        // An end one below the start sets a bare caret, which puts the anchor at 5 for the steps
        // that follow.
        ASSERT_EQ(SetTextSelection(view, 5, 4), 1);
        // The lowest pixel row of the first line lies under the glyphs, so its colour depends on
        // the highlight alone.
        const int y = data->rowRects[0].bottom - 1;
        auto x = [&](int32_t p) { return TextViewXOf(view, p, 0) + 3; };  // window x of a position
        if (text[6] == '\t') {
            // The character after the tab starts on the first tab stop, where painting puts it.
            ASSERT_LT(x(6), 3 + data->tabStops[0]);
            EXPECT_EQ(x(7), 3 + data->tabStops[0]);
        }
        struct Step {
            int32_t to;
            int32_t selStart, selEnd;
        };
        for (const Step s : {Step{8, 5, 7}, Step{3, 3, 4}, Step{5, 5, 4}, Step{9, 5, 8}}) {
            SCOPED_TRACE(s.to);
            EXPECT_TRUE(ExtendTextSelection(view, s.to, 0, TextViewXOf(view, s.to, 0)));
            EXPECT_EQ(data->anchor, 5);
            EXPECT_EQ(data->selStart, s.selStart);
            EXPECT_EQ(data->selEnd, s.selEnd);
            // A probe on every pixel of the row below the glyphs: inverted exactly over the
            // selected characters' span.
            const int from = x(s.selStart), to = x(s.selEnd + 1);
            // The probe goes from the left margin to 4 pixels past the end of the ten characters,
            // so a highlight that runs too far is caught as well.
            for (int px = 3; px < x(10) + 4; ++px) {
                const bool inverted = Pixel(px, y) == RGB(0, 0, 0);
                EXPECT_EQ(inverted, px >= from && px < to) << px;
            }
            // Taken before the repaint, this is the picture left by the successive inversions.
            // Inverting a pixel twice or missing one would make it differ from the freshly painted
            // selection.
            const std::string screen = Pixels();
            Repaint();
            EXPECT_TRUE(Pixels() == screen);
        }
    }
}

// The bound stands for what an int32 position holds; lowered here, the same path is taken
// after a few kilobytes instead of two gigabytes.
TEST_F(TextViewTest, GrowthPastTheBoundIsOutOfMemoryAndKeepsTheText) {
    struct Case {
        const char* name;
        std::string line;  // appended over and over
    };
    // The first case adds 992 bytes for each line, so the text block is the one that grows fast.
    // The second adds an index entry for every two bytes of text and so puts the load on the
    // index.
    const Case cases[] = {
        {"the text", std::string(990, 'x') + "\r\n"},
        {"the line index", "\r\n"},
    };
    constexpr int64_t kBound = 30000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Set after TearDown has reset the module state and before the first append, so all growth
        // in this case is held to the lowered bound.
        TextViewModuleState().maxBlockBytes = kBound;
        ASSERT_EQ(AppendTextLines(view, "first\r\n"), 1);
        std::string all = "first\r\n";
        std::string batch;
        // The batch alone is at least as long as the bound: 31 lines of 992 bytes make 30752. With
        // "first\\r\\n" already stored, it cannot fit as a whole.
        while (batch.size() < kBound)
            batch += c.line;
        // What was kept is a finished text: its index and widths are a fresh parse's.
        auto expectKept = [&](const std::string& appended) {
            const std::string kept = Text();
            ASSERT_GE(kept.size(), all.size());
            EXPECT_TRUE(kept == appended.substr(0, kept.size()));
            EXPECT_LE(static_cast<int64_t>(GlobalSize(data->textBuffer)), kBound);
            EXPECT_LE(static_cast<int64_t>(GlobalSize(data->lineIndex)), kBound);
            int32_t lines = 1;
            for (size_t i = 0; i + 1 < kept.size(); ++i) {
                if (kept[i] == '\r' && kept[i + 1] == '\n') {
                    EXPECT_EQ(TextViewLineStart(*data, lines++), static_cast<int32_t>(i + 2));
                }
            }
            ASSERT_EQ(data->lineCount, lines);
            const std::string last = kept.substr(static_cast<size_t>(TextViewLineStart(*data, lines - 1)));
            EXPECT_EQ(TextViewLineWidth(*data, lines - 1), Width(last));
        };
        // The answer has to be queued before the append, as the message box appears inside that
        // call.
        automation::AnswerMessageBox("Out of Memory!", IDOK);
        EXPECT_EQ(AppendTextLines(view, batch.c_str()), kTextViewOutOfMemory);
        expectKept(all + batch);
        // Still full: the next line is refused the same way.
        all = Text();
        automation::AnswerMessageBox("Out of Memory!", IDOK);
        EXPECT_EQ(AppendTextLines(view, c.line.c_str()), kTextViewOutOfMemory);
        expectKept(all + c.line);
        // Two prompts and no answer left over mean that each refused append showed exactly one
        // box.
        ASSERT_EQ(automation::Prompts().size(), 2u);
        EXPECT_EQ(automation::Prompts()[0].text, "Out of Memory!");
        EXPECT_TRUE(automation::PendingAnswers().empty());
    }
}

TEST_F(TextViewTest, WidthsWiderThanSixteenBitsStayWhole) {
    const std::string half(8000, 'W');
    // Each half is wider than 16384 pixels, so four of them pass 65536. A width held in 16 bits
    // would wrap round to a small number.
    ASSERT_GT(Width(half), 0x10000 / 4);
    for (const std::string& line : {half + half + half + half, half + "\t" + half + half + half}) {
        TearDown();
        SetUp();
        ASSERT_EQ(AppendTextLines(view, (line + "\r\n").c_str()), 1);
        const int32_t width = TextViewLineWidth(*data, 0);
        EXPECT_GE(width, 4 * Width(half));
        // The slack of 200 pixels leaves room for the tab in the second line, yet is far less than
        // the 65536 that a wrapped width would lose.
        EXPECT_LT(width, 4 * Width(half) + 200);
        EXPECT_EQ(data->widestLine, width);
    }
}

// Ten rows whose band ends `spare` pixels above the bottom edge (0: the edge cuts the last).
void ShapeTenRows(HWND view, TextViewData* data, int32_t spare) {
    // Three pixels of margin at the top and bottom plus ten line heights give exactly ten visible
    // rows.
    SetWindowPos(view, nullptr, 0, 0, 240, 6 + 10 * data->lineHeight, SWP_NOZORDER | SWP_NOMOVE);
    ASSERT_EQ(data->visibleLines, 10);
    // Written over the laid-out value to set the case's spare pixels. Anything that lays the view
    // out again may replace it, which is why the test sets it once more after filling the view.
    data->textBottom = 3 + 10 * data->lineHeight + spare;
}

TEST_F(TextViewTest, FollowingAppendScrollsALogViewAtItsEnd) {
    struct Case {
        int32_t topLine;
        int32_t spare;
        int32_t added;  // lines appended to the 15
        int32_t topAfter;
    };
    const Case cases[] = {
        {5, 1, 3, 9},
        {5, 0, 3, 10},
        {0, 1, 3, 0},
        // The extra row for a cut bottom edge would pass the last page's first line, from
        // where a line step down would run on past the text.
        {5, 0, 4, 10},
        {5, 1, 4, 10},
    };
    for (const Case c : cases) {
        SCOPED_TRACE(::testing::Message() << c.topLine << " " << c.spare << " " << c.added);
        TearDown();
        SetUp();
        ShapeTenRows(view, data, c.spare);
        // Appending without following leaves the view at the top. The 14 breaks make 15 lines, the
        // last one empty.
        for (int i = 0; i < 14; ++i)
            ASSERT_EQ(AppendTextAndScroll(view, ("line " + std::to_string(i) + "\r\n").c_str(), false), 1);
        ASSERT_EQ(data->lineCount, 15);
        ASSERT_EQ(data->maxTopLine, 10);
        data->topLine = c.topLine;
        data->textBottom = 3 + 10 * data->lineHeight + c.spare;
        // The top line was changed by hand, so the window must be painted to match before the
        // append. Otherwise rows left over from the old position would spoil the later comparison.
        Repaint();
        std::string added;
        for (int i = 0; i < c.added; ++i)
            added += "new\r\n";
        EXPECT_EQ(AppendTextAndScroll(view, added.c_str(), true), 1);
        EXPECT_EQ(data->lineCount, 15 + c.added);
        EXPECT_EQ(data->topLine, c.topAfter);
        EXPECT_LE(data->topLine, data->maxTopLine);
        EXPECT_EQ(GetScrollPos(view, SB_VERT), c.topAfter);
        UpdateWindow(view);
        const std::string screen = Pixels();
        Repaint();
        EXPECT_TRUE(Pixels() == screen);
    }
}

TEST_F(TextViewTest, ScrollMessagesMoveByTheTable) {
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(AppendTextAndScroll(view, "\tsome text of a line\r\n", true), 1);
    const int32_t m = data->maxTopLine;
    const int32_t page = std::min(m, 3 + data->visibleLines);
    struct Step {
        UINT message;
        int32_t code, thumb;
        // In the columns for the values afterwards, -9 means that the value is not checked. It
        // cannot be mistaken for a real one, as offsets go no lower than -3.
        int32_t maxTopLine, hExtent, topLine, xOffset;  // set before; -9 keeps
        int32_t topAfter, xAfter, posAfter;
    };
    const Step steps[] = {
        {WM_VSCROLL, SB_THUMBTRACK, 500, 5000, -9, 0, -9, 2500, -9, 500},
        {WM_VSCROLL, SB_THUMBPOSITION, 0, m, -9, 3, -9, 3, -9, -9},
        {WM_VSCROLL, SB_LINEDOWN, 0, -9, -9, -9, -9, 4, -9, 4},
        {WM_VSCROLL, SB_LINEUP, 0, -9, -9, -9, -9, 3, -9, 3},
        {WM_VSCROLL, SB_PAGEDOWN, 0, -9, -9, -9, -9, page, -9, page},
        {WM_VSCROLL, SB_BOTTOM, 0, -9, -9, -9, -9, m, -9, m},
        {WM_VSCROLL, SB_TOP, 0, -9, -9, -9, -9, 0, -9, 0},
        {WM_HSCROLL, SB_LINELEFT, 0, -9, 500, -9, -1, -9, -3, 0},
        {WM_HSCROLL, SB_LINERIGHT, 0, -9, -9, -9, -9, -9, -3 + data->hLineStep, data->hLineStep},
        {WM_HSCROLL, SB_RIGHT, 0, -9, -9, -9, -9, -9, 497, -9},
        {WM_HSCROLL, SB_LINERIGHT, 0, -9, -9, -9, -9, -9, 497, -9},
        {WM_HSCROLL, SB_THUMBTRACK, 10, -9, -9, -9, -9, -9, 7, 10},
        // A thumb position past the bar's range stops at its end.
        {WM_HSCROLL, SB_THUMBTRACK, 5000, -9, -9, -9, -9, -9, 497, -9},
        {WM_VSCROLL, SB_THUMBTRACK, 5000, m, -9, 0, -9, m, -9, -9},
        {WM_VSCROLL, SB_THUMBTRACK, 60000, 5000, -9, 0, -9, 5000, -9, -9},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.message << " " << s.code);
        if (s.maxTopLine != -9) {
            data->maxTopLine = s.maxTopLine;
            // The bar's range is capped at 1000 while maxTopLine may be larger. The two have to be
            // set together, since thumb positions are converted from one to the other.
            SetScrollRange(view, SB_VERT, 0, std::min(s.maxTopLine, 1000), FALSE);
        }
        if (s.hExtent != -9) {
            // The extent, the bar's range and hScrollMax describe the same limit and must agree
            // before the step runs.
            data->hExtent = s.hExtent;
            SetScrollRange(view, SB_HORZ, 0, s.hExtent, FALSE);
            data->hScrollMax = s.hExtent;
        }
        if (s.topLine != -9)
            data->topLine = s.topLine;
        if (s.xOffset != -9)
            data->xOffset = s.xOffset;
        Repaint();
        EXPECT_EQ(ScrollTextView(view, s.message, s.code, s.thumb), 1);
        if (s.topAfter != -9) {
            EXPECT_EQ(data->topLine, s.topAfter);
        }
        if (s.xAfter != -9) {
            EXPECT_EQ(data->xOffset, s.xAfter);
        }
        if (s.posAfter != -9) {
            EXPECT_EQ(GetScrollPos(view, s.message == WM_VSCROLL ? SB_VERT : SB_HORZ), s.posAfter);
        }
        UpdateWindow(view);
        const std::string screen = Pixels();
        Repaint();
        EXPECT_TRUE(Pixels() == screen);
    }
}

// Both limits are rounded down to whole steps. If textRight were 200, a widest line of 602 plus
// the margin of 3 would give an extent of 600. The last top line is likewise a multiple of the
// visible rows, and the vertical bar stops at 1000 although the view then holds 1502 lines.
TEST_F(TextViewTest, RangesMoveInWholeWidthsAndPages) {
    const std::string wide(3 * data->textRight / Width("m"), 'm');
    ASSERT_EQ(AppendTextAndScroll(view, (wide + "\r\n").c_str(), false), 1);
    const int32_t w = data->widestLine + 3;
    EXPECT_EQ(data->hExtent, w / data->textRight * data->textRight);
    EXPECT_EQ(data->hExtent % data->textRight, 0);
    std::string lines;
    for (int i = 0; i < 1500; ++i)
        lines += "l\r\n";
    ASSERT_EQ(AppendTextAndScroll(view, lines.c_str(), false), 1);
    EXPECT_EQ(data->maxTopLine, data->lineCount / data->visibleLines * data->visibleLines);
    EXPECT_EQ(data->vScrollMax, 1000);
    // Starting at -1 keeps a call that fills in nothing from passing for a real range.
    int minPos = -1, maxPos = -1;
    GetScrollRange(view, SB_VERT, &minPos, &maxPos);
    EXPECT_EQ(maxPos, 1000);
}

std::string ClipboardText(HWND owner) {
    std::string text = "<none>";
    if (!OpenClipboard(owner))
        return "<closed>";
    // The handle still belongs to the clipboard, so it is locked, copied and unlocked but not
    // freed, and the copy is finished before the clipboard is closed.
    if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

void PutClipboardText(HWND owner, const std::string& text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // One zeroed byte beyond the text serves as the terminator that CF_TEXT requires.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    std::copy(text.begin(), text.end(), static_cast<char*>(GlobalLock(block)));
    GlobalUnlock(block);
    // From here the system owns the block, so it must not be freed or written to by this function.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// Each row edits a selection and gives the text, the clipboard and the caret expected afterwards.
// The caret ends up behind whatever was put in: pasting the four characters "1\\r\\n2" at 4 leaves
// it at 8. Removing "b" and the CR leaves a lone LF, which no longer breaks the line, so two lines
// become one.
TEST_F(TextViewTest, EditingThroughTheClipboard) {
    const std::string wide(3 * data->textRight / Width("m"), 'm');
    struct Case {
        const char* name;
        std::string before;
        int32_t start, end;
        UINT operation;
        const char* replacement;  // or what the clipboard holds before a paste
        int32_t result;
        std::string after;
        std::string clipboard;  // afterwards
        int32_t caret;
    };
    const Case cases[] = {
        {"copy empty", "abc", 1, 0, WM_COPY, nullptr, 1, "abc", "", 1},
        {"cut middle", "abc", 1, 1, WM_CUT, nullptr, 1, "ac", "b", 1},
        {"clear b and CR", "ab\r\ncd", 1, 2, WM_CLEAR, nullptr, 1, "a\ncd", "<none>", 1},
        {"clear the break", "ab\r\ncd", 2, 3, WM_CLEAR, nullptr, 1, "abcd", "<none>", 2},
        {"paste at end", "abc", 3, 2, WM_PASTE, "xy\r\nz", 1, "abcxy\r\nz", "xy\r\nz", 8},
        {"paste inside", "ab\r\ncd\r\nef", 4, 3, WM_PASTE, "1\r\n2", 1, "ab\r\n1\r\n2cd\r\nef", "1\r\n2", 8},
        {"replace keeps later lines", "ab\r\ncd\r\nef", 0, 0, 0x0401, "XYZ", 1, "XYZb\r\ncd\r\nef", "<none>",
         3},
        {"replace all", "ab\r\ncd", 0, -1, 0x0401, "q", 1, "q", "<none>", 1},
        {"null replacement", "abc", 0, 0, 0x0401, nullptr, 0, "abc", "<none>", 0},
        {"cut everything", "ab\r\ncd", 0, -1, WM_CUT, nullptr, 1, "", "ab\r\ncd", 0},
        // The emptied last line and the horizontal range forget the text that was there.
        {"clear the last line", "ab\r\n" + wide, 4, -1, WM_CLEAR, nullptr, 1, "ab\r\n", "<none>", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(OpenClipboard(parent));
        EmptyClipboard();
        CloseClipboard();
        if (c.operation == WM_PASTE) {
            PutClipboardText(parent, c.replacement);
        }
        ASSERT_EQ(AppendTextAndScroll(view, c.before.c_str(), false), 1);
        ASSERT_EQ(SetTextSelection(view, c.start, c.end), 1);
        Repaint();
        // A paste takes its text from the clipboard, so it gets a null argument. The other rows
        // pass their replacement on, and with 0x0401 a null one is refused and changes nothing.
        EXPECT_EQ(EditTextSelection(view, c.operation, 0, c.operation == WM_PASTE ? nullptr : c.replacement),
                  c.result);
        EXPECT_EQ(Text(), c.after);
        EXPECT_EQ(ClipboardText(parent), c.clipboard);
        if (c.result == 1 && c.operation != WM_COPY) {
            EXPECT_EQ(data->selStart, c.caret);
            EXPECT_EQ(data->selEnd, c.caret - 1);
        }
        // The index must be what a fresh parse of the text gives.
        std::vector<int32_t> starts{0};
        for (size_t i = 0; i + 1 < c.after.size(); ++i) {
            if (c.after[i] == '\r' && c.after[i + 1] == '\n')
                starts.push_back(static_cast<int32_t>(i + 2));
        }
        // With no text left there are no line contents to compare, so only the length is checked.
        if (c.after.empty()) {
            EXPECT_EQ(TextViewLength(*data), 0);
            continue;
        }
        ASSERT_EQ(data->lineCount, static_cast<int32_t>(starts.size()));
        int32_t widest = 0;
        for (size_t i = 0; i < starts.size(); ++i) {
            const int32_t start = starts[i];
            const int32_t end =
                i + 1 < starts.size() ? starts[i + 1] - 2 : static_cast<int32_t>(c.after.size());
            const int32_t width =
                Width(c.after.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
            EXPECT_EQ(TextViewLineStart(*data, static_cast<int32_t>(i)), start);
            EXPECT_EQ(TextViewLineWidth(*data, static_cast<int32_t>(i)), width) << i;
            widest = std::max(widest, width);
        }
        // Editing must find the widest line anew, so equality is required here, unlike after plain
        // appends.
        EXPECT_EQ(data->widestLine, widest);
        EXPECT_EQ(data->hExtent, (widest + 3) / data->textRight * data->textRight);
        const std::string screen = Pixels();
        Repaint();
        EXPECT_TRUE(Pixels() == screen);
    }
}

// While the parent has the clipboard open, the view cannot open it. Cut must then return 0 before
// removing anything, or the text would be lost without a copy, and paste must leave the selection
// alone.
TEST_F(TextViewTest, CutKeepsTheTextWhileTheClipboardIsHeldElsewhere) {
    ASSERT_EQ(AppendTextLines(view, "abc"), 1);
    ASSERT_EQ(SetTextSelection(view, 0, 1), 1);
    ASSERT_TRUE(OpenClipboard(parent));
    EXPECT_EQ(EditTextSelection(view, WM_CUT, 0, nullptr), 0);
    EXPECT_EQ(EditTextSelection(view, WM_PASTE, 0, nullptr), 0);
    CloseClipboard();
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(data->selStart, 0);
    EXPECT_EQ(data->selEnd, 1);
}

TEST_F(TextViewTest, DeletingTheWidestLineShrinksTheRangeByWholeWidths) {
    const std::string wide(3 * data->textRight / Width("m"), 'm');
    ASSERT_EQ(AppendTextAndScroll(view, ("ab\r\n" + wide + "\r\ncd").c_str(), false), 1);
    const int32_t before = data->hExtent;
    // The extent needs at least two whole widths at first, so that removing the wide line has
    // something to shrink.
    ASSERT_GE(before, 2 * data->textRight);
    const int32_t start = TextViewLineStart(*data, 1);
    ASSERT_EQ(SetTextSelection(view, start, TextViewLineStart(*data, 2) - 1), 1);
    EXPECT_EQ(EditTextSelection(view, WM_CLEAR, 0, nullptr), 1);
    EXPECT_EQ(Text(), "ab\r\ncd");
    EXPECT_EQ(data->widestLine, std::max(Width("ab"), Width("cd")));
    EXPECT_EQ(data->hExtent, (data->widestLine + 3) / data->textRight * data->textRight);
    EXPECT_LT(data->hExtent, before);
}

TEST_F(TextViewTest, PasteAtTheEndFollowsAViewShowingTheEnd) {
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(AppendTextAndScroll(view, "row\r\n", true), 1);
    ASSERT_GT(data->topLine, 0);
    const int32_t total = TextViewLength(*data);
    // A bare caret at the end of the text, where the paste goes in.
    ASSERT_EQ(SetTextSelection(view, total, total - 1), 1);
    PutClipboardText(parent, "p\r\np\r\np\r\np\r\np\r\np\r\np\r\np\r\np\r\np\r\np\r\np\r\n");
    const int32_t top = data->topLine;
    EXPECT_EQ(EditTextSelection(view, WM_PASTE, 0, nullptr), 1);
    EXPECT_EQ(data->lineCount, 53);
    EXPECT_GT(data->topLine, top);
    // The lines from the top one to the last fit into the visible rows, so the end of the text is
    // on screen after the paste.
    EXPECT_LE(data->lineCount - data->topLine, data->visibleLines);
    EXPECT_EQ(data->selStart, TextViewLength(*data));
}

}  // namespace
}  // namespace tq
