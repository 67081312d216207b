// Windows as the program meets them: the messages of creation and destruction and their
// order, stale handles, window data, the tree, geometry, showing, focus, activation,
// properties, capture, cursors and the caret. The test window class records its messages,
// so the cases check the message order the program relies on.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/platform/user_test_support.h"

namespace tq::test {
namespace {

using Seq = std::vector<UINT>;
using WindowTest = UserTest;

TEST_F(WindowTest, CreationSendsItsMessagesInOrder) {
    // Created without WS_VISIBLE, so no showing, activation or focus messages mix into the
    // sequence.
    HWND top = MakeTop("Top", WS_OVERLAPPEDWINDOW);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(rec().MessagesOf(top),
              (Seq{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));

    rec().log.clear();
    // A child gets no WM_GETMINMAXINFO. Its parent is told of it by a single WM_PARENTNOTIFY, with
    // the event in the low word and the child's id in the high word of wParam.
    HWND child = MakeChild(top, 7, WS_CHILD);
    EXPECT_EQ(rec().MessagesOf(child), (Seq{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    ASSERT_EQ(rec().MessagesOf(top), (Seq{WM_PARENTNOTIFY}));
    // Reading the last entry works because the parent is told after the child's own creation
    // messages.
    EXPECT_EQ(LOWORD(rec().log.back().wParam), WM_CREATE);
    EXPECT_EQ(HIWORD(rec().log.back().wParam), 7);
    EXPECT_EQ(reinterpret_cast<HWND>(rec().log.back().lParam), child);
}

TEST_F(WindowTest, CreateStructCarriesTheArgumentsAndTheTitleIsSet) {
    int param = 5;
    CREATESTRUCT seen{};
    // The structure is copied while WM_CREATE is being handled, because lParam need only be valid
    // during that call. Returning false lets the creation run on as usual.
    rec().handler = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT*) {
        if (msg == WM_CREATE) {
            seen = *reinterpret_cast<CREATESTRUCT*>(lParam);
        }
        return false;
    };
    HWND h =
        CreateWindow(kRecordingClass, "Title", WS_POPUP, 1, 2, 30, 40, nullptr, nullptr, nullptr, &param);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(seen.lpCreateParams, &param);
    EXPECT_EQ(seen.x, 1);
    EXPECT_EQ(seen.cy, 40);
    EXPECT_STREQ(seen.lpszName, "Title");
    char buf[16];
    GetWindowText(h, buf, sizeof buf);
    EXPECT_STREQ(buf, "Title");
}

TEST_F(WindowTest, CreateAnsweredWithMinusOneFailsAndDestroysTheWindow) {
    HWND made = nullptr;
    // The handle is caught here because CreateWindow itself will answer null. Returning true makes
    // the -1 the answer to WM_CREATE and keeps DefWindowProc out of it.
    rec().handler = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg == WM_CREATE) {
            made = h;
            *r = -1;
            return true;
        }
        return false;
    };
    EXPECT_EQ(MakeTop(), nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(IsWindow(made));
    Seq all = rec().MessagesOf(made);
    ASSERT_GE(all.size(), 2u);
    // A refused window is still taken down in the normal way, so a program can free in WM_DESTROY
    // or WM_NCDESTROY what it set up earlier.
    EXPECT_EQ(Seq(all.end() - 2, all.end()), (Seq{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(FindWindow(kRecordingClass, nullptr), nullptr);
    rec().handler = nullptr;
    // The class is gone after this, so the same call in TearDown finds nothing left to remove.
    EXPECT_TRUE(UnregisterClass(kRecordingClass, nullptr));  // no window of the class is left
}

TEST_F(WindowTest, CloseRefusedByTheWindowKeepsItAndDefaultCloseDestroysIt) {
    HWND h = MakeTop();
    // Only WM_CLOSE counts as handled. Closing is just a request: it is the default handling that
    // destroys the window, and the handler keeps that from running.
    rec().handler = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        *r = 0;
        return msg == WM_CLOSE;  // handled without DefWindowProc: refused
    };
    SendMessage(h, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(h));
    rec().handler = nullptr;
    // Posted, not sent, so nothing happens until PumpMessages delivers it.
    PostMessage(h, WM_CLOSE, 0, 0);
    automation::PumpMessages();
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, DestroyReachesParentFirstWithDestroyAndChildrenFirstWithNcDestroy) {
    HWND top = MakeTop("Top", WS_OVERLAPPEDWINDOW);
    HWND a = MakeChild(top, 1);
    // a1 lies below a, and b beside a, so the expected order can tell a walk in depth from one
    // level by level.
    HWND a1 = MakeChild(a, 11);
    HWND b = MakeChild(top, 2);
    HWND owned = MakeTop("Owned", WS_POPUP, top);
    rec().log.clear();
    ASSERT_TRUE(DestroyWindow(top));
    // Within the tree WM_DESTROY runs downwards, a before its child a1, and WM_NCDESTROY upwards,
    // a1 before a, with top as the very last.
    std::vector<std::pair<HWND, UINT>> expected{
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY},  // owned windows go first, completely
        {top, WM_DESTROY},   {a, WM_DESTROY},       {a1, WM_DESTROY},  {b, WM_DESTROY},
        {a1, WM_NCDESTROY},  {a, WM_NCDESTROY},     {b, WM_NCDESTROY}, {top, WM_NCDESTROY},
    };
    EXPECT_EQ(rec().Only({WM_DESTROY, WM_NCDESTROY}), expected);
    for (HWND h : {top, a, a1, b, owned}) {
        EXPECT_FALSE(IsWindow(h));
    }
}

TEST_F(WindowTest, ChildrenAreStillValidDuringTheParentsDestroy) {
    HWND top = MakeTop();
    HWND child = MakeChild(top, 1);
    bool childAlive = false;
    rec().handler = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (h == top && msg == WM_DESTROY) {
            // This has to be asked from inside the handler: once DestroyWindow returns, both
            // handles are stale.
            childAlive = IsWindow(child) && GetParent(child) == top;
        }
        return false;
    };
    DestroyWindow(top);
    EXPECT_TRUE(childAlive);
}

// Each call on a destroyed window must fail with its usual failure value. The handle stays stale
// even after a like window has been made under the same parent.
TEST_F(WindowTest, DestroyedHandleIsStaleForEveryOperation) {
    HWND parent = MakeTop();
    HWND h = MakeChild(parent, 3);
    // Set while the window lives, so that the null from GetProp below shows the property was
    // dropped and not merely never there.
    SetProp(h, "Key", reinterpret_cast<HANDLE>(1));
    ASSERT_TRUE(DestroyWindow(h));

    // Filled with x, so the empty text found below must have been written by a call on the dead
    // window.
    char buf[8] = "xxxxxxx";
    RECT r{1, 1, 1, 1};
    POINT pt{};
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE), 0);
    EXPECT_EQ(SetWindowLong(h, 0, 5), 0);
    EXPECT_EQ(GetClassLong(h, GCL_STYLE), 0);
    EXPECT_EQ(GetClassName(h, buf, sizeof buf), 0);
    EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(GetWindowTextLength(h), 0);
    EXPECT_FALSE(SetWindowText(h, "x"));
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_FALSE(IsWindowEnabled(h));
    EXPECT_FALSE(EnableWindow(h, TRUE));
    EXPECT_EQ(SetFocus(h), nullptr);
    EXPECT_NE(GetFocus(), h);
    EXPECT_EQ(SetActiveWindow(h), nullptr);
    EXPECT_EQ(SetCapture(h), nullptr);
    EXPECT_EQ(GetParent(h), nullptr);
    EXPECT_EQ(GetWindow(h, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetDlgCtrlID(h), 0);
    // The parent is still alive, so this checks that its list of children has let go of the window
    // too.
    EXPECT_EQ(GetDlgItem(parent, 3), nullptr);
    EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
    EXPECT_FALSE(KillTimer(h, 1));
    EXPECT_FALSE(InvalidateRect(h, nullptr, TRUE));
    EXPECT_FALSE(UpdateWindow(h));
    EXPECT_FALSE(GetClientRect(h, &r));
    EXPECT_FALSE(GetWindowRect(h, &r));
    EXPECT_FALSE(ClientToScreen(h, &pt));
    EXPECT_FALSE(SetWindowPos(h, nullptr, 0, 0, 1, 1, SWP_NOZORDER));
    EXPECT_FALSE(MoveWindow(h, 0, 0, 1, 1, TRUE));
    EXPECT_EQ(GetProp(h, "Key"), nullptr);
    EXPECT_FALSE(SetProp(h, "Key", nullptr));
    EXPECT_EQ(GetMenu(h), nullptr);
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 3, TRUE), 0);
    EXPECT_EQ(CreateWindow(kRecordingClass, "", WS_CHILD, 0, 0, 1, 1, h, nullptr, nullptr, nullptr), nullptr);
    EXPECT_FALSE(automation::Click(h, 1, 1));

