// Pictures of the object list dialogs with a dozen rows, saved as PNGs and checked by
// probes a reader would make: headings over their columns, controls apart and inside the
// dialog, every caption fitting its control, every row's texts drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "diagram/name_code_rules_dialog.h"
#include "diagram/object_list_dialogs.h"
#include "diagram/select_objects_dialog.h"
#include "platform/user/window_dc.h"
#include "resources/diagram_ids.h"
#include "tests/diagram/object_list_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

struct Child {
    HWND hwnd;
    RECT rect;  // in the dialog's client coordinates
};

// Walks the direct children in z-order. Hidden ones are left out, so controls that share a place
// but are shown in turn do not count as overlapping.
std::vector<Child> VisibleChildren(HWND dialog) {
    std::vector<Child> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c))
            continue;
        RECT r;
        GetWindowRect(c, &r);
        // Mapping from a null window means from screen coordinates; the rectangle is passed as its
        // two corner points.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        out.push_back({c, r});
    }
    return out;
}

// The low four bits of a button's style hold its kind. The class is checked first because the same
// bits mean something else in other window classes.
bool IsGroupBox(HWND c) {
    char cls[32] = "";
    GetClassName(c, cls, sizeof cls);
    return lstrcmpi(cls, "Button") == 0 && (GetWindowLong(c, GWL_STYLE) & 0xF) == BS_GROUPBOX;
}

// The room a control's caption has: a check box or radio button loses its box.
int TextRoom(HWND c, int width) {
    char cls[32] = "";
    GetClassName(c, cls, sizeof cls);
    if (lstrcmpi(cls, "Button") != 0)
        return width;
    // Only buttons reach this point, so the low style bits can be read as a button kind. Check
    // boxes and radio buttons give up 16 pixels, other buttons 4 for their borders.
    const LONG kind = GetWindowLong(c, GWL_STYLE) & 0xF;
    if (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX || kind == BS_AUTORADIOBUTTON ||
        kind == BS_RADIOBUTTON)
        return width - 16;
    return width - 4;
}

// Declared ahead because LayoutProblems uses it to see whether a static text was drawn.
int FirstInk(HWND dialog, HWND window, int x0, int x1, int y0, int y1);

// What a reader would object to in the dialog's layout; empty when nothing.
std::vector<std::string> LayoutProblems(HWND dialog) {
    std::vector<std::string> problems;
    RECT client;
    GetClientRect(dialog, &client);
    const std::vector<Child> children = VisibleChildren(dialog);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Child& a = children[i];
        char text[128] = "";
        GetWindowText(a.hwnd, text, sizeof text);
        RECT inside;
        // The part inside the client area equals the control's rectangle only when the control
        // lies wholly inside. A control that is partly or fully outside is reported, and so is one
        // with an empty rectangle.
        if (!IntersectRect(&inside, &a.rect, &client) || !EqualRect(&inside, &a.rect))
            problems.push_back(std::string("outside the dialog: ") + text);
        // Starting after i compares each pair once and no control with itself.
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            RECT overlap;
            // Group boxes are meant to surround other controls, so pairs with one of them are
            // passed over.
            if (!IsGroupBox(a.hwnd) && !IsGroupBox(children[j].hwnd) &&
                IntersectRect(&overlap, &a.rect, &children[j].rect)) {
                char other[128] = "";
                GetWindowText(children[j].hwnd, other, sizeof other);
                problems.push_back(std::string("overlap: '") + text + "' and '" + other + "'");
            }
        }
        std::string shown;
        // An ampersand marks the access key and is not drawn, so "&Name" has to be measured as
        // "Name".
        for (const char* p = text; *p; ++p)
            if (*p != '&')
                shown += *p;
        if (shown.empty())
            continue;
        char cls[32] = "";
        GetClassName(a.hwnd, cls, sizeof cls);
        // The text of an edit or a list box is content that may scroll, not a caption that must
        // fit.
        if (lstrcmpi(cls, "Edit") == 0 || lstrcmpi(cls, "ListBox") == 0)
            continue;
        if (lstrcmpi(cls, "Static") == 0) {
            RECT rc;
            GetClientRect(a.hwnd, &rc);
            // A text can be set and still not appear, for instance when the control draws in its
            // background colour; no ink in its whole area reveals that.
            if (FirstInk(dialog, a.hwnd, 0, rc.right, 0, rc.bottom) < 0)
                problems.push_back("not drawn: " + shown);
        }
        HDC dc = GetDC(a.hwnd);
        // The text is measured in the control's own font, since a fresh device context starts with
        // the system font. The old font goes back in before the context is released.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(a.hwnd, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(a.hwnd, dc);
        // A radio button 80 pixels wide has room for 64, so a caption of 65 is reported as cut.
        if (size.cx > TextRoom(a.hwnd, a.rect.right - a.rect.left))
            problems.push_back("caption cut: " + shown);
        if (size.cy > a.rect.bottom - a.rect.top)
            problems.push_back("caption too tall: " + shown);
    }
    return problems;
}

