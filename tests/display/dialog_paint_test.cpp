// What dialogs put on the screen, probed pixel by pixel: a log window's row of buttons and a
// run's progress dialog shown over a main window with a picture (also once the run has asked
// a question), a short dropped list.

#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <span>

#include "foundation/template_variables.h"
#include "platform/kernel/resources.h"
#include "platform/windows.h"
#include "repository/run_context.h"
#include "repository/run_progress.h"
#include "resources/repository_ids.h"
// Last: it brings Xlib's macros.
#include <X11/keysym.h>

#include "tests/display/display_fixture.h"
#include "tests/support/dialog_template.h"

namespace tq::test {
namespace {

using res::DialogControl;
using res::DialogTemplate;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr std::uint32_t kLogo = 0xC81E1E;  // what the main window shows

std::uint32_t Rgb(COLORREF c) {
    return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
}

LRESULT CALLBACK LogoWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r{};
        GetClientRect(hwnd, &r);
        HBRUSH logo = CreateSolidBrush(RGB(0xC8, 0x1E, 0x1E));
        FillRect(dc, &r, logo);
        DeleteObject(logo);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

INT_PTR CALLBACK QuietProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// The log window: a row of buttons over a multi-line edit, with a frame control of a class
// nobody registered (the template lets it be left out).
const DialogControl kLogControls[] = {
    {"NoSuchFrameClass", "", false, 400, kChild, 0, 0, -1, 0, 300, 20},
    {"BUTTON", "&Erase", false, 401, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 196, 2, 32, 14},
    {"BUTTON", "O&K", false, IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 0, 264, 2, 32, 14},
    {"EDIT", "", false, 402, kChild | ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 0,
     0, 2, 22, 294, 120},
};

// The progress dialog of a run.
const DialogControl kProgressControls[] = {
    {"STATIC", "Click on Cancel to stop the operation...", false, 500, kChild | SS_CENTER | SS_NOPREFIX, 0, 0,
     8, 10, 184, 20},
    {"BUTTON", "Cancel", false, IDCANCEL, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 0, 75, 36, 50, 14},
};

class DialogPaintTest : public DisplayTest {
public:
    using DisplayTest::OnScreen;  // for the run's engine, a plain function

    HWND MakeMainWindow() {
        WNDCLASS wc{};
        wc.lpfnWndProc = LogoWindowProc;
        wc.lpszClassName = "TqLogoWindow";
        RegisterClass(&wc);
        HWND main = Keep(CreateWindowEx(0, "TqLogoWindow", "Main", WS_OVERLAPPEDWINDOW, 20, 20, 700, 500,
                                        nullptr, nullptr, nullptr, nullptr));
        ShowAndWait(main);
        return main;
    }

    HWND OpenModeless(HWND owner, DWORD style, const DialogControl* controls, UINT count, short cx,
                      short cy) {
        const DialogTemplate t = MakeDialogTemplate("Painted", cx, cy, std::span(controls, count), style);
        return Keep(CreateDialogIndirectParam(nullptr, &t, owner, QuietProc, 0));
    }

    // Waits until the dialog is on the screen and the program has drawn what it has to.
    Pixels Shown(HWND dialog) {
        EXPECT_TRUE(PumpUntil("the dialog to show", [&] { return Viewable(dialog); }));
        Settle();
        return Screenshot(dialog);
    }

    // How many of the area's pixels show the main window's picture.
    static int LogoPixels(const Pixels& p, RECT area) {
        int n = 0;
        for (int y = area.top; y < area.bottom && y < p.height; ++y) {
            for (int x = area.left; x < area.right && x < p.width; ++x) {
                n += p.At(x, y) == kLogo ? 1 : 0;
            }
        }
        return n;
    }

    // The run's own pump, as a run turns it between objects, until done() holds.
    bool RunPumpUntil(const std::string& what, const std::function<bool()>& done) {
        return PumpUntil(what, done, 5000, PumpRunMessages);
    }

    // Whether the screen shows the window as it painted itself, nothing in front of it.
    bool ShowsItself(HWND top) { return Viewable(top) && Differences(OnScreen(top), Rendering(top)) == 0; }