    // Same parent, same id and class, yet a different handle: code that kept the old one cannot
    // reach the new window by mistake.
    HWND again = MakeChild(parent, 3);
    EXPECT_NE(again, h);  // handles are not reused
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, WindowTextFitsTheBufferWithItsTerminator) {
    HWND h = MakeTop("Hello");
    struct Case {
        int size;
        const char* text;
        int length;
    };
    // The size counts the terminator: 3 gives He with length 2, and 6 is the first to hold Hello
    // whole. The mark after the buffer is read at buf[size], so sizes must stay below the 64 bytes
    // of buf.
    for (const Case& c :
         {Case{1, "", 0}, Case{3, "He", 2}, Case{5, "Hell", 4}, Case{6, "Hello", 5}, Case{50, "Hello", 5}}) {
        char buf[64];
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(GetWindowText(h, buf, c.size), c.length) << c.size;
        EXPECT_STREQ(buf, c.text) << c.size;
        EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer of " << c.size;
    }
    EXPECT_EQ(GetWindowTextLength(h), 5);
    // A null text empties the title; it is not a failure.
    EXPECT_TRUE(SetWindowText(h, nullptr));
    EXPECT_EQ(GetWindowTextLength(h), 0);
}

TEST_F(WindowTest, ExtraBytesHoldPointerSizedValuesInFourByteSlots) {
    HWND a = MakeTop("A");
    HWND b = MakeTop("B");
    int x = 0, y = 0;
    SetWindowLong(a, 0, reinterpret_cast<LONG_PTR>(&x));
    // SetWindowLong answers the value that was there before. On a 64-bit host the pointer at
    // offset 0 is wider than its four-byte slot, so the 0 here shows that it has not spilled into
    // offset 4.
    EXPECT_EQ(SetWindowLong(a, 4, reinterpret_cast<LONG_PTR>(&y)), 0);
    EXPECT_EQ(GetWindowLongPtr(a, 0), reinterpret_cast<LONG_PTR>(&x));
    EXPECT_EQ(GetWindowLongPtr(a, 4), reinterpret_cast<LONG_PTR>(&y));
    EXPECT_EQ(GetWindowLong(b, 0), 0);
    EXPECT_EQ(GetWindowLong(a, 8), 0);  // beyond the 8 bytes of the class
    EXPECT_EQ(GetWindowLong(a, 2), 0);  // not a slot
    // An index that names nothing is answered with 0, like an offset that is out of range.
    EXPECT_EQ(SetWindowLong(a, -1000, 1), 0);

    SetClassLong(a, 4, reinterpret_cast<LONG_PTR>(&x));
    EXPECT_EQ(GetClassLong(b, 4), reinterpret_cast<LONG_PTR>(&x));  // shared by the class
    // The index plus 1 given in SetUp comes back as it was stored.
    EXPECT_EQ(GetClassLong(a, GCL_HBRBACKGROUND), COLOR_APPWORKSPACE + 1);
    EXPECT_EQ(GetClassLong(a, GCL_CBWNDEXTRA), 8);
    EXPECT_EQ(static_cast<UINT>(GetClassLong(a, GCL_STYLE)), static_cast<UINT>(CS_DBLCLKS));

    EXPECT_EQ(GetWindowLong(a, GWL_STYLE) & WS_CAPTION, static_cast<LONG_PTR>(WS_CAPTION));
    SetWindowLong(a, GWL_USERDATA, 77);
    EXPECT_EQ(GetWindowLong(a, GWL_USERDATA), 77);
}

// Answers one message itself and passes the rest to the procedure it replaced, which it looks up
// in the window's OldProc property. That property must be set before any other message arrives.
LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 5) {
        return 55;
    }
    auto old = reinterpret_cast<WNDPROC>(GetProp(hwnd, "OldProc"));
    return CallWindowProc(old, hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, SubclassingThroughTheWindowProcedureSlot) {
    HWND h = MakeTop();
    // Changing the slot answers the procedure that was in it. Until the next SetProp the new one
    // cannot find its predecessor, so nothing may be sent to the window in between.
    auto old = reinterpret_cast<WNDPROC>(SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
    EXPECT_EQ(old, &RecordingWindows::Proc);
    SetProp(h, "OldProc", reinterpret_cast<HANDLE>(old));
    EXPECT_EQ(SendMessage(h, WM_USER + 5, 0, 0), 55);
    // Subclass has no answer for WM_USER, so the message must turn up in the log of the old
    // procedure.
    SendMessage(h, WM_USER, 0, 0);
    EXPECT_EQ(rec().MessagesOf(h).back(), static_cast<UINT>(WM_USER));
}

TEST_F(WindowTest, ClassesRegisterOnceAndAreFoundWithoutRegardToCase) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TESTRECORDING";
    // Differs from the class made in SetUp only in case, so it counts as the same name and is
    // refused.
    EXPECT_EQ(RegisterClass(&wc), 0);
    WNDCLASS info{};
    ASSERT_TRUE(GetClassInfo(nullptr, "testrecording", &info));
    // The refused attempt must not have touched the first class: its procedure is still Proc, not
    // DefWindowProc.
    EXPECT_EQ(info.lpfnWndProc, &RecordingWindows::Proc);
    EXPECT_EQ(info.cbWndExtra, 8);
    EXPECT_FALSE(GetClassInfo(nullptr, "NoSuchClass", &info));
    EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);

    HWND h = MakeTop("Main Window");
    char name[32];
    EXPECT_EQ(GetClassName(h, name, sizeof name), static_cast<int>(std::strlen(kRecordingClass)));
    EXPECT_STREQ(name, kRecordingClass);
    EXPECT_FALSE(UnregisterClass(kRecordingClass, nullptr));  // a window still uses it
    EXPECT_EQ(FindWindow("testRECORDING", nullptr), h);
    EXPECT_EQ(FindWindow(nullptr, "main window"), h);
    EXPECT_EQ(FindWindow(kRecordingClass, "Other"), nullptr);
    HWND child = MakeChild(h, 1);
    // The child has an empty title too, so it would match if the search went below the top level.
    EXPECT_NE(FindWindow(kRecordingClass, ""), child);  // only top-level windows
}

