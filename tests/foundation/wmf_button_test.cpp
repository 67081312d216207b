/*
 * Drives the picture button through real window messages and checks what its owner can observe:
 * notifications, check and capture style bits, stored data and painted pixels. Buttons are
 * children of the fixture's parent window, whose log supplies the reported (code, id) pairs.
 * Drawing tests use a solid red metafile built in memory, so one sampled pixel tells whether the
 * picture, its inverted form or the bare face is showing. Make empties the shared log, so a test
 * has to read its notifications before it makes another button.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/application.h"
#include "foundation/pictures.h"
#include "foundation/wmf_button.h"
#include "platform/gdi/metafile.h"
#include "tests/support/parent_window_test.h"

namespace tq::test {
namespace {

constexpr COLORREF kRed = RGB(220, 0, 0);
// Inverting takes each channel from 255: 255 - 220 = 35 for red, 255 - 0 = 255 for green and blue.
constexpr COLORREF kCyan = RGB(35, 255, 255);  // kRed inverted
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A picture that covers its whole frame in red.
HGLOBAL RedPicture() {
    HDC mdc = CreateMetaFile(nullptr);
    SetWindowOrgEx(mdc, 0, 0, nullptr);
    SetWindowExtEx(mdc, 100, 100, nullptr);
    HBRUSH brush = CreateSolidBrush(kRed);
    HGDIOBJ oldBrush = SelectObject(mdc, brush);
    HGDIOBJ oldPen = SelectObject(mdc, GetStockObject(NULL_PEN));
    // With a null pen GDI leaves out the last column and row of a rectangle, so 101 rather than
    // 100 is needed to fill the 100 by 100 window area.
    Rectangle(mdc, 0, 0, 101, 101);
    SelectObject(mdc, oldPen);
    SelectObject(mdc, oldBrush);
    DeleteObject(brush);
    HMETAFILE mf = CloseMetaFile(mdc);
    // Called without a buffer, GetMetaFileBitsEx returns the size it needs; the second call fills
    // the vector, after which the metafile itself can go.
    std::vector<std::uint8_t> bits(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, static_cast<UINT>(bits.size()), bits.data());
    DeleteMetaFile(mf);
    std::uint8_t header[gdi::kPlaceableHeaderSize];
    gdi::BuildPlaceableHeader({0, 0, 100, 100, 1440}, header);
    return tq::PictureFromPlaceable(header, bits.data(), bits.size());
}

class WmfButtonTest : public ParentWindowTest {
protected:
    // The default id 7 is the second number in the expected events. EXPECT is used because gtest's
    // ASSERT macros do not work in a function that returns a value.
    HWND Make(DWORD style, int id = 7, const WmfButtonCreateRecord* record = nullptr) {
        HWND b = CreateWmfButton("", id, record, style, 10, 10, 40, 30, parent);
        EXPECT_NE(b, nullptr);
        rec().log.clear();
        return b;
    }
    // Samples one client pixel after a forced full repaint: UpdateWindow paints synchronously, so
    // GetPixel sees the button's current state and not leftovers from an earlier paint.
    COLORREF Pixel(HWND b, int x, int y) {
        InvalidateRect(b, nullptr, TRUE);
        UpdateWindow(b);
        HDC dc = GetDC(b);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(b, dc);
        return c;
    }
};

using Events = std::vector<std::pair<int, int>>;

TEST_F(WmfButtonTest, EachKindReportsItsOwnMouseCodes) {
    struct Case {
        const char* what;
        DWORD style;
        std::vector<std::pair<UINT, int>> input;  // message, x
        Events expected;
    };
    // The codes are the values of the mouse messages: 513 is WM_LBUTTONDOWN and 514 WM_LBUTTONUP.
    // A tool button reports on the press, push and toggle buttons on the release. The button is 40
    // wide, so x = 200 lies outside it and x = 6 back inside.
    const Case cases[] = {
        {"tool press", WMFBTN_TOOL, {{WM_LBUTTONDOWN, 5}, {WM_LBUTTONUP, 5}}, {{513, 7}}},
        {"push click", WMFBTN_PUSH, {{WM_LBUTTONDOWN, 5}, {WM_LBUTTONUP, 5}}, {{514, 7}}},
        {"push released outside",
         WMFBTN_PUSH,
         {{WM_LBUTTONDOWN, 5}, {WM_MOUSEMOVE, 200}, {WM_LBUTTONUP, 200}},
         {}},
        {"push dragged out and back",
         WMFBTN_PUSH,
         {{WM_LBUTTONDOWN, 5}, {WM_MOUSEMOVE, 200}, {WM_MOUSEMOVE, 6}, {WM_LBUTTONUP, 6}},
         {{514, 7}}},
        {"toggle click", WMFBTN_TOGGLE, {{WM_LBUTTONDOWN, 5}, {WM_LBUTTONUP, 5}}, {{514, 7}}},
        {"disabled push", WMFBTN_PUSH | WS_DISABLED, {{WM_LBUTTONDOWN, 5}, {WM_LBUTTONUP, 5}}, {}},
        {"disabled tool", WMFBTN_TOOL | WS_DISABLED, {{WM_LBUTTONDOWN, 5}}, {}},
    };
    for (const Case& c : cases) {
        HWND b = Make(c.style);
        for (const auto& [msg, x] : c.input) {
            if (msg == WM_MOUSEMOVE) {
                automation::MouseMove(b, x, 5);
            } else {
                automation::MouseButton(b, x, 5, msg);
            }
        }
        EXPECT_EQ(Notifications(), c.expected) << c.what;
        // Whatever path the input took, no mouse capture may be left over, neither in the style
        // bit nor in the system.
        EXPECT_FALSE(HasWmfButtonStyle(b, WMFBTN_CAPTURED)) << c.what;
        EXPECT_EQ(GetCapture(), nullptr) << c.what;
        DestroyWindow(b);
    }
}

TEST_F(WmfButtonTest, AToolButtonReportsDoubleClicksAndAButtonWithoutIdReportsMinusOne) {
    HWND b = Make(WMFBTN_TOOL, 0);
    automation::DoubleClick(b, 5, 5);
    const Events events = Notifications();
    // front() and back() are undefined on an empty vector, hence the ASSERT. What comes between
    // the first press (513) and the double click (515) is left open.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), std::make_pair(515, -1));
    EXPECT_EQ(events.front(), std::make_pair(513, -1));
}

TEST_F(WmfButtonTest, CheckStateFollowsClicksMessagesAndTheOwner) {
    HWND toggle = Make(WMFBTN_TOGGLE);
    automation::Click(toggle, 5, 5);
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(toggle, BM_GETCHECK, 0, 0), 1);
    automation::Click(toggle, 5, 5);
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(toggle, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(Notifications(), (Events{{514, 7}, {514, 7}}));
    EXPECT_EQ(SendMessage(toggle, BM_SETCHECK, 1, 0), 1);
    EXPECT_TRUE(HasWmfButtonStyle(toggle, WMFBTN_CHECKED));

    // A tool button latches on a press until its owner unchecks it.
    HWND tool = Make(WMFBTN_TOOL);
    automation::Click(tool, 5, 5);
    automation::Click(tool, 5, 5);
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(tool, BM_GETCHECK, 0, 0), 1);
    UncheckWmfButton(tool);
    EXPECT_EQ(SendMessage(tool, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(GetWmfButtonKind(tool), WMFBTN_TOOL);
    // The toggle still carries WMFBTN_CHECKED from the BM_SETCHECK above, so the kind has to be
    // separated from the state bits.
    EXPECT_EQ(GetWmfButtonKind(toggle), WMFBTN_TOGGLE);
}

TEST_F(WmfButtonTest, InsetsAndColoursComeFromTheRecordOnlyWithoutAChildId) {
    const WmfButtonCreateRecord record{0x00102030, 0x00FF0000, 6, 2};
    HWND withId = Make(WMFBTN_PUSH, 9, &record);
    HWND withoutId = Make(WMFBTN_PUSH, 0, &record);
    HWND tool = Make(WMFBTN_TOOL);
    const WmfButtonData* a = GetWmfButtonData(withId);
    const WmfButtonData* b = GetWmfButtonData(withoutId);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // With child id 9 the record is ignored: the inset falls back to 4 instead of 6 and the face
    // to white. Without an id the record's values apply and the control id becomes -1.
    EXPECT_EQ(a->insetX, 4);
    EXPECT_EQ(a->faceColour, 0x00FFFFFFu);
    EXPECT_EQ(a->controlId, 9);
    EXPECT_EQ(b->insetX, 6);
    EXPECT_EQ(b->insetY, 2);
    EXPECT_EQ(b->faceColour, 0x00102030u);
    EXPECT_EQ(b->controlId, -1);
    EXPECT_EQ(GetWmfButtonData(tool)->insetX, 0);
    EXPECT_NE(GetWindowLong(withId, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    EXPECT_EQ(GetWindowLong(tool, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    EXPECT_EQ(GetWmfButtonData(parent), nullptr);
    EXPECT_EQ(CreateWmfButton(nullptr, 1, nullptr, 0, 0, 0, 10, 10, parent), nullptr);
}

TEST_F(WmfButtonTest, PlaysItsPictureInsideTheInsetsAndPressingShiftsItOnePixel) {
    HWND b = Make(WMFBTN_PUSH);
    EXPECT_NE(Pixel(b, 20, 15), kRed);  // no picture yet
    ASSERT_TRUE(SetWmfButtonPictureHandle(b, RedPicture()));
    EXPECT_EQ(Pixel(b, 20, 15), kRed);
    // The picture's first and last red columns and rows, up and held down.
    auto span = [&](bool rows) {
        std::pair<int, int> s{-1, -1};
        // Walks 40 columns at y = 15 or 30 rows at x = 20. If no red is found the result stays
        // {-1, -1}.
        for (int i = 0; i < (rows ? 30 : 40); ++i) {
            if (Pixel(b, rows ? 20 : i, rows ? i : 15) == kRed) {
                if (s.first < 0)
                    s.first = i;
                s.second = i;
            }
        }
        return s;
    };
    const auto upColumns = span(false);
    const auto upRows = span(true);
    EXPECT_EQ(upColumns.first, 4);  // inside the insets
    EXPECT_EQ(upRows.first, 4);
    EXPECT_LT(upColumns.second, 36);
    automation::MouseButton(b, 5, 5, WM_LBUTTONDOWN);
    automation::PumpMessages();
    const auto downColumns = span(false);
    const auto downRows = span(true);
    // Both ends move, for example the first column from 4 to 5, so the picture is shifted and not
    // stretched.
    EXPECT_EQ(downColumns, std::make_pair(upColumns.first + 1, upColumns.second + 1));
    EXPECT_EQ(downRows, std::make_pair(upRows.first + 1, upRows.second + 1));
    automation::MouseButton(b, 5, 5, WM_LBUTTONUP);
    automation::PumpMessages();
    EXPECT_EQ(span(false), upColumns);

    // A missing resource leaves the button without a picture.
    EXPECT_TRUE(SetWmfButtonPicture(b, "9999"));
    // The call returns TRUE although nothing was found, and the red picture is dropped rather than
    // kept.
    EXPECT_EQ(GetWmfButtonData(b)->picture, nullptr);
    EXPECT_NE(Pixel(b, 20, 15), kRed);
    EXPECT_FALSE(SetWmfButtonPicture(b, nullptr));
    EXPECT_FALSE(SetWmfButtonPictureHandle(parent, nullptr));
}

TEST_F(WmfButtonTest, AButtonNamedAfterAMetafileResourcePlaysIt) {
    HWND b = CreateWmfButton("WMF_TITLE", 3, nullptr, WMFBTN_TOOL, 0, 0, 200, 60, parent);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(GetWmfButtonData(b)->picture, nullptr);
    InvalidateRect(b, nullptr, TRUE);
    UpdateWindow(b);
    HDC dc = GetDC(b);
    int drawn = 0;
    // Every second pixel both ways gives 30 x 100 = 3000 samples; more than 50 that are not white
    // count as a drawn picture.
    for (int y = 0; y < 60; y += 2) {
        for (int x = 0; x < 200; x += 2)
            drawn += GetPixel(dc, x, y) != kWhite ? 1 : 0;
    }
    ReleaseDC(b, dc);
    EXPECT_GT(drawn, 50);
    // Given up for another picture, and the name comes back.
    SetWmfButtonPictureHandle(b, RedPicture());
    EXPECT_EQ(Pixel(b, 100, 30), kRed);
    EXPECT_TRUE(SetWmfButtonPicture(b, "WMF_TITLE"));
    EXPECT_NE(GetWmfButtonData(b)->picture, nullptr);
    EXPECT_NE(Pixel(b, 100, 30), kRed);
}

TEST_F(WmfButtonTest, ACheckedToolButtonStaysInvertedAfterEveryRepaint) {
    HWND b = Make(WMFBTN_TOOL);
    SetWmfButtonPictureHandle(b, RedPicture());
    EXPECT_EQ(Pixel(b, 20, 15), kRed);
    CheckWmfButton(b);
    EXPECT_EQ(Pixel(b, 20, 15), kCyan);
    // A paint that inverted the pixels already on screen would turn them back to red here.
    EXPECT_EQ(Pixel(b, 20, 15), kCyan);  // and again
    UncheckWmfButton(b);
    EXPECT_EQ(Pixel(b, 20, 15), kRed);

    // The face-coloured background shows where the picture does not reach.
    HWND plain = Make(WMFBTN_TOOL);
    EXPECT_EQ(Pixel(plain, 20, 15), kWhite);
}

TEST_F(WmfButtonTest, CheckingAndUncheckingLeaveTheMarginsAlone) {
    const WmfButtonCreateRecord record{0x00FFFFFF, 0, 3, 3};
    HWND b = Make(WMFBTN_TOOL, 0, &record);
    SetWmfButtonPictureHandle(b, RedPicture());
    // Reads the screen without repainting, unlike Pixel(), so it shows what CheckWmfButton and
    // UncheckWmfButton left there themselves. (1, 1) lies in the 3-pixel margin, (20, 15) in the
    // picture.
    auto seen = [&] {
        HDC dc = GetDC(b);
        const std::pair<COLORREF, COLORREF> out{GetPixel(dc, 1, 1), GetPixel(dc, 20, 15)};
        ReleaseDC(b, dc);
        return out;
    };
    InvalidateRect(b, nullptr, TRUE);
    UpdateWindow(b);
    EXPECT_EQ(seen(), std::make_pair(kWhite, kRed));
    CheckWmfButton(b);
    EXPECT_EQ(seen(), std::make_pair(kWhite, kCyan));
    UncheckWmfButton(b);
    EXPECT_EQ(seen(), std::make_pair(kWhite, kRed));
}

}  // namespace
}  // namespace tq::test