    // A control's rectangle in its dialog's client coordinates.
    static RECT RectIn(HWND dialog, int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
};

TEST_F(DialogPaintTest, ALogWindowPaintsItsRowOfButtonsOverTheMainWindow) {
    HWND main = MakeMainWindow();
    HWND log = OpenModeless(
        main,
        DS_NOFAILCREATE | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX,
        kLogControls, static_cast<UINT>(std::size(kLogControls)), 298, 144);
    ASSERT_NE(log, nullptr);
    const Pixels shown = Shown(log);
    ASSERT_GT(shown.width, 0);
    const RECT erase = RectIn(log, 401), edit = RectIn(log, 402);
    const RECT row{0, 0, shown.width, edit.top};
    EXPECT_EQ(LogoPixels(shown, RECT{0, 0, shown.width, shown.height}), 0)
        << "nothing of the main window shows";
    // The row's face between the buttons and left of them.
    const std::uint32_t face = Rgb(GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(shown.At(erase.left / 2, (row.top + row.bottom) / 2), face);
    EXPECT_EQ(shown.At(erase.right + 4, (erase.top + erase.bottom) / 2), face);
}

TEST_F(DialogPaintTest, AProgressDialogPaintsItsBackgroundWhileTheRunPumps) {
    HWND main = MakeMainWindow();
    HWND progress = OpenModeless(main, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE, kProgressControls,
                                 static_cast<UINT>(std::size(kProgressControls)), 200, 58);
    ASSERT_NE(progress, nullptr);
    EnableWindow(main, FALSE);
    dialog_ = progress;
    const Pixels shown = Shown(progress);
    ASSERT_GT(shown.width, 0);
    EXPECT_EQ(LogoPixels(shown, RECT{0, 0, shown.width, shown.height}), 0)
        << "nothing of the main window shows";
    const RECT cancel = RectIn(progress, IDCANCEL);
    const std::uint32_t face = Rgb(GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(shown.At(4, shown.height - 4), face);
    EXPECT_EQ(shown.At(cancel.left - 6, (cancel.top + cancel.bottom) / 2), face);
    EnableWindow(main, TRUE);
}

DialogPaintTest* g_running = nullptr;

// A run that asks a question, as a consolidation asks whether to create the project, in a box
// owned by the main window it has disabled; then looks at its progress dialog.
int AskWhileRunning(HWND main, RunContext*) {
    DialogPaintTest& test = *g_running;
    HWND progress = GetProgressDialog();
    EXPECT_TRUE(test.RunPumpUntil("the progress dialog to show", [&] { return test.ShowsItself(progress); }));
    automation::AnswerMessageBox("create the project", IDYES);
    EXPECT_EQ(MessageBox(main, "The project does not exist. Do you want to create the project?",
                         "Consolidation", MB_YESNO | MB_ICONQUESTION),
              IDYES);
    EXPECT_TRUE(test.RunPumpUntil("the progress dialog to show in front after the question", [&] {
        return test.ShowsItself(progress);
    })) << "the disabled main window came in front of the progress dialog";
    // Its top part, above the words: the dialog's face, not the main window's picture.
    const Pixels shown = test.OnScreen(progress);
    RECT text{};
    GetWindowRect(GetDlgItem(progress, IDC_PROGRESS_TEXT), &text);
    MapWindowPoints(nullptr, progress, reinterpret_cast<POINT*>(&text), 2);
    const RECT top{0, 0, shown.width, text.top};
    EXPECT_EQ(DialogPaintTest::LogoPixels(shown, top), 0);
    const std::uint32_t face = Rgb(GetSysColor(COLOR_3DFACE));
    for (const POINT probe : {POINT{2, 2}, POINT{shown.width / 2, text.top / 2}, POINT{shown.width - 3, 2}}) {
        EXPECT_EQ(shown.At(probe.x, probe.y), face) << probe.x << "," << probe.y;
    }
    return 1;
}

TEST_F(DialogPaintTest, ARunsProgressDialogStaysInFrontOfItsMainWindowAfterAQuestion) {
    HWND main = MakeMainWindow();
    SetVariable("@OPERATION", VAR_TEXT, "Consolidating");
    SetVariable("@OPERATIONACT", VAR_TEXT, "consolidation");
    RunContext run;
    InitRunContext(&run);
    g_running = this;
    EXPECT_EQ(RunUnderProgressDialog(main, &run, AskWhileRunning), 1);
    g_running = nullptr;
    EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(DialogPaintTest, AShortDroppedListHasNoScrollBar) {
    const DialogControl controls[] = {
        {"COMBOBOX", "", false, 600, kChild | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0, 0,
         8, 8, 100, 80},
        {"COMBOBOX", "", false, 601, kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 0, 8, 30, 60,
         40},
    };
    HWND dialog = OpenModeless(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE, controls,
                               static_cast<UINT>(std::size(controls)), 160, 120);
    ASSERT_NE(dialog, nullptr);
    dialog_ = dialog;
    for (int id : {600, 601}) {
        for (const char* name : {"TQDictionary", "Shared"}) {
            SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        }
        SendDlgItemMessage(dialog, id, CB_SETCURSEL, 0, 0);
    }
    Shown(dialog);
    // The pointer stays off the lists, so no item is highlighted under it.
    XTestFakeMotionEvent(peer_, DefaultScreen(peer_), 1000, 700, CurrentTime);
    XSync(peer_, False);
    const std::uint32_t white = Rgb(GetSysColor(COLOR_WINDOW));
    for (int id : {600, 601}) {
        SCOPED_TRACE(id);
        HWND combo = GetDlgItem(dialog, id);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(combo, &info));
        // The field's drop button is the last thing at its right: no scroll bar beside it.
        RECT client{}, window{};
        GetClientRect(combo, &client);
        GetWindowRect(combo, &window);
        EXPECT_EQ(client.right, window.right - window.left) << "the field has no scroll bar";
        SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
        ASSERT_TRUE(PumpUntil("the dropped list to show", [&] { return Viewable(info.hwndList); }));
        Settle();
        const Pixels list = Screenshot(info.hwndList);
        ASSERT_GT(list.width, 4);
        RECT item{};
        SendMessage(info.hwndList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
        RECT listClient{};
        GetClientRect(info.hwndList, &listClient);
        EXPECT_LE(item.bottom, listClient.bottom) << "every item fits";
        // Right of the unselected item, inside the border: the list's own white, not a scroll bar.
        for (int y = item.top + 2; y < item.bottom && y < list.height - 1; ++y) {
            ASSERT_EQ(list.At(list.width - 3, y), white) << "row " << y;
        }
        SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
        Settle();
    }
}

}  // namespace
}  // namespace tq::test