TEST_F(WindowTest, TreeKeepsCreationOrderOwnersAndParents) {
    HWND top = MakeTop();
    HWND c1 = MakeChild(top, 1), c2 = MakeChild(top, 2), c3 = MakeChild(top, 3);
    HWND g = MakeChild(c2, 21);
    HWND popup = MakeTop("Popup", WS_POPUP, c2);  // owner is the child's top-level window
    HWND overlapped = MakeTop("Overlapped", WS_OVERLAPPEDWINDOW, top);

    EXPECT_EQ(GetWindow(top, GW_CHILD), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
    EXPECT_EQ(GetWindow(c3, GW_HWNDPREV), c2);
    EXPECT_EQ(GetWindow(c1, GW_HWNDPREV), nullptr);
    EXPECT_EQ(GetWindow(c2, GW_HWNDLAST), c3);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
    EXPECT_EQ(GetParent(c2), top);
    // GetParent answers the owner for a WS_POPUP window but null for an overlapped one, although
    // both were created with an owner. GetWindow with GW_OWNER is the way to ask for the owner as
    // such.
    EXPECT_EQ(GetParent(popup), top);
    EXPECT_EQ(GetParent(overlapped), nullptr);
    EXPECT_EQ(GetAncestor(g, GA_ROOT), top);
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    EXPECT_TRUE(IsChild(top, g));
    // An owned window is not a child: it has its own place on the screen and among the top-level
    // windows.
    EXPECT_FALSE(IsChild(top, popup));
    EXPECT_EQ(GetDlgItem(top, 2), c2);
    EXPECT_EQ(GetDlgItem(top, 21), nullptr);  // direct children only
    EXPECT_EQ(GetDlgCtrlID(c3), 3);
    EXPECT_EQ(GetTopWindow(nullptr), overlapped);  // newest top-level window is on top

    std::vector<HWND> seen;
    EnumChildWindows(
        top,
        [](HWND h, LPARAM p) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    // The walk goes in depth, so g comes right after its parent c2 and before c3.
    EXPECT_EQ(seen, (std::vector<HWND>{c1, c2, g, c3}));

    int visits = 0;
    // The callback answers FALSE on its second call, which stops the walk, and EnumWindows hands
    // that on as its own result. Three top-level windows exist, so a walk that ran on would count
    // 3.
    EXPECT_FALSE(EnumWindows([](HWND, LPARAM p) -> BOOL { return ++*reinterpret_cast<int*>(p) < 2; },
                             reinterpret_cast<LPARAM>(&visits)));
    EXPECT_EQ(visits, 2);
}

TEST_F(WindowTest, ClientAreaIsTheWindowLessItsFrame) {
    // Expected sizes are built from the system metrics, so they hold if those change. SM_CXFRAME
    // is used for the height as well, so the frame must be as thick above and below as at the
    // sides.
    const int caption = GetSystemMetrics(SM_CYCAPTION), frame = GetSystemMetrics(SM_CXFRAME);
    const int menu = GetSystemMetrics(SM_CYMENU), border = GetSystemMetrics(SM_CXBORDER);
    struct Case {
        DWORD style;
        bool withMenu;
        int cx, cy;
    };
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 1, "&File");
    // The frame is taken off twice in each direction, the caption and the menu once from the
    // height, and the scroll bar once from the width.
    for (const Case& c : {Case{WS_OVERLAPPEDWINDOW, false, 300 - 2 * frame, 200 - caption - 2 * frame},
                          Case{WS_OVERLAPPEDWINDOW, true, 300 - 2 * frame, 200 - caption - menu - 2 * frame},
                          Case{WS_POPUP, false, 300, 200},
                          Case{WS_POPUP | WS_BORDER, false, 300 - 2 * border, 200 - 2 * border},
                          Case{WS_POPUP | WS_BORDER | WS_VSCROLL, false,
                               300 - 2 * border - GetSystemMetrics(SM_CXVSCROLL), 200 - 2 * border}}) {
        HWND h = CreateWindow(kRecordingClass, "", c.style, 10, 20, 300, 200, nullptr,
                              c.withMenu ? bar : nullptr, nullptr, nullptr);
        RECT client{};
        GetClientRect(h, &client);
        EXPECT_EQ(client.right, c.cx) << std::hex << c.style;
        EXPECT_EQ(client.bottom, c.cy) << std::hex << c.style;
        RECT adjusted = client;
        // The way back, from the client area to the window: it must give the 300 x 200 again.
        // AdjustWindowRectEx leaves scroll bars out of account, so the bit is removed and that
        // case is not compared.
        AdjustWindowRectEx(&adjusted, c.style & ~WS_VSCROLL, c.withMenu, 0);
        if ((c.style & WS_VSCROLL) == 0) {
            EXPECT_EQ(adjusted.right - adjusted.left, 300);
            EXPECT_EQ(adjusted.bottom - adjusted.top, 200);
        }
        // A menu still attached to a window is destroyed with it, and bar is used by one case and
        // freed after the loop.
        if (c.withMenu) {
            SetMenu(h, nullptr);  // keep the menu for the next case
        }
        DestroyWindow(h);
    }
    DestroyMenu(bar);
}

TEST_F(WindowTest, PointsMapBetweenClientAreasAndTheScreen) {
    HWND top = MakeTop("", WS_POPUP | WS_VISIBLE);  // client = window at (10, 20)
    HWND child = MakeChild(top, 1, WS_CHILD | WS_VISIBLE, 5, 6, 40, 30);
    HWND other = MakeChild(top, 2, WS_CHILD | WS_VISIBLE, 100, 50, 40, 30);
    POINT p{1, 2};
    // The child's corner is at (10 + 5, 20 + 6) = (15, 26) on the screen, so (1, 2) becomes (16,
    // 28).
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 16);
    EXPECT_EQ(p.y, 28);
    // Taking off the corner of top gives (16 - 10, 28 - 20) = (6, 8).
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 8);
    POINT q{0, 0};
    // From one child to the other the parent's place cancels out: 5 - 100 = -95 and 6 - 50 = -44.
    MapWindowPoints(child, other, &q, 1);
    EXPECT_EQ(q.x, -95);
    EXPECT_EQ(q.y, -44);
    RECT r{};
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 15);
    // The top edge at 26 plus the height of 30.
    EXPECT_EQ(r.bottom, 56);
    // WindowFromPoint takes screen coordinates, while ChildWindowFromPoint takes those of the
    // parent's client area: (101, 51) is one pixel inside other, which starts at (100, 50).
    EXPECT_EQ(WindowFromPoint(POINT{16, 28}), child);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{101, 51}), other);
}