// The first column (in dialog coordinates) at or after x0 and before x1 where the window
// shows ink between y0 and y1 of its client area; -1 when none. The background is the
// colour at the right end of the band.
int FirstInk(HWND dialog, HWND window, int x0, int x1, int y0, int y1) {
    RECT rc;
    GetClientRect(window, &rc);
    HDC dc = GetDC(window);
    // Sampling the background in the band itself lets the same search work on a highlighted row,
    // provided the highlight reaches the right edge and no text does.
    const COLORREF background = GetPixel(dc, rc.right - 1, (y0 + y1) / 2);
    int found = -1;
    // Columns are searched from left to right, so the first hit is the leftmost ink. The break
    // leaves only the inner loop; the test on found ends the outer one.
    for (int x = std::max(x0, 0); x < std::min<int>(x1, rc.right) && found < 0; ++x)
        for (int y = y0; y < y1; ++y)
            if (GetPixel(dc, x, y) != background) {
                found = x;
                break;
            }
    ReleaseDC(window, dc);
    if (found < 0)
        return -1;
    // The column is turned into dialog coordinates so that ink in a heading and ink in the list
    // can be compared directly. Only x matters, hence the 0 for y.
    POINT p{found, 0};
    MapWindowPoints(window, dialog, &p, 1);
    return p.x;
}

// Compares the whole window text, ampersands included, and gives the first visible child that
// matches, whatever its class.
HWND StaticWithText(HWND dialog, const char* text) {
    for (const Child& c : VisibleChildren(dialog)) {
        char t[64] = "";
        GetWindowText(c.hwnd, t, sizeof t);
        if (std::strcmp(t, text) == 0)
            return c.hwnd;
    }
    return nullptr;
}

class ObjectListPictures : public ObjectListFixture {
protected:
    // Makes twelve objects whose codes come from their names, so "Order line" gets the code
    // ORDER_LINE. The probes count on exactly twelve rows, so a change to the names has to be
    // matched there.
    void SetUp() override {
        ObjectListFixture::SetUp();
        const char* names[] = {"Customer", "Order",     "Order line", "Product",
                               "Supplier", "Warehouse", "Invoice",    "Payment",
                               "Delivery", "Carrier",   "Region",     "Sales representative"};
        for (const char* name : names) {
            std::string code = name;
            // The cast to unsigned char is needed because toupper is undefined for negative char
            // values other than EOF.
            for (char& ch : code)
                ch = ch == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            Make(kEntityClass, name, code.c_str());
        }
    }

