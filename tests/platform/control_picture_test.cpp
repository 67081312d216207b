/*
 * Checks what the controls look like by painting them and reading pixels back, rather than by
 * asking them for their state. Each test lays its controls out in the shared top window and forces
 * a full repaint that finishes before the call returns; only then are the pixels worth reading.
 * Colours are compared with the system colours or with a second control that shows the expected
 * picture, so no reference images are needed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "tests/platform/control_test_support.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

using ControlPictureTest = ControlTest;

// Counts exact matches over the client area only, so borders and scroll bars outside it do not add
// to the result. It reads what is already painted, so callers must repaint first.
int CountColour(HWND hwnd, COLORREF colour) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    HDC dc = GetDC(hwnd);
    int n = 0;
    for (int y = 0; y < rc.bottom; ++y) {
        for (int x = 0; x < rc.right; ++x)
            n += GetPixel(dc, x, y) == colour;
    }
    ReleaseDC(hwnd, dc);
    return n;
}

TEST_F(ControlPictureTest, EditListAndComboDrawInTheClassicLook) {
    MoveWindow(top, 10, 10, 420, 260, TRUE);
    HWND edit =
        Make("Edit", ES_AUTOHSCROLL | WS_TABSTOP, 1, 12, 12, 180, 22, "Customer name", WS_EX_CLIENTEDGE);
    HWND memo =
        Make("Edit", ES_MULTILINE | WS_VSCROLL, 2, 12, 44, 180, 80,
             "A multi-line field wraps its words at the right edge.\r\nSecond paragraph.", WS_EX_CLIENTEDGE);
    HWND list = Make("ListBox", LBS_NOTIFY | WS_VSCROLL, 3, 210, 12, 180, 120, "", WS_EX_CLIENTEDGE);
    HWND combo = Make("ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 4, 12, 140, 180, 120);
    HWND sb = Make("ScrollBar", SBS_HORZ, 5, 210, 150, 180, 17);
    for (const char* t :
         {"ADDRESS", "CUSTOMER", "INVOICE", "ORDER", "ORDER_LINE", "PRODUCT", "SUPPLIER", "WAREHOUSE"}) {
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    }
    SendMessage(list, LB_SETCURSEL, 2, 0);
    SendMessage(combo, CB_SETCURSEL, 3, 0);
    SendMessage(sb, SBM_SETRANGE, 0, 10);
    SendMessage(sb, SBM_SETPOS, 3, FALSE);
    // An edit control hides its selection while it lacks the focus, so the highlight check below
    // depends on this call.
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, 8);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);

    // The selections show in the highlight colour, the frames in the 3-D shadows.
    EXPECT_GT(CountColour(list, GetSysColor(COLOR_HIGHLIGHT)), 100);
    EXPECT_GT(CountColour(edit, GetSysColor(COLOR_HIGHLIGHT)), 50);
    // Nothing is selected in this field, so any highlight in it would be a stray one.
    EXPECT_EQ(CountColour(memo, GetSysColor(COLOR_HIGHLIGHT)), 0);
    // The client edge lies outside the client area, so it takes a window DC, whose origin is the
    // window's own corner. Rows 0 and 1 are the outer and inner lines of the edge.
    HDC frame = GetWindowDC(list);
    EXPECT_EQ(GetPixel(frame, 5, 0), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(GetPixel(frame, 5, 1), GetSysColor(COLOR_3DDKSHADOW));
    ReleaseDC(list, frame);

    const std::string path = MakeScratchDir() + "/controls.png";
    ASSERT_TRUE(tq::gdi::SaveWindowPng(top, path));
    // Setting this variable to a path keeps a copy of the picture for viewing; the test result
    // does not depend on it.
    if (const char* keep = std::getenv("TQ_CONTROLS_PNG"))
        tq::gdi::SaveWindowPng(top, keep);
    std::ifstream png(path, std::ios::binary);
    EXPECT_TRUE(png.good());
}

// A group box is a frame: painting it again leaves the controls inside it as they were.
TEST_F(ControlPictureTest, AGroupBoxPaintedAgainLeavesTheControlsInsideIt) {
    MoveWindow(top, 10, 10, 300, 200, TRUE);
    HWND label = Make("Static", SS_LEFT, 1, 30, 40, 120, 16, "Maximum Length:");
    HWND group = Make("Button", BS_GROUPBOX, 2, 10, 10, 260, 120, " Verify ");
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const int ink = CountColour(label, GetSysColor(COLOR_WINDOWTEXT));
    // Makes sure the label was drawn at all; otherwise the later comparison could pass with zero
    // on both sides.
    ASSERT_GT(ink, 20);
    // Only the group box is repainted, with erasing asked for. The label lies wholly within its
    // rectangle, so a box that filled its background would wipe the text out and the ink count
    // would drop.
    InvalidateRect(group, nullptr, TRUE);
    UpdateWindow(group);
    EXPECT_EQ(CountColour(label, GetSysColor(COLOR_WINDOWTEXT)), ink);
    EXPECT_GT(CountColour(group, GetSysColor(COLOR_BTNSHADOW)), 200) << "the frame is drawn";
}

// Measures with the control's own font, since a fresh DC has the system font selected. A control
// without a font answers null, and then the DC's default is right. The old font goes back before
// the DC is released.
LONG TextWidth(HWND control, const char* text) {
    HDC dc = GetDC(control);
    auto font = reinterpret_cast<HGDIOBJ>(SendMessage(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    if (old != nullptr)
        SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

TEST_F(ControlPictureTest, APathLabelTooNarrowShowsItsLastFoldersAfterAnEllipsis) {
    MoveWindow(top, 10, 10, 400, 200, TRUE);
    const char* kShown = "\x85/models/library";
    HWND probe = Make("Static", SS_LEFT | SS_NOPREFIX, 1, 10, 10, 300, 16, "");
    // Three spare pixels let the expected text fit, while the assertion below proves that one more
    // folder would not, so only one shortened form is right.
    const int width = static_cast<int>(TextWidth(probe, kShown)) + 3;
    ASSERT_LT(width, TextWidth(probe, "\x85/shared/models/library"));
    // The probe sits where the path label goes next and would otherwise overlap it.
    DestroyWindow(probe);
    HWND path = Make("Static", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 2, 10, 10, width, 16,
                     "/home/some one/shared/models/library");
    // A plain label of the same size, holding the expected text, serves as the reference for the
    // pixel comparison.
    HWND shown = Make("Static", SS_LEFT | SS_NOPREFIX, 3, 10, 40, width, 16, kShown);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_TRUE(ClientPixels(path) == ClientPixels(shown));
    EXPECT_EQ(Text(path), "/home/some one/shared/models/library") << "the label keeps the whole path";
}

}  // namespace
}  // namespace tq::test