TEST_F(WindowTest, MovingAndSizingReportTheNewClientArea) {
    HWND h = MakeTop("", WS_POPUP | WS_VISIBLE);
    rec().log.clear();
    // A WS_POPUP window without a border is all client area, so the numbers given here come back
    // unchanged in WM_SIZE and WM_MOVE.
    MoveWindow(h, 50, 60, 120, 80, TRUE);
    auto moves = rec().MessagesOf(h);
    ASSERT_FALSE(rec().log.empty());
    const Logged* size = nullptr;
    const Logged* move = nullptr;
    // Keeps the last message of each kind, so an earlier one on the way to the final place would
    // not matter.
    for (const Logged& l : rec().log) {
        if (l.msg == WM_SIZE)
            size = &l;
        if (l.msg == WM_MOVE)
            move = &l;
    }
    // These must stop the test, as both pointers are followed below.
    ASSERT_NE(size, nullptr);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(size->wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(LOWORD(size->lParam), 120);
    EXPECT_EQ(HIWORD(size->lParam), 80);
    EXPECT_EQ(LOWORD(move->lParam), 50);
    EXPECT_EQ(HIWORD(move->lParam), 60);

    rec().log.clear();
    // The flags make the call ignore the zeros given for place and size.
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(rec().Only({WM_SIZE, WM_MOVE}).size(), 0u);  // nothing changed, nothing said
}

TEST_F(WindowTest, MinimizeAndRestoreKeepTheNormalSize) {
    HWND h = MakeTop();
    RECT before{};
    GetClientRect(h, &before);
    rec().log.clear();
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    // Minimizing leaves the window visible in the sense of IsWindowVisible, so code cannot use
    // that call to find out whether it is an icon.
    EXPECT_TRUE(IsWindowVisible(h));
    bool sawMinimized = false;
    for (const Logged& l : rec().log) {
        sawMinimized |= l.msg == WM_SIZE && l.wParam == SIZE_MINIMIZED;
    }
    EXPECT_TRUE(sawMinimized);

    rec().log.clear();
    EXPECT_TRUE(OpenIcon(h));
    EXPECT_FALSE(IsIconic(h));
    RECT after{};
    GetClientRect(h, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    ASSERT_FALSE(rec().Only({WM_SIZE}).empty());

    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(h));
    GetClientRect(h, &after);
    // The client area spans the full screen width, so a maximized window has no side frame within
    // the screen.
    EXPECT_EQ(after.right, GetSystemMetrics(SM_CXSCREEN));
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(h));
    GetClientRect(h, &after);
    // Restoring must bring back the size from before the maximizing, which is also the one from
    // before the minimizing.
    EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(WindowTest, ShowWindowReportsThePreviousVisibility) {
    HWND h = MakeTop("", WS_OVERLAPPEDWINDOW);
    HWND child = MakeChild(h, 1);
    EXPECT_FALSE(IsWindowVisible(child));  // the parent is hidden
    // The answer tells whether the window was visible before the call, not whether the call
    // worked. The four calls meet it hidden, shown, shown and hidden, which gives false, true,
    // true, false.
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNORMAL));
    // No call was made on the child: its own WS_VISIBLE was set from the start, and only the
    // hidden parent held it back.
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(h, SW_SHOW));
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_FALSE(ShowWindow(h, SW_HIDE));
}