    // Headings over the list's columns: each heading's ink starts where its column's does,
    // and every row shows a name and a code.
    void ProbeObjectList(HWND dialog, const char* png) {
        // Paints what is still pending, since the picture and the probes read pixels from the
        // window.
        UpdateWindow(dialog);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath(png)));
        EXPECT_EQ(LayoutProblems(dialog), std::vector<std::string>{});
        HWND list = GetDlgItem(dialog, IDC_OBJECT_LIST);
        const int rowHeight = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(rowHeight, 0);
        // Offsets and widths are in dialog units and follow on from each other: 0 + 16 = 16 and 16
        // + 120 = 136. They must match the columns the list really draws.
        const struct {
            const char* heading;
            int offsetDlu, widthDlu;
        } columns[] = {{"No", 0, 16}, {"Name", 16, 120}, {"Code", 136, 120}};
        for (const auto& c : columns) {
            HWND heading = StaticWithText(dialog, c.heading);
            ASSERT_NE(heading, nullptr) << c.heading;
            RECT h;
            GetClientRect(heading, &h);
            const int headingInk = FirstInk(dialog, heading, 0, h.right, 0, h.bottom);
            RECT column{c.offsetDlu, 0, c.offsetDlu + c.widthDlu, 0};
            MapDialogRect(dialog, &column);
            for (int row = 0; row < 12; ++row) {
                // The band leaves out the pixel lines at the row's edges, and the search stops 2
                // pixels short of the next column. With rows 13 pixels high, row 1 is searched
                // from y 14 to 24.
                const int ink = FirstInk(dialog, list, column.left, column.right - 2, row * rowHeight + 1,
                                         (row + 1) * rowHeight - 1);
                EXPECT_GE(ink, 0) << c.heading << " row " << row;
                // Row 1 is compared because it is unselected in both tests that call this, while
                // row 0 starts selected. Three pixels of difference are allowed between heading
                // and column.
                if (row == 1) {
                    EXPECT_LE(std::abs(ink - headingInk), 3) << c.heading << ": heading at " << headingInk;
                }
            }
        }
    }
};

TEST_F(ObjectListPictures, TheListOfObjectsShowsADozenRowsUnderItsHeadings) {
    automation::OnDialogOpen(IDD_OBJECT_LIST, [&](HWND dialog) {
        ProbeObjectList(dialog, "object_list_200.png");
        automation::PressButton(dialog, IDCANCEL);
    });
    ShowClassObjectList(nullptr, Root(), kEntityClass);
}

TEST_F(ObjectListPictures, SeveralSelectedRowsAreHighlightedWholeAndOnlyThey) {
    automation::OnDialogOpen(IDD_OBJECT_LIST_MULTI, [&](HWND dialog) {
        // Row 0 is not in this list but starts selected, which is why the colour check below
        // expects four highlighted rows.
        for (int i : {2, 5, 6})
            SendDlgItemMessage(dialog, IDC_OBJECT_LIST, LB_SETSEL, TRUE, i);
        ProbeObjectList(dialog, "object_list_204.png");
        HWND list = GetDlgItem(dialog, IDC_OBJECT_LIST);
        const int rowHeight = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
        RECT rc;
        GetClientRect(list, &rc);
        HDC dc = GetDC(list);
        for (int row = 0; row < 12; ++row) {
            const bool selected = row == 0 || row == 2 || row == 5 || row == 6;
            // The pixel lies near the right edge, away from the text, so it has the highlight
            // colour only if the whole width of the row is filled.
            const COLORREF end = GetPixel(dc, rc.right - 2, row * rowHeight + rowHeight / 2);
            EXPECT_EQ(end, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW)) << "row " << row;
        }
        ReleaseDC(list, dc);
        automation::PressButton(dialog, IDCANCEL);
    });
    RunClassObjectListDialog(nullptr, Root(), kEntityClass, 0, 1, nullptr, nullptr);
}

