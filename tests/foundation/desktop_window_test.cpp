/*
 * Opens the program's MDI desktop window and checks how its tool bar, status bar and MDI client
 * share the frame, how bars are hidden, shown and swapped, and where menu commands go. Layout is
 * measured in the frame's client coordinates, so the client's top should equal the height of the
 * current tool bar and its bottom should leave room for the status bar. The current bars, the main
 * window, the hooks and the closing flag are global state, which is why tests put them back. Small
 * window classes registered here stand for documents and for a main window without an MDI client.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/application.h"
#include "foundation/application_closing.h"
#include "foundation/desktop_window.h"
#include "foundation/frame_bars.h"
#include "foundation/ini_profile.h"
#include "foundation/mdi_frame.h"
#include "foundation/status_bar.h"
#include "foundation/tool_bar.h"
#include "foundation/window_framework.h"
#include "tests/platform/user_test_support.h"

namespace tq::test {
namespace {

// Converts the two corners from screen to the frame's client coordinates, so that results can be
// compared directly with the frame's client rectangle.
RECT WindowRectIn(HWND window, HWND frame) {
    RECT r{};
    GetWindowRect(window, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(frame, &tl);
    ScreenToClient(frame, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

// Looks at direct children only, hidden ones included, and compares class names with case.
int CountChildrenOfClass(HWND parent, const char* className) {
    int n = 0;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassName(child, name, sizeof name);
        n += std::strcmp(name, className) == 0 ? 1 : 0;
    }
    return n;
}

class DesktopTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        SetApplicationClosing(0);
    }
    void TearDown() override {
        // The hooks are global; left in place, a test's lambdas would go on receiving the commands
        // of later desktops.
        tq::DesktopHooks() = {};
        // The closing test ends with this flag set, and it would otherwise reach the tests that
        // follow.
        SetApplicationClosing(0);
        UserTest::TearDown();
    }
    HWND Open() {
        desk = CreateDesktopWindow(GetAppInstance());
        // ASSERT returns without a value and so cannot be used in a function that returns a
        // window; a failure is recorded and the test goes on.
        EXPECT_NE(desk, nullptr);
        // Handles the messages queued by the creation before a test measures or counts anything.
        automation::PumpMessages();
        return desk;
    }
    RECT Client() {
        RECT r{};
        GetClientRect(desk, &r);
        return r;
    }
    // The MDI client's place in the frame: top and bottom.
    std::pair<int, int> ClientSpan() {
        const RECT r = WindowRectIn(GetMdiClient(), desk);
        return {r.top, r.bottom};
    }
    int Height(HWND bar) {
        RECT r{};
        GetWindowRect(bar, &r);
        return r.bottom - r.top;
    }
    HWND desk = nullptr;
};

TEST_F(DesktopTest, TheDesktopCarriesBothBarsWithItsClientBetweenThem) {
    char name[64];
    ASSERT_TRUE(BuildDesktopClassName(name, sizeof name));
    // The name takes 17 bytes with its NUL; a buffer of 5 is refused below, as is a null one.
    EXPECT_STREQ(name, "QelDeskTop/REZAZ");
    EXPECT_FALSE(BuildDesktopClassName(nullptr, 64));
    EXPECT_FALSE(BuildDesktopClassName(name, 5));

    Open();
    EXPECT_EQ(FindWindow("QelDeskTop/REZAZ", nullptr), desk);
    // The desktop opens maximised, so it has to be restored further down before it can be given
    // another size.
    EXPECT_TRUE(IsZoomed(desk));
    char caption[64] = {};
    GetWindowText(desk, caption, sizeof caption);
    EXPECT_STREQ(caption, "T-Quorvane Dictionary");  // the program's caption string

    BOOL toolVisible = FALSE, statusVisible = FALSE;
    HWND tool = GetFrameToolBar(&toolVisible);
    HWND status = GetFrameStatusBar(&statusVisible);
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(toolVisible);
    EXPECT_TRUE(statusVisible);
    EXPECT_TRUE(IsFrameToolBarShown());
    EXPECT_TRUE(IsFrameStatusBarShown());
    EXPECT_EQ(GetCurrentToolBar(), tool);
    EXPECT_EQ(GetStatusBarWindow(), status);
    EXPECT_EQ(GetParent(GetMdiClient()), desk);
    EXPECT_EQ(GetMdiFrameWindow(), desk);

    const RECT client = Client();
    const RECT toolRect = WindowRectIn(tool, desk);
    const RECT statusRect = WindowRectIn(status, desk);
    EXPECT_EQ(toolRect.top, 0);
    EXPECT_EQ(toolRect.right - toolRect.left, client.right);
    EXPECT_EQ(statusRect.bottom, client.bottom);
    EXPECT_EQ(statusRect.right - statusRect.left, client.right);
    // The client starts right under the tool bar and ends right above the status bar, with neither
    // gap nor overlap.
    EXPECT_EQ(ClientSpan(), std::make_pair(Height(tool), client.bottom - Height(status)));
    EXPECT_EQ(CountChildrenOfClass(tool, "QelBmpBtn"), 24);

    // Resized, the bars follow the frame's edges.
    ShowWindow(desk, SW_RESTORE);
    MoveWindow(desk, 0, 0, 500, 400, TRUE);
    automation::PumpMessages();
    // Must be read again: the rectangle taken above belongs to the maximised frame.
    const RECT small = Client();
    EXPECT_EQ(WindowRectIn(tool, desk).right, small.right);
    EXPECT_EQ(WindowRectIn(status, desk).bottom, small.bottom);
    EXPECT_EQ(ClientSpan(), std::make_pair(Height(tool), small.bottom - Height(status)));
}

TEST_F(DesktopTest, HidingAndShowingBarsGrowsAndShrinksTheClient) {
    Open();
    // Keeps the handles so that the checks below can show that hiding a bar and showing it again
    // reuses the same window.
    HWND tool = GetFrameToolBar(nullptr);
    HWND status = GetFrameStatusBar(nullptr);
    const int bottom = Client().bottom;
    const int top = Height(tool);

    HideFrameStatusBar();
    EXPECT_FALSE(IsFrameStatusBarShown());
    // The client now reaches the frame's bottom edge, while its top stays under the tool bar.
    EXPECT_EQ(ClientSpan(), std::make_pair(top, bottom));
    ShowFrameStatusBar();
    EXPECT_TRUE(IsFrameStatusBarShown());
    EXPECT_EQ(GetFrameStatusBar(nullptr), status);
    EXPECT_EQ(ClientSpan(), std::make_pair(top, bottom - Height(status)));

    HideFrameToolBar();
    EXPECT_EQ(ClientSpan().first, 0);
    ShowFrameToolBar();
    ShowFrameToolBar();  // already visible: nothing new
    EXPECT_EQ(GetFrameToolBar(nullptr), tool);
    // A single tool bar child shows that neither of the two calls created another.
    EXPECT_EQ(CountChildrenOfClass(desk, "QelToolBar"), 1);
    EXPECT_EQ(ClientSpan().first, top);
}

// The pixels of the lowest rows of a window's client area.
std::vector<COLORREF> BottomRows(HWND window, int rows) {
    RECT r{};
    GetClientRect(window, &r);
    HDC dc = GetDC(window);
    std::vector<COLORREF> pixels;
    // Reads the lowest rows from top to bottom and left to right; two results compare only if the
    // window kept its size in between.
    for (int y = r.bottom - rows; y < r.bottom; ++y) {
        for (int x = 0; x < r.right; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    }
    ReleaseDC(window, dc);
    return pixels;
}

TEST_F(DesktopTest, AHiddenStatusBarPaintsNothingWhereItWas) {
    Open();
    HWND status = GetFrameStatusBar(nullptr);
    // Taken while the bar is shown: these are the rows it covered, which belong to the client once
    // it is hidden.
    const int rows = Height(status);
    HideFrameStatusBar();
    automation::PumpMessages();
    // Repaints everything at once before the first sample, so that a later difference can only
    // come from the text calls.
    RedrawWindow(desk, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const auto before = BottomRows(GetMdiClient(), rows);
    // A menu item's help and a run's words go to the bar as ever.
    SetStatusBarText(status, "Hides / displays the status bar", TRUE);
    RestoreStatusBarText(status);
    SetStatusBarText(status, "Reading the model file", FALSE);
    EXPECT_TRUE(BottomRows(GetMdiClient(), rows) == before);
    ShowFrameStatusBar();
    // The hidden bar still stored the text it was given, and has it ready when it is shown again.
    EXPECT_STREQ(GetStatusBarData(status)->text, "Reading the model file");
}

TEST_F(DesktopTest, WithoutTheIniFlagsTheBarsAppearOnlyWhenAskedFor) {
    // The flags have to be written before the desktop is opened, as they decide whether it creates
    // its bars.
    WriteAppIniBool("ShowToolBar", 0);
    WriteAppIniBool("ShowStatBar", 0);
    Open();
    EXPECT_EQ(GetFrameToolBar(nullptr), nullptr);
    EXPECT_EQ(GetFrameStatusBar(nullptr), nullptr);
    EXPECT_FALSE(IsFrameToolBarShown());
    EXPECT_EQ(ClientSpan(), std::make_pair(0, static_cast<int>(Client().bottom)));
    // Swapping a bar in is for frames that want one.
    HWND other = CreateToolBarWindow(GetAppInstance(), desk, 0);
    ShowWindow(other, SW_HIDE);
    // The frame has no tool bar at this moment, so the swap is ignored and the other bar does not
    // become its bar.
    SwapFrameToolBar(other, TRUE);
    EXPECT_EQ(GetFrameToolBar(nullptr), nullptr);

    ShowFrameToolBar();
    ShowFrameStatusBar();
    HWND tool = GetFrameToolBar(nullptr);
    ASSERT_NE(tool, nullptr);
    // Showing the bar makes the frame's own one; the window offered to the refused swap is not
    // taken up.
    EXPECT_NE(tool, other);
    EXPECT_EQ(GetCurrentToolBar(), tool);
    EXPECT_EQ(ClientSpan().first, Height(tool));
    EXPECT_EQ(ClientSpan().second, Client().bottom - Height(GetFrameStatusBar(nullptr)));
    // Puts both flags back on, since other tests expect a desktop that opens with its bars.
    WriteAppIniBool("ShowToolBar", 1);
    WriteAppIniBool("ShowStatBar", 1);
}

TEST_F(DesktopTest, SwappedBarsComeBackByPreviousAndOwn) {
    Open();
    HWND own = GetFrameToolBar(nullptr);
    HWND other = CreateToolBarWindow(GetAppInstance(), desk, 0);
    // A height of 40, unlike that of the own bar, lets the client's top tell which bar the layout
    // uses.
    SetToolBarHeight(other, 40);
    ShowWindow(other, SW_HIDE);
    // Makes the own bar current first, so that the check after the swap shows the swap itself
    // changing it.
    SetCurrentToolBar(own);

    SwapFrameToolBar(other, TRUE);
    EXPECT_EQ(GetFrameToolBar(nullptr), other);
    EXPECT_EQ(GetCurrentToolBar(), other);
    EXPECT_FALSE(IsWindowVisible(own));
    EXPECT_TRUE(IsWindowVisible(other));
    EXPECT_EQ(ClientSpan().first, 40);  // a taller bar pushes the client down
    EXPECT_EQ(WindowRectIn(other, desk).right, Client().right);

    SwapFrameToolBar(other, TRUE);  // already current: previous stays the own bar
    RestorePreviousToolBar();
    EXPECT_EQ(GetFrameToolBar(nullptr), own);
    EXPECT_TRUE(IsWindowVisible(own));
    // The layout follows the bar that came back, so the client's top returns from 40 to the own
    // bar's height.
    EXPECT_EQ(ClientSpan().first, Height(own));
    RestorePreviousToolBar();  // the swap above remembered the other bar
    EXPECT_EQ(GetFrameToolBar(nullptr), other);
    // Goes to the own bar directly, whichever bar was remembered as the previous one.
    RestoreOwnToolBar();
    EXPECT_EQ(GetFrameToolBar(nullptr), own);

    // No bar at all: the client takes the top.
    SwapFrameToolBar(nullptr, FALSE);
    EXPECT_EQ(GetFrameToolBar(nullptr), nullptr);
    EXPECT_EQ(ClientSpan().first, 0);
    // The own bar was hidden, not destroyed, while the frame had none, so it can still be brought
    // back.
    RestoreOwnToolBar();
    EXPECT_EQ(ClientSpan().first, Height(own));

    // The status bar swaps the same way, and texts go to the current one.
    HWND ownStatus = GetFrameStatusBar(nullptr);
    HWND otherStatus = CreateStatusBarWindow(GetAppInstance(), desk, 0);
    ShowWindow(otherStatus, SW_HIDE);
    SetCurrentStatusBar(ownStatus);
    // Passing no bar still remembers the one replaced, which is how the restore below finds the
    // own status bar again.
    SwapFrameStatusBar(nullptr, TRUE);
    EXPECT_EQ(ClientSpan().second, Client().bottom);
    RestorePreviousStatusBar();
    EXPECT_EQ(GetFrameStatusBar(nullptr), ownStatus);
    SwapFrameStatusBar(otherStatus, TRUE);
    EXPECT_EQ(GetStatusBarWindow(), otherStatus);
    // A swapped-in status bar is also moved to the frame's bottom edge, though it was created
    // hidden.
    EXPECT_EQ(WindowRectIn(otherStatus, desk).bottom, Client().bottom);
    RestoreOwnStatusBar();
    EXPECT_EQ(GetStatusBarWindow(), ownStatus);
    EXPECT_FALSE(IsWindowVisible(otherStatus));
}

// The hooks capture nothing and report the command id they received through these; 0 means that
// the hook was not called.
int g_help = 0, g_new = 0, g_open = 0;

TEST_F(DesktopTest, CommandsGoToTheApplicationUnlessADocumentIsActive) {
    g_help = g_new = g_open = 0;
    tq::DesktopHooks().runHelpCommand = [](HWND, int id) {
        g_help = id;
        return 1;
    };
    tq::DesktopHooks().handleAppNewCommand = [](HWND, int id) {
        g_new = id;
        return 0;
    };
    tq::DesktopHooks().handleAppOpenCommand = [](HWND, int id) {
        g_open = id;
        return 0;
    };
    Open();
    struct Case {
        int id;
        int help, newId, open;
    };
    // Each row names the one hook expected to receive the id; in the last two rows no hook may be
    // called.
    const Case cases[] = {
        {21341, 21341, 0, 0}, {21343, 21343, 0, 0}, {21021, 0, 21021, 0},
        {30008, 0, 30008, 0}, {21022, 0, 0, 21022}, {21404, 0, 0, 21404},
        {30011, 0, 0, 30011}, {30009, 0, 0, 0},     {21344, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, or an id left by an earlier one could pass for a call.
        g_help = g_new = g_open = 0;
        // SendMessage returns only after the frame has handled the command, so the ids can be read
        // straight away.
        SendMessage(desk, WM_COMMAND, static_cast<WPARAM>(c.id), 0);
        EXPECT_EQ(g_help, c.help) << c.id;
        EXPECT_EQ(g_new, c.newId) << c.id;
        EXPECT_EQ(g_open, c.open) << c.id;
    }

    // The tool bar's buttons are the same commands.
    g_new = 0;
    // A button's control id is the id of its command, so the New button is found as 21021.
    HWND newButton = GetDlgItem(GetFrameToolBar(nullptr), 21021);
    automation::Click(newButton, 5, 5);
    automation::PumpMessages();
    EXPECT_EQ(g_new, 21021);

    // With a document active, New and Open are the document's.
    HWND document = CreateWindow(kRecordingClass, "Doc", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                                 GetMdiClient(), nullptr, nullptr, nullptr);
    // The rest of the test depends on the frame seeing this child as the active document.
    ASSERT_EQ(reinterpret_cast<HWND>(SendMessage(GetMdiClient(), WM_MDIGETACTIVE, 0, 0)), document);
    for (int id : {21021, 21022, 21401}) {
        g_new = g_open = 0;
        // Drops the messages recorded so far, so that a WM_COMMAND found below comes from this
        // round.
        rec().log.clear();
        SendMessage(desk, WM_COMMAND, static_cast<WPARAM>(id), 0);
        EXPECT_EQ(g_new + g_open, 0) << id;
        // The recording window logs what it receives, so this shows the frame passing the command
        // on to the document.
        EXPECT_NE(rec().Last(WM_COMMAND), nullptr) << id;
    }
    g_open = 0;
    // Some commands stay with the application even now: 30012 still reaches the open hook and
    // 21342 the help hook.
    SendMessage(desk, WM_COMMAND, 30012, 0);
    EXPECT_EQ(g_open, 30012);
    SendMessage(desk, WM_COMMAND, 21342, 0);
    EXPECT_EQ(g_help, 21342);
}

TEST_F(DesktopTest, ClosingEndsTheRunAndARefusingDocumentKeepsItOpen) {
    Open();
    HWND document = CreateWindow(kRecordingClass, "Doc", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                                 GetMdiClient(), nullptr, nullptr, nullptr);
    // Answers only the document's WM_QUERYENDSESSION; returning false leaves other messages to
    // their usual handling.
    rec().handler = [document](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* result) {
        if (hwnd != document || msg != WM_QUERYENDSESSION)
            return false;
        *result = 0;  // unsaved changes kept
        return true;
    };
    SendMessage(desk, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(desk));
    // A refused close must leave the flag clear, because resource releases are ignored while it is
    // set.
    EXPECT_FALSE(IsApplicationClosing());

    rec().handler = nullptr;
    // With the handler gone nothing refuses, so the frame is destroyed and takes its child
    // document with it.
    SendMessage(desk, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(desk));
    EXPECT_FALSE(IsWindow(document));
    EXPECT_TRUE(IsApplicationClosing());
    MSG msg{};
    // Takes WM_QUIT out of the queue as well as checking for it; left there, it could end a later
    // test's message loop.
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// A document window with its own tool bar, as a diagram window has.
HWND g_documentBar = nullptr;

// Class set-up that installs a create handler. The handler gives each new window a data header
// naming its tool bar and marking it as an MDI child, which activation uses to choose the bar.
void DocumentClassInit(HWND window) {
    WindowHandlerTable* table = CreateClassHandlerTable(window);
    table->create = [](HWND w, HandlerEvent*) -> LRESULT {
        auto* header = static_cast<WindowDataHeader*>(AllocWindowData(w, sizeof(WindowDataHeader)));
        // Read while the window is being created, so the test must set the global before it calls
        // CreateWindow.
        header->toolBar = g_documentBar;
        header->flags = WINDOW_DATA_MDI_CHILD;
        return 1;
    };
}

TEST_F(DesktopTest, ActivatingADocumentBringsItsBarAndEnablesTheDocumentButtons) {
    Open();
    HWND own = GetFrameToolBar(nullptr);
    DisableDocumentButtons();
    g_documentBar = CreateToolBarWindow(GetAppInstance(), desk, 0);
    // Puts the own bar back as the current one, so that only the activation below can make the
    // document's bar current.
    SetCurrentToolBar(own);
    ASSERT_TRUE(RegisterWindowClass("TqTestDocument", nullptr, 0, DocumentClassInit));
    HWND document = CreateWindow("TqTestDocument", "Doc", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                                 GetMdiClient(), nullptr, GetAppInstance(), nullptr);
    ASSERT_NE(document, nullptr);

    // Sent by hand as the MDI client would: lParam names the window being activated, wParam the
    // one losing activation.
    SendMessage(document, WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(document));
    EXPECT_EQ(GetCurrentToolBar(), g_documentBar);
    SetCurrentToolBar(own);
    EnableDocumentButtons();
    // Button 21062 is one of the document buttons, usable only while there is a document to act
    // on.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(own, 21062)));

    // The document now loses activation and no other takes over, so the frame's own bar returns
    // and the document buttons are disabled, while New, 21021, stays enabled.
    SendMessage(document, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(document), 0);
    EXPECT_EQ(GetCurrentToolBar(), own);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(own, 21062)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(own, 21021)));
    DestroyWindow(document);
}

// The program's main window: a frame-bar record flagged as no frame, and no MDI client.
void MainClassInit(HWND window) {
    WindowHandlerTable* table = CreateClassHandlerTable(window);
    table->create = [](HWND w, HandlerEvent*) -> LRESULT {
        // Allocates the full frame-bar record, which gives the bar functions a place to keep their
        // windows even though the flags say nothing of a frame.
        auto* data = static_cast<FrameBarData*>(AllocWindowData(w, sizeof(FrameBarData)));
        data->header.flags = 0;
        return 1;
    };
}

// The counterpart of the class above: its windows carry only the common header, with no room for
// bar fields.
void PlainClassInit(HWND window) {
    WindowHandlerTable* table = CreateClassHandlerTable(window);
    table->create = [](HWND w, HandlerEvent*) -> LRESULT {
        AllocWindowData(w, sizeof(WindowDataHeader));
        return 1;
    };
}

TEST_F(DesktopTest, TheMainWindowsRecordCarriesBarsWithoutAnMdiClient) {
    ASSERT_TRUE(RegisterWindowClass("TqTestPlain", nullptr, 0, PlainClassInit));
    HWND plain = CreateWindow("TqTestPlain", "Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                              nullptr, nullptr, GetAppInstance(), nullptr);
    // Without an MDI desktop, the main window set here is the one that the bar functions work on.
    SetMainWindowAndAccelerators(plain, nullptr);
    ASSERT_EQ(GetMdiFrameWindow(), plain);
    EXPECT_EQ(GetFrameBarData(plain), nullptr);
    ShowFrameToolBar();
    // Showing a bar on a window without a frame-bar record does nothing: no child window appears.
    EXPECT_EQ(GetWindow(plain, GW_CHILD), nullptr);

    ASSERT_TRUE(RegisterWindowClass("TqTestMain", nullptr, 0, MainClassInit));
    HWND main = CreateWindow("TqTestMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                             nullptr, GetAppInstance(), nullptr);
    SetMainWindowAndAccelerators(main, nullptr);
    ASSERT_EQ(GetMdiFrameWindow(), main);
    ASSERT_NE(GetFrameBarData(main), nullptr);
    ShowFrameStatusBar();
    ShowFrameToolBar();
    BOOL visible = FALSE;
    HWND status = GetFrameStatusBar(&visible);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(visible);
    RECT client{};
    GetClientRect(main, &client);
    EXPECT_EQ(WindowRectIn(status, main).bottom, client.bottom);
    EXPECT_EQ(CountChildrenOfClass(GetFrameToolBar(nullptr), "QelBmpBtn"), 24);
    HideFrameToolBar();
    EXPECT_FALSE(IsFrameToolBarShown());
    // A hidden bar is still returned by the getter; only the visibility output and the window's
    // own state tell that it is hidden.
    EXPECT_FALSE(IsWindowVisible(GetFrameToolBar(&visible)));
    EXPECT_FALSE(visible);
    // Clears the global main window, so that later tests do not go on working with this one.
    SetMainWindowAndAccelerators(nullptr, nullptr);
}

}  // namespace
}  // namespace tq::test