TEST_F(WindowTest, FocusMovesWithKillAndSetFocusAndSkipsDisabledWindows) {
    HWND top = MakeTop();
    HWND a = MakeChild(top, 1), b = MakeChild(top, 2);
    // Done before the log is cleared, so that the log below holds only the move from a to b.
    SetFocus(a);
    rec().log.clear();
    // The answer is the window that had the focus before.
    EXPECT_EQ(SetFocus(b), a);
    std::vector<std::pair<HWND, UINT>> expected{{a, WM_KILLFOCUS}, {b, WM_SETFOCUS}};
    EXPECT_EQ(rec().Only({WM_KILLFOCUS, WM_SETFOCUS}), expected);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(GetActiveWindow(), top);

    rec().log.clear();
    // EnableWindow answers whether the window was disabled before the call, so false is no sign of
    // failure.
    EXPECT_FALSE(EnableWindow(b, FALSE));  // was enabled
    EXPECT_FALSE(IsWindowEnabled(b));
    EXPECT_EQ(GetFocus(), nullptr);  // a disabled window keeps no focus
    EXPECT_EQ(SetFocus(b), nullptr);
    EXPECT_EQ(rec().Only({WM_ENABLE}), (std::vector<std::pair<HWND, UINT>>{{b, WM_ENABLE}}));
    EXPECT_TRUE(EnableWindow(b, TRUE));  // was disabled
    // The log has not been cleared in between, so this counts both changes so far, off and on.
    EXPECT_EQ(rec().Only({WM_ENABLE}).size(), 2u);
    EXPECT_FALSE(EnableWindow(b, TRUE));
    EXPECT_EQ(rec().Only({WM_ENABLE}).size(), 2u);  // no change, no message
}