TEST_F(ObjectListPictures, SelectObjectsShowsBothListsAndItsButtonsApart) {
    automation::OnDialogOpen(IDD_SELECT_OBJECTS, [&](HWND dialog) {
        for (int i : {1, 4})
            SendDlgItemMessage(dialog, IDC_AVAILABLE_OBJECTS, LB_SETSEL, TRUE, i);
        // A list box sends no LBN_SELCHANGE when its selection is changed by LB_SETSEL, so the
        // notification is sent by hand to let the dialog react as it would to a user.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_AVAILABLE_OBJECTS, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_AVAILABLE_OBJECTS)));
        UpdateWindow(dialog);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("select_objects_202.png")));
        EXPECT_EQ(LayoutProblems(dialog), std::vector<std::string>{});
        for (int id : {IDC_AVAILABLE_OBJECTS, IDC_SELECTED_OBJECTS}) {
            HWND list = GetDlgItem(dialog, id);
            const int rowHeight = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
            const int rows = ListBoxGetCount(dialog, id);
            RECT rc;
            GetClientRect(list, &rc);
            for (int row = 0; row < rows; ++row)
                EXPECT_GE(FirstInk(dialog, list, 0, rc.right, row * rowHeight + 1, (row + 1) * rowHeight - 1),
                          0)
                    << id << " row " << row;
        }
        automation::PressButton(dialog, IDCANCEL);
    });
    PointerList* given = CreatePointerList(2, 2);
    // The codes are the ones SetUp made from the names Order and Invoice.
    AppendPointer(given, FindDiagramObjectByCode(Root(), kEntityClass, nullptr, "ORDER"));
    AppendPointer(given, FindDiagramObjectByCode(Root(), kEntityClass, nullptr, "INVOICE"));
    // Cancel hands back the very list that was passed in, so it is destroyed just once below.
    EXPECT_EQ(RunSelectObjectsDialog(nullptr, Root(), kEntityClass, given), given);
    DestroyArray(given);
}

TEST_F(ObjectListPictures, NameAndCodeShowsOneRuleSetAtATime) {
    // Both rule sets are put at their defaults first, so the pictures do not depend on rules set
    // before this test.
    SetDefaultNameRules();
    SetDefaultCodeRules();
    automation::OnDialogOpen(IDD_NAME_CODE_RULES, [&](HWND dialog) {
        UpdateWindow(dialog);
        EXPECT_EQ(LayoutProblems(dialog), std::vector<std::string>{}) << "as opened";
        for (int button : {IDC_RULES_FOR_NAME, IDC_RULES_FOR_CODE}) {
            CheckRadioButton(dialog, IDC_RULES_FOR_NAME, IDC_RULES_FOR_CODE, button);
            // The radio buttons are set first and the press then makes the dialog change sets, so
            // its handler finds the new choice already checked.
            automation::PressButton(dialog, button);
            UpdateWindow(dialog);
            EXPECT_TRUE(gdi::SaveWindowPng(
                dialog,
                PngPath(button == IDC_RULES_FOR_NAME ? "name_code_203_name.png" : "name_code_203_code.png")));
            // Only visible controls are examined, so a set left showing beneath the other one
            // would turn up here as overlaps.
            EXPECT_EQ(LayoutProblems(dialog), std::vector<std::string>{}) << button;
            // The shown set's texts are drawn.
            const int offset = button == IDC_RULES_FOR_NAME ? 0 : IDC_CODE_RULES_OFFSET;
            // The controls for the code rules have the ids of the name controls plus a fixed
            // offset, so one list of ids serves both sets.
            for (int id : {IDC_NAME_MAX_LENGTH, IDC_NAME_INVALID_CHARS, IDC_NAME_ALLOWED_CHARS}) {
                HWND edit = GetDlgItem(dialog, id + offset);
                // An empty field has no ink to find, so only fields with text are probed.
                if (GetWindowTextLength(edit) == 0)
                    continue;
                RECT rc;
                GetClientRect(edit, &rc);
                EXPECT_GE(FirstInk(dialog, edit, 0, rc.right, 1, rc.bottom - 1), 0) << id + offset;
            }
        }
        automation::PressButton(dialog, IDCANCEL);
    });
    RunNameCodeDialog(nullptr);
}

}  // namespace
}  // namespace tq::test