TEST_F(WindowTest, ActivationMovesBetweenTopLevelWindows) {
    HWND first = MakeTop("First");
    HWND second = MakeTop("Second");
    // Creating a visible top-level window activates it, so second has taken over from first.
    EXPECT_EQ(GetActiveWindow(), second);
    rec().log.clear();
    EXPECT_EQ(SetActiveWindow(first), second);
    auto acts = rec().Only({WM_ACTIVATE});
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[0].first, second);
    // This reads the first entry of the whole log, not of acts: the window losing activation must
    // hear of it before any other recorded message, focus changes included.
    EXPECT_EQ(LOWORD(rec().log[0].wParam), WA_INACTIVE);
    EXPECT_EQ(acts[1].first, first);
    DestroyWindow(first);
    // When the active window is destroyed, activation passes to one that is left.
    EXPECT_EQ(GetActiveWindow(), second);
}

TEST_F(WindowTest, PropertiesAreNamedWithoutRegardToCase) {
    HWND h = MakeTop();
    int a = 0, b = 0;
    EXPECT_TRUE(SetProp(h, "Data", &a));
    // A name made with MAKEINTRESOURCE is a number carried in the pointer. It must be told from a
    // string by its value and not read as text.
    EXPECT_TRUE(SetProp(h, MAKEINTRESOURCE(12), &b));
    EXPECT_EQ(GetProp(h, "DATA"), &a);
    EXPECT_EQ(GetProp(h, MAKEINTRESOURCE(12)), &b);
    // The answer is the value that was removed, so a caller can free what it had stored.
    EXPECT_EQ(RemoveProp(h, "data"), &a);
    EXPECT_EQ(GetProp(h, "Data"), nullptr);
}

TEST_F(WindowTest, CaptureAndScrollBarsFollowWindowsRules) {
    HWND h = MakeTop("", WS_POPUP | WS_VISIBLE);
    // Null means that no window held the capture before; the next check shows that the call
    // worked.
    EXPECT_EQ(SetCapture(h), nullptr);
    EXPECT_EQ(GetCapture(), h);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);

    RECT before{};
    GetClientRect(h, &before);
    // A range with something to scroll turns the bar on, and the bar takes its width out of the
    // client area.
    SetScrollRange(h, SB_VERT, 0, 50, TRUE);
    EXPECT_NE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL, 0);
    RECT after{};
    GetClientRect(h, &after);
    EXPECT_EQ(after.right, before.right - GetSystemMetrics(SM_CXVSCROLL));
    // The answer is the old position, 0, not the clamped new one.
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 80, TRUE), 0);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 50);  // clamped to the range
    // The mask names only the page, so the zeros given for range and position are ignored; the
    // range still reads 0 to 50 below.
    SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 10, 0, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    // 50 - 10 + 1 = 41: setting the page pulls the position back from 50, though no new position
    // was given.
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 41);  // the last page starts at max - page + 1
    int lo = -1, hi = -1;
    GetScrollRange(h, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 50);
    SetScrollRange(h, SB_VERT, 0, 0, TRUE);
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL, 0);  // an empty range hides the bar
}

// Other tests place windows by fixed numbers, so the screen they run on has a fixed size too.
TEST_F(WindowTest, HeadlessScreenMetricsAreWindowsDefaults) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
    EXPECT_GT(GetSystemMetrics(SM_CYCAPTION), 0);
    EXPECT_EQ(TranslateMDISysAccel(nullptr, nullptr), FALSE);
    RECT desk{};
    GetWindowRect(GetDesktopWindow(), &desk);
    EXPECT_EQ(desk.right, 1024);
}

// A main window disabled by its dialog, reached in every way a person or the program reaches
// it: the dialog takes over, stacked above it, so the program never looks frozen.
TEST_F(WindowTest, ADisabledOwnerGivesWayToTheDialogItWaitsOn) {
    // One way of reaching the disabled main window. The flag says whether a beep must be heard,
    // which is so only for the click.
    struct Case {
        const char* how;
        std::function<void(HWND main)> reach;
        bool beeps;
    };
    const Case cases[] = {
        {"activated", [](HWND main) { SetActiveWindow(main); }, false},
        {"brought to the top", [](HWND main) { BringWindowToTop(main); }, false},
        {"after an error box of its own closed",
         [this](HWND main) {
             HWND box = MakeTop("Error", WS_POPUP | WS_CAPTION | WS_VISIBLE, main);
             // A failing ASSERT leaves only this lambda, so the checks after reach still run.
             ASSERT_EQ(GetActiveWindow(), box);
             // Activation would normally go back to the owner. As main is disabled, it has to go
             // on to the dialog.
             DestroyWindow(box);
         },
         false},
        {"clicked",
         [](HWND main) {
             RECT r{};
             GetClientRect(main, &r);
             // On the screen the dialog ends at (140, 110), so a point near the lower right corner
             // of main is clear of it.
             EXPECT_FALSE(automation::Click(main, r.right - 5, r.bottom - 5))
                 << "the click itself is refused";
         },
         true},
    };
    // Walks the top-level windows from the top down; whichever of the two it meets first is the
    // upper one. If it meets neither, the answer is false.
    auto above = [](HWND upper, HWND lower) {
        for (HWND h = GetTopWindow(nullptr); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
            if (h == upper || h == lower) {
                return h == upper;
            }
        }
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        HWND main = MakeTop("Main");
        HWND other = MakeTop("Other");
        HWND dialog = CreateWindow(kRecordingClass, "Connect", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 30,
                                   120, 80, main, nullptr, nullptr, nullptr);
        EnableWindow(main, FALSE);
        // Takes the activation away from the dialog, so that the checks below cannot pass just
        // because it was active from the start.
        SetActiveWindow(other);
        automation::Reset();
        c.reach(main);
        automation::PumpMessages();
        // Raising a window is only held to keep the stacking right, so activation is not checked
        // for it. The std::string makes this a comparison of texts, not of pointers.
        if (c.how != std::string("brought to the top")) {
            EXPECT_EQ(GetActiveWindow(), dialog);
            EXPECT_EQ(GetLastActivePopup(main), dialog);
        }
        EXPECT_TRUE(above(dialog, main)) << "an owned window never lies beneath its owner";
        EXPECT_EQ(!automation::Beeps().empty(), c.beeps);
        // The dialog is owned by main and goes with it, so the next case starts without windows of
        // this one.
        DestroyWindow(main);
        DestroyWindow(other);
    }
}

}  // namespace
}  // namespace tq::test

namespace tq::test {
namespace {

TEST_F(WindowTest, CursorsAreStableHandlesAndTheClassCursorIsSetOverTheClient) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    // The same name gives the same handle, so cursors can be compared with ==, as is done with
    // GetCursor below.
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
    EXPECT_NE(LoadCursor(nullptr, IDC_WAIT), arrow);
    // A cursor loaded by number is named by a # and that number; IDC_WAIT is 32514.
    EXPECT_STREQ(CursorName(LoadCursor(nullptr, IDC_WAIT)), "#32514");
    EXPECT_NE(LoadIcon(nullptr, "QUESTION"), nullptr);
    EXPECT_EQ(LoadIcon(nullptr, "question"), LoadIcon(nullptr, "QUESTION"));

    HWND h = MakeTop();
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    SetClassLong(h, GCL_HCURSOR, reinterpret_cast<LONG_PTR>(wait));
    SetCursor(arrow);
    // Sent directly, without a mouse. HTCLIENT in the low word says the pointer is over the client
    // area, so the default handling sets the cursor of the class and answers TRUE.
    EXPECT_TRUE(
        SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_EQ(SetCursor(arrow), wait);
    // ShowCursor answers the new count, which goes from 0 to 1 and back. The two calls must
    // balance, or the count would stay shifted for whatever runs next.
    EXPECT_EQ(ShowCursor(TRUE), 1);
    EXPECT_EQ(ShowCursor(FALSE), 0);
    // The cursor was stored in the class and not in this window, so it is taken out again.
    SetClassLong(h, GCL_HCURSOR, 0);
}

}  // namespace
}  // namespace tq::test

namespace tq::test {
namespace {

TEST_F(WindowTest, TheCaretBelongsToOneWindowAndCountsItsHiding) {
    HWND a = MakeTop("A");
    HWND b = MakeTop("B");
    EXPECT_FALSE(SetCaretPos(1, 1));  // no caret yet
    ASSERT_TRUE(CreateCaret(a, nullptr, 1, 12));
    EXPECT_FALSE(IsCaretShown());  // created hidden
    // Showing and hiding are counted, and a new caret starts out hidden once, so a single show is
    // enough.
    EXPECT_TRUE(ShowCaret(a));
    EXPECT_TRUE(IsCaretShown());
    EXPECT_FALSE(ShowCaret(b));  // not b's caret
    EXPECT_TRUE(HideCaret(a));
    // Null means whichever window has the caret. This is the second hide, so the one show that
    // follows brings the count from 2 to 1 and the caret stays hidden.
    EXPECT_TRUE(HideCaret(nullptr));
    EXPECT_TRUE(ShowCaret(a));
    EXPECT_FALSE(IsCaretShown());  // hidden twice, shown once
    // The position can be set and read while the caret is hidden.
    SetCaretPos(4, 5);
    POINT p{};
    EXPECT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 4);
    DestroyWindow(a);  // the caret goes with its window
    EXPECT_EQ(CaretWindow(), nullptr);
    // Nothing is left to destroy, so the answer is false.
    EXPECT_FALSE(DestroyCaret());
}

}  // namespace
}  // namespace tq::test
