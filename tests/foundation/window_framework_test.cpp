// The window framework's classes and loop: input reaching the slots, accelerators, closing
// and the end of a session, scroll codes, commands, cursors, deferred commands and painting.
// The test classes log what their slots saw as short lines, so each case compares one list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/application.h"
#include "foundation/dyn_array.h"
#include "foundation/ini_profile.h"
#include "foundation/input_queries.h"
#include "foundation/mdi_frame.h"
#include "foundation/memory_block.h"
#include "foundation/object_pool.h"
#include "foundation/status_bar.h"
#include "foundation/window_framework.h"
#include "platform/user/automation.h"

namespace {

// What the slots of the test classes saw, as short lines.
std::vector<std::string> g_log;
// Counts runs of RecordingClassInit, which should follow the number of class set-ups and not the
// number of windows.
int g_classInits = 0;
// The answer AnswerClose gives. Nonzero means the close was dealt with, so the window stays and
// the session may not end; 0 lets the framework go on.
LRESULT g_closeAnswer = 0;

// The header comes first, so that a pointer to the block can also be read as a WindowDataHeader,
// as the cursor test does.
struct TestWindowData {
    WindowDataHeader header;
    int destroyCalls;
};

void Log(const std::string& line) {
    g_log.push_back(line);
}

// Input reaches the slots only for a window with live data, so both test classes need this slot
// even where a test never looks at the data.
LRESULT CreateData(HWND window, HandlerEvent*) {
    AllocWindowData(window, sizeof(TestWindowData));
    return 1;
}

// One slot serves both WM_DESTROY and WM_ENDSESSION, so the message has to be looked at to tell
// them apart.
LRESULT LogDestroy(HWND, HandlerEvent* e) {
    Log(e->message == WM_DESTROY ? "destroy" : "endsession " + std::to_string(e->wParam));
    return 1;
}

// The digits after l, m and r say which button the message is about, and the three after "down"
// say which buttons are held, in the order left, middle, right. A left release therefore reads
// "l1" with "down000".
LRESULT LogButton(HWND, HandlerEvent* e) {
    const ButtonEventTail& b = e->button;
    Log("button " + std::to_string(b.button) + " l" + std::to_string(b.left) + " m" +
        std::to_string(b.middle) + " r" + std::to_string(b.right) + " down" + std::to_string(b.leftDown) +
        std::to_string(b.middleDown) + std::to_string(b.rightDown) + " shift" + std::to_string(b.shiftDown) +
        " ctrl" + std::to_string(b.controlDown) + " at " + std::to_string(b.x) + "," + std::to_string(b.y));
    return 1;
}

// Sits in both the move and the drag slot and can't tell which of them was called. The word is
// worked out from the table and the left button's state, so it describes the situation and doesn't
// prove which slot ran.
LRESULT LogMove(HWND, HandlerEvent* e) {
    const MouseMoveEventTail& m = e->move;
    Log(std::string(e->table->mouseDrag != nullptr && m.leftDown ? "drag" : "move") + " " +
        std::to_string(m.x) + "," + std::to_string(m.y) + " from " + std::to_string(m.previousX) + "," +
        std::to_string(m.previousY) + " #" + std::to_string(m.moveCount));
    return 1;
}

LRESULT LogKey(HWND, HandlerEvent* e) {
    const char* kind = e->message == WM_KEYDOWN ? "keydown " : e->message == WM_KEYUP ? "keyup " : "char ";
    Log(kind + std::to_string(e->key.key) + " x" + std::to_string(e->key.repeat));
    return 1;
}

LRESULT LogCommand(HWND, HandlerEvent* e) {
    Log("command " + std::to_string(e->command.id) + " checked " + std::to_string(e->command.checked));
    return 1;
}

LRESULT LogScroll(HWND, HandlerEvent* e) {
    const ScrollEventTail& s = e->scroll;
    Log("scroll bar" + std::to_string(s.bar) + " code" + std::to_string(s.code) + " pos" +
        std::to_string(s.position) + " final" + std::to_string(s.final));
    return 1;
}

LRESULT LogSize(HWND, HandlerEvent* e) {
    Log("size " + std::to_string(e->size.clientRect->right) + "x" +
        std::to_string(e->size.clientRect->bottom));
    return 1;
}

// Gives tests a way to end RunMessageLoop: a posted WM_USER + 1 quits with its wParam as the exit
// code. The 0 for other messages reports them as not handled.
LRESULT QuitOnUser(HWND, HandlerEvent* e) {
    if (e->message == WM_USER + 1) {
        PostQuitMessage(static_cast<int>(e->wParam));
        return 1;
    }
    return 0;
}

// Runs for WM_CLOSE and also for WM_QUERYENDSESSION, so a "close" line alone doesn't say which of
// the two was sent.
LRESULT AnswerClose(HWND, HandlerEvent*) {
    Log("close");
    return g_closeAnswer;
}

// A class that records every input it receives.
void RecordingClassInit(HWND window) {
    ++g_classInits;
    WindowHandlerTable* t = CreateClassHandlerTable(window);
    // A failure here leaves only this function, with no slot set, and the test that created the
    // window runs on.
    ASSERT_NE(t, nullptr);
    t->create = CreateData;
    t->destroy = LogDestroy;
    t->close = AnswerClose;
    // Only these button messages are recorded. A right release or a middle press would leave no
    // line, so a test that needs one must set its slot here first.
    t->lButtonDown = t->lButtonUp = t->lButtonDblClk = t->rButtonDown = t->mButtonUp = LogButton;
    t->mouseMove = t->mouseDrag = LogMove;
    t->keyDown = t->keyUp = t->character = LogKey;
    t->command = LogCommand;
    t->hScroll = t->vScroll = LogScroll;
    t->size = LogSize;
    t->other = QuitOnUser;
}

// A class that overrides nothing but keeps window data.
void PlainClassInit(HWND window) {
    WindowHandlerTable* t = CreateClassHandlerTable(window);
    t->create = CreateData;
}

class WindowFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The platform simulation, the framework and the log are all process-wide, so each test
        // starts by clearing what the one before it left.
        tq::automation::Reset();
        tq::ResetWindowFrameworkState();
        g_log.clear();
        g_classInits = 0;
        g_closeAnswer = 0;
    }
    void TearDown() override {
        for (HWND w : windows_) {
            // Some tests close their windows themselves, and a failed creation leaves a null
            // handle in the list.
            if (IsWindow(w))
                DestroyWindow(w);
        }
        tq::automation::Reset();
    }

    // Each test registers its own class, so a test never meets another's handler table.
    HWND Make(const char* className, ClassInitCallback init, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
        // The answer is 1 for a name that is already registered too, which lets a test call Make
        // twice with the same class name.
        EXPECT_EQ(RegisterWindowClass(className, nullptr, 0, init), 1);
        HWND w = CreateWindow(className, "Test", style, 10, 10, 300, 200, nullptr, nullptr, GetAppInstance(),
                              nullptr);
        EXPECT_NE(w, nullptr);
        windows_.push_back(w);
        g_log.clear();  // the creation's own size
        return w;
    }

    std::vector<HWND> windows_;
};

TEST_F(WindowFrameworkTest, TheLoopDeliversInputToItsSlotsWithTheirTailsAndReturnsTheQuitCode) {
    HWND w = Make("FwLoop", RecordingClassInit);
    // Keys go to the window with the focus, so the three key lines below depend on this.
    SetFocus(w);
    ASSERT_TRUE(tq::automation::Click(w, 12, 34));
    ASSERT_TRUE(tq::automation::MouseMove(w, 15, 37));
    ASSERT_TRUE(tq::automation::PressKey('A'));
    PostMessage(w, WM_COMMAND, MAKEWPARAM(42, 0), 0);
    PostMessage(w, WM_USER + 1, 9, 0);
    // The quit request is posted and so is taken before the click, the move and the key, yet all
    // of them are expected in the log. The loop must deliver the waiting input before it returns
    // 9. The key gives 65 going down and up but 97 as a character, since Shift isn't held.
    EXPECT_EQ(RunMessageLoop(), 9);
    // Posted messages are taken before input, as in any queue of this kind.
    const std::vector<std::string> expected = {
        "command 42 checked 0",
        "button 1 l1 m0 r0 down100 shift0 ctrl0 at 12,34",
        "button 1 l1 m0 r0 down000 shift0 ctrl0 at 12,34",
        "move 15,37 from 12,34 #1",
        "keydown 65 x1",
        "char 97 x1",
        "keyup 65 x1",
    };
    EXPECT_EQ(g_log, expected);
    EXPECT_EQ(g_classInits, 1);
}

TEST_F(WindowFrameworkTest, AnAcceleratorKeyIsAPlainKeyUntilTheMainWindowAndTableAreSet) {
    HWND w = Make("FwAccel", RecordingClassInit);
    SetFocus(w);
    SetMainWindowAndAccelerators(w, nullptr);  // a main window, but no table yet
    tq::automation::PressKey(VK_F5);
    PostMessage(w, WM_USER + 1, 0, 0);
    RunMessageLoop();
    // There is no "char" line because F5 produces no character.
    EXPECT_EQ(g_log, (std::vector<std::string>{"keydown 116 x1", "keyup 116 x1"}));

    g_log.clear();
    ACCEL keys[] = {{FVIRTKEY, VK_F5, 77}};
    HACCEL table = CreateAcceleratorTable(keys, 1);
    SetMainWindowAndAccelerators(w, table);
    tq::automation::PressKey(VK_F5);
    PostMessage(w, WM_USER + 1, 0, 0);
    RunMessageLoop();
    ASSERT_FALSE(g_log.empty());
    // Only the first line is compared, which leaves open whether the key's release is logged after
    // the command.
    EXPECT_EQ(g_log.front(), "command 77 checked 0");
    DestroyAcceleratorTable(table);
}

TEST_F(WindowFrameworkTest, AClassThatOverridesNothingSwallowsKeysErasesWhiteAndCloses) {
    HWND w = Make("FwPlain", PlainClassInit);
    // A window with data but no key slot answers 1, so the key counts as handled. Without data the
    // answer is 0, as the test on blocks that are not live shows.
    EXPECT_EQ(SendMessage(w, WM_KEYDOWN, 'A', 1), 1);
    EXPECT_EQ(SendMessage(w, WM_KEYUP, 'A', 1), 1);
    EXPECT_EQ(SendMessage(w, WM_CHAR, 'a', 1), 1);
    EXPECT_EQ(HIWORD(SendMessage(w, WM_MENUCHAR, 'x', 0)), MNC_IGNORE)
        << "a letter of no item keeps the menu";
    EXPECT_EQ(SendMessage(w, WM_INITMENUPOPUP, 0, 0), 0);

    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 200);
    HGDIOBJ old = SelectObject(mem, bitmap);
    // Starts from black, so that the white pixel can only come from the erase.
    PatBlt(mem, 0, 0, 300, 200, BLACKNESS);
    EXPECT_EQ(SendMessage(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), 0), 1);
    EXPECT_EQ(GetPixel(mem, 5, 5), RGB(255, 255, 255));
    // The bitmap must leave the device context before it is deleted, because GDI doesn't delete a
    // bitmap that is still selected.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);

    EXPECT_EQ(SendMessage(w, WM_QUERYENDSESSION, 0, 0), TRUE);
    SendMessage(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowFrameworkTest, AHandledCloseKeepsTheWindowAndRefusesTheEndOfTheSession) {
    HWND w = Make("FwClose", RecordingClassInit);
    g_closeAnswer = 1;
    EXPECT_EQ(SendMessage(w, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(SendMessage(w, WM_QUERYENDSESSION, 0, 0), 0);
    g_closeAnswer = 0;
    EXPECT_EQ(SendMessage(w, WM_QUERYENDSESSION, 0, 0), TRUE);
    SendMessage(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
    // With the answer 1, the close and the session query log one "close" each and the window
    // stays. With 0, the query logs the third and destroys nothing; the last WM_CLOSE logs the
    // fourth and then destroys the window.
    EXPECT_EQ(g_log, (std::vector<std::string>{"close", "close", "close", "close", "destroy"}));
}

TEST_F(WindowFrameworkTest, AnEndOfSessionThatDoesNotHappenLeavesTheWindowWhole) {
    HWND w = Make("FwSession", RecordingClassInit);
    void* data = GetWindowData(w);
    ASSERT_NE(data, nullptr);
    // FALSE means that the session goes on after all, so the destroy slot must not run and the
    // data must stay the same block.
    SendMessage(w, WM_ENDSESSION, FALSE, 0);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(GetWindowData(w), data);

    // When the session really ends, the destroy slot runs and the data is given up although the
    // window still exists. The later DestroyWindow must not run the slot a second time.
    SendMessage(w, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"endsession 1"}));
    EXPECT_EQ(GetWindowData(w), nullptr);
    DestroyWindow(w);  // without data the destroy goes to the default procedure only
    EXPECT_EQ(g_log.size(), 1u);
}

TEST_F(WindowFrameworkTest, ButtonsAndMovesCarryTheTrackingPoint) {
    HWND w = Make("FwMouse", RecordingClassInit);
    struct Step {
        UINT message;
        WPARAM keys;
        int x, y;
        const char* expected;
    };
    // The steps build on each other, so their order matters. A press sets the point that the next
    // move starts from and restarts the count: down at 5,6 and a move to 7,8 give "from 5,6 #1".
    // The release and the double click don't restart it, so the move to 13,14 is #3 and starts
    // from 9,10, not from 11,12.
    const Step steps[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 5, 6, "button 1 l1 m0 r0 down100 shift1 ctrl0 at 5,6"},
        {WM_MOUSEMOVE, MK_LBUTTON, 7, 8, "drag 7,8 from 5,6 #1"},
        {WM_MOUSEMOVE, MK_LBUTTON, 9, 10, "drag 9,10 from 7,8 #2"},
        {WM_LBUTTONUP, 0, 9, 10, "button 1 l1 m0 r0 down000 shift0 ctrl0 at 9,10"},
        {WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, 11, 12,
         "button 1 l1 m0 r0 down100 shift0 ctrl1 at 11,12"},
        {WM_MOUSEMOVE, 0, 13, 14, "move 13,14 from 9,10 #3"},  // the double click kept the point
        {WM_RBUTTONDOWN, MK_RBUTTON, 20, 21, "button 3 l0 m0 r1 down001 shift0 ctrl0 at 20,21"},
        {WM_MOUSEMOVE, MK_RBUTTON, 22, 23, "move 22,23 from 20,21 #1"},
        {WM_MBUTTONUP, 0, 40000, 50000, "button 2 l0 m1 r0 down000 shift0 ctrl0 at 40000,50000"},
    };
    for (const Step& s : steps) {
        g_log.clear();
        // Each coordinate is packed into 16 bits. The last step's 40000 and 50000 are above 32767
        // and must come back unchanged, so they may not be read as signed values.
        SendMessage(w, s.message, s.keys, MAKELPARAM(s.x, s.y));
        ASSERT_EQ(g_log.size(), 1u) << s.expected;
        EXPECT_EQ(g_log[0], s.expected);
    }
}

TEST_F(WindowFrameworkTest, ScrollCodesReachTheirSlotWithPositionAndFinality) {
    HWND w = Make("FwScroll", RecordingClassInit, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
    SetScrollRange(w, SB_VERT, 0, 100, FALSE);
    SetScrollPos(w, SB_VERT, 30, FALSE);
    SetScrollRange(w, SB_HORZ, 0, 100, FALSE);
    SetScrollPos(w, SB_HORZ, 4, FALSE);
    struct Case {
        UINT message;
        WPARAM wParam;
        const char* expected;  // null: never dispatched
    };
    // Line, page and end codes report the position stored in the bar, so SB_BOTTOM gives 30 and
    // not 100; moving there is left to the slot. The thumb codes carry their own position in the
    // high word, here 55 and 60. Only tracking is not final, because the thumb is still being
    // dragged.
    const Case cases[] = {
        {WM_VSCROLL, SB_LINEDOWN, "scroll bar1 code1 pos30 final1"},
        {WM_VSCROLL, SB_BOTTOM, "scroll bar1 code7 pos30 final1"},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 55), "scroll bar1 code4 pos55 final1"},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 60), "scroll bar1 code5 pos60 final0"},
        {WM_HSCROLL, SB_PAGEUP, "scroll bar0 code2 pos4 final1"},
        {WM_VSCROLL, SB_ENDSCROLL, nullptr},
        {WM_HSCROLL, 9, nullptr},
    };
    for (const Case& c : cases) {
        g_log.clear();
        SendMessage(w, c.message, c.wParam, 0);
        if (c.expected == nullptr) {
            EXPECT_TRUE(g_log.empty()) << c.wParam;
        } else {
            ASSERT_EQ(g_log.size(), 1u) << c.expected;
            EXPECT_EQ(g_log[0], c.expected);
        }
    }
}

TEST_F(WindowFrameworkTest, AMinimisedSizeNeverReachesTheSizeSlot) {
    // A popup without a border has a client area as large as the window, so 300x200 is right for
    // both the message and the window itself.
    HWND w = Make("FwSize", RecordingClassInit, WS_POPUP | WS_VISIBLE);
    g_log.clear();
    SendMessage(w, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    EXPECT_TRUE(g_log.empty());
    SendMessage(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    EXPECT_EQ(g_log, (std::vector<std::string>{"size 300x200"}));
}

TEST_F(WindowFrameworkTest, ACommandCarriesTheCheckMarkOfItsMenuItem) {
    HWND w = Make("FwMenu", RecordingClassInit);
    HMENU menu = CreateMenu();
    AppendMenu(menu, MF_STRING | MF_CHECKED, 42, "Checked");
    AppendMenu(menu, MF_STRING, 43, "Plain");
    // From here the window owns the menu and destroys it with itself, so the test doesn't free it.
    SetMenu(w, menu);
    // Adding a menu bar changes the client area, which can log a size line of its own.
    g_log.clear();
    SendMessage(w, WM_COMMAND, 42, 0);
    SendMessage(w, WM_COMMAND, 43, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"command 42 checked 1", "command 43 checked 0"}));
}

TEST_F(WindowFrameworkTest, TheWindowsCursorIsShownOnlyInItsClientArea) {
    HWND w = Make("FwCursor", RecordingClassInit);
    auto* header = static_cast<WindowDataHeader*>(GetWindowData(w));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->flags, WINDOW_DATA_INITIALISED);
    HCURSOR cross = LoadCursor(nullptr, IDC_CROSS);
    // The cursor is kept in the window's data, so it belongs to this window and not to its class.
    // The arrow set next makes sure that a cross seen later was put there by WM_SETCURSOR.
    header->cursor = cross;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(SendMessage(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE)),
              FALSE);
    EXPECT_NE(GetCursor(), cross);
    // TRUE tells the platform that the cursor has been chosen. Over the caption the answer was
    // FALSE, which leaves the choice to others.
    EXPECT_EQ(SendMessage(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(GetCursor(), cross);
}

TEST_F(WindowFrameworkTest, ASecondRegistrationAddsNoRecordAndTheClassInitRunsOnce) {
    HWND first = Make("FwTwice", RecordingClassInit);
    WindowClassRecord* record = FindWindowClassRecord("FwTwice");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->initialised, 1u);
    // The second call reports success but its callback is dropped: the record keeps the one given
    // first.
    EXPECT_EQ(RegisterWindowClass("FwTwice", nullptr, 0, PlainClassInit), 1);
    EXPECT_EQ(FindWindowClassRecord("FwTwice")->callback, RecordingClassInit);
    HWND second = CreateDocumentWindow(0, "FwTwice", "Second");
    ASSERT_NE(second, nullptr);
    // This window wasn't created by Make, so it has to be added by hand for TearDown to destroy
    // it.
    windows_.push_back(second);
    EXPECT_EQ(g_classInits, 1);
    EXPECT_EQ(FindWindowClassRecordOfWindow(second), FindWindowClassRecord("FwTwice"));
    EXPECT_EQ(FindWindowClassRecord("fwtwice"), nullptr);  // names compare case-sensitively
    // The handler table belongs to the class. A slot changed through one window changes for its
    // other windows too.
    EXPECT_EQ(GetClassHandlerTable(first), GetClassHandlerTable(second));
    EXPECT_NE(GetWindowLong(second, GWL_STYLE) & WS_CLIPCHILDREN, 0);
}

// A program stopped and started again in one process frees the registry with its pools,
// while the platform keeps the class: registering again brings the record back and the
// class is set up anew; in between, the class's windows find no record instead of freed memory.
TEST_F(WindowFrameworkTest, AClassRegisteredAgainAfterTheRegistryWasFreedIsSetUpAnew) {
    HWND first = Make("FwRestart", RecordingClassInit);
    EXPECT_EQ(g_classInits, 1);
    DestroyWindow(first);
    ASSERT_EQ(FreeWindowClassRegistry(), 1);
    EXPECT_EQ(FindWindowClassRecord("FwRestart"), nullptr);
    // Goes straight to the platform, which still knows the class. With no record to be found, no
    // class init runs and the count stays at 1.
    HWND between = CreateWindow("FwRestart", "Between", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                                GetAppInstance(), nullptr);
    ASSERT_NE(between, nullptr);
    DestroyWindow(between);
    EXPECT_EQ(g_classInits, 1);
    // Registering puts a fresh record in place, and the window created after it runs the class
    // init a second time.
    HWND again = Make("FwRestart", RecordingClassInit);
    ASSERT_NE(FindWindowClassRecord("FwRestart"), nullptr);
    EXPECT_EQ(FindWindowClassRecord("FwRestart")->initialised, 1u);
    EXPECT_EQ(g_classInits, 2);
    EXPECT_NE(GetClassHandlerTable(again), nullptr);
}

// The pools are shut down at exit (and by tests) while windows of registered classes may
// still be created and closed: their records must not go with the pools.
TEST_F(WindowFrameworkTest, TheRegistryOutlivesTheObjectPools) {
    Make("FwPools", RecordingClassInit);
    ASSERT_EQ(InitObjectPools(), 1);
    ShutdownObjectPools();
    ASSERT_EQ(InitObjectPools(), 1);
    DynArray* reuse = CreateArray(sizeof(WindowClassRecord), 16, 0);  // may take the freed memory
    // Looked up only after the new array exists. A record kept in pool memory could by now have
    // been overwritten, and its flag would no longer read 1.
    const WindowClassRecord* record = FindWindowClassRecord("FwPools");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->initialised, 1u);
    HWND second = Make("FwPools", RecordingClassInit);
    EXPECT_EQ(g_classInits, 1);
    // Checks that the handler table has survived as well: the key must still find its slot without
    // a new class init.
    SendMessage(second, WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"keydown 65 x1"}));
    DestroyArray(reuse);
}

TEST_F(WindowFrameworkTest, ATableOrDataThatIsNotALiveBlockCountsAsAbsent) {
    HWND w = Make("FwLive", RecordingClassInit);
    WindowHandlerTable* table = GetClassHandlerTable(w);
    ASSERT_NE(table, nullptr);
    static int notABlock = 0;
    // This is a valid address that was never allocated as window data, so a test for null alone
    // would accept it.
    SetWindowLong(w, WINDOW_LONG_DATA, reinterpret_cast<LONG_PTR>(&notABlock));
    EXPECT_EQ(GetWindowData(w), nullptr);
    EXPECT_EQ(SendMessage(w, WM_KEYDOWN, 'A', 1), 0);  // no data: the default procedure answers
    EXPECT_TRUE(g_log.empty());
    SetWindowLong(w, WINDOW_LONG_DATA, 0);

    // The first call frees the table and clears the class's magic value. The second finds nothing
    // left to free and answers 0.
    EXPECT_EQ(FreeClassHandlerTable(w), 1);
    EXPECT_EQ(GetClassHandlerTable(w), nullptr);
    EXPECT_EQ(GetClassLong(w, CLASS_LONG_MAGIC), 0);
    EXPECT_EQ(FreeClassHandlerTable(w), 0);
}

TEST_F(WindowFrameworkTest, ADeferredCommandIsPostedOnce) {
    HWND w = Make("FwDeferred", RecordingClassInit);
    ArmDeferredCommand(w, 55);
    // Posting also disarms, so the second call has nothing to send and one line is logged. The
    // command goes through the queue, which is why the messages are pumped before the log is read.
    PostDeferredCommand();
    PostDeferredCommand();
    tq::automation::PumpMessages();
    EXPECT_EQ(g_log, (std::vector<std::string>{"command 55 checked 0"}));

    g_log.clear();
    ArmDeferredCommand(w, 56);
    CancelDeferredCommand();
    PostDeferredCommand();
    // Arming without a window counts as not armed, so 57 is never posted.
    ArmDeferredCommand(nullptr, 57);
    PostDeferredCommand();
    tq::automation::PumpMessages();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(WindowFrameworkTest, EscapeCountsOnlyWhenTheSettingAllowsIt) {
    tq::automation::SetKeyDown(VK_ESCAPE, true);
    EXPECT_EQ(IsEscapeKeyDown(), 1);
    tq::automation::SetKeyDown(VK_ESCAPE, false);
    EXPECT_EQ(IsEscapeKeyDown(), 0);

    // Clears what the framework kept from the calls above, so that the next query is answered by
    // the new setting.
    tq::ResetWindowFrameworkState();
    WriteAppIniBool("UseEsc", 0);
    tq::automation::SetKeyDown(VK_ESCAPE, true);
    EXPECT_EQ(IsEscapeKeyDown(), 0);
    // Shift is still seen while Escape is turned off. Ctrl was never pressed and reads 0.
    tq::automation::SetKeyDown(VK_SHIFT, true);
    EXPECT_NE(IsShiftKeyDown(), 0);
    EXPECT_EQ(IsCtrlKeyDown(), 0);
}

TEST_F(WindowFrameworkTest, CenteringKeepsTheWindowOnTheScreen) {
    HWND w = Make("FwCenter", RecordingClassInit, WS_POPUP);
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    MoveWindow(w, 0, 0, 200, 100, FALSE);
    CenterWindow(w);
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, (sw - 200) / 2);
    EXPECT_EQ(r.top, (sh - 100) / 2);
    // Plain centring would put a window 40 wider than the screen at (sw - (sw + 40)) / 2 = -20.
    // The position is held at 0 instead, which keeps the top left corner in view.
    MoveWindow(w, 50, 50, sw + 40, sh + 40, FALSE);
    CenterWindow(w);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(HasScrollBars(w), 0);
}

TEST_F(WindowFrameworkTest, WithoutAnMdiClientTheFrameIsTheMainWindowAndNothingIsAChild) {
    HWND w = Make("FwFrame", RecordingClassInit);
    SetMainWindowAndAccelerators(w, nullptr);
    EXPECT_EQ(GetMdiClient(), nullptr);
    // With no MDI client the main window is given as the frame, although IsMdiFrameWindow denies
    // that it is one. A caller can't take the first answer as proof of the second.
    EXPECT_EQ(GetMdiFrameWindow(), w);
    EXPECT_EQ(IsMdiFrameWindow(w), 0);
    EXPECT_EQ(IsMdiChildWindow(w), 0);
    // A nonzero first argument asks for a child, which can't be made without an MDI client, so the
    // result is null. With 0, as in the test of the second registration, the same function creates
    // a window.
    EXPECT_EQ(CreateDocumentWindow(reinterpret_cast<LPARAM>(w), "FwFrame", "Child"), nullptr);
    EXPECT_EQ(CloseMdiFrame(w), 0);
    // The desk-top frame's client class makes a frame of any window.
    HWND client = CreateMdiClient(w);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(GetMdiClient(), client);
    EXPECT_EQ(IsMdiFrameWindow(w), 1);
}

std::vector<WPARAM> g_sysCommands;

// Notes each command before deciding, so the list shows what the hook was offered and not just
// what it took. Only 0x7770 is answered with 1, meaning taken.
LRESULT TakeSysCommand(HWND, WPARAM command) {
    g_sysCommands.push_back(command);
    return command == 0x7770 ? 1 : 0;
}

TEST_F(WindowFrameworkTest, MenuHelpAndSystemMenuCommandsGoThroughTheirHooks) {
    HWND w = Make("FwHooks", PlainClassInit);
    g_sysCommands.clear();
    // Without a status bar or a system-menu hook nothing is shown and nothing taken.
    HWND previousBar = SetCurrentStatusBar(nullptr);
    EXPECT_EQ(SendMessage(w, WM_MENUSELECT, MAKEWPARAM(301, 0), 1), 0);
    EXPECT_EQ(SendMessage(w, WM_SYSCOMMAND, 0x7770, 0), 0);

    RegisterStatusBarClass(GetAppInstance());
    HWND bar = CreateStatusBarWindow(GetAppInstance(), w, WS_CHILD | WS_VISIBLE);
    ASSERT_NE(bar, nullptr);
    SetCurrentStatusBar(bar);
    tq::FrameworkHooks().systemMenuCommand = TakeSysCommand;
    HMENU menu = CreateMenu();
    const LPARAM m = reinterpret_cast<LPARAM>(menu);
    struct Case {
        WPARAM wParam;
        LPARAM menu;
        const char* text;
    };
    // Only a plain command shows its text; a popup entry, the system menu and a closed menu all
    // blank the bar. The command is selected again before the system menu case, so the blank there
    // must come from clearing the text.
    const Case cases[] = {
        {MAKEWPARAM(20002, 0), m, "T-Quorvane Dictionary"},  // the command's own help text
        {MAKEWPARAM(2, MF_POPUP), m, ""},
        {MAKEWPARAM(20002, 0), m, "T-Quorvane Dictionary"},
        {MAKEWPARAM(20002, MF_SYSMENU), m, ""},
        {MAKEWPARAM(20002, 0), 0, ""},  // the menu closed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessage(w, WM_MENUSELECT, c.wParam, c.menu), 0);
        EXPECT_STREQ(GetStatusBarData(bar)->text, c.text) << LOWORD(c.wParam) << " " << HIWORD(c.wParam);
    }
    SetCurrentStatusBar(previousBar);
    EXPECT_EQ(SendMessage(w, WM_SYSCOMMAND, 0x7770, 0), 1);
    // A single entry shows that the first send, made before the hook was set, never reached it.
    EXPECT_EQ(g_sysCommands, (std::vector<WPARAM>{0x7770}));
    // The hooks are global too. Left in place, this one would also be called for system commands
    // in later tests.
    tq::FrameworkHooks() = tq::WindowFrameworkHooks{};
    DestroyMenu(menu);
}

RECT g_paintRect;
bool g_paintHadContext = false;
int g_erases = 0;

// Copies the rectangle itself, since the event holds only a pointer to it.
LRESULT NotePaint(HWND, HandlerEvent* e) {
    g_paintRect = *e->paint.rect;
    g_paintHadContext = e->paint.context != nullptr;
    return 1;
}
// The erase event uses the same tail as the paint event. The 1 says that the background is done,
// so no second erase is asked for.
LRESULT NoteErase(HWND, HandlerEvent* e) {
    ++g_erases;
    return e->paint.context != nullptr ? 1 : 0;
}
void PaintingClassInit(HWND window) {
    WindowHandlerTable* t = CreateClassHandlerTable(window);
    t->create = CreateData;
    t->paint = NotePaint;
    t->eraseBackground = NoteErase;
}

TEST_F(WindowFrameworkTest, APaintHandsTheSlotItsRectangleAndADrawingContext) {
    HWND w = Make("FwPaint", PaintingClassInit, WS_POPUP | WS_VISIBLE);
    // Uses up the paint that creating the window left pending. The notes are then reset, so only
    // the paint of the part is measured.
    UpdateWindow(w);
    g_paintRect = RECT{};
    g_paintHadContext = false;
    g_erases = 0;
    RECT part{10, 20, 60, 70};
    InvalidateRect(w, &part, TRUE);
    UpdateWindow(w);
    EXPECT_TRUE(g_paintHadContext);
    // The rectangle may be larger than the part that was invalidated, but it must cover all of it.
    EXPECT_LE(g_paintRect.left, 10);
    EXPECT_LE(g_paintRect.top, 20);
    EXPECT_GE(g_paintRect.right, 60);
    EXPECT_GE(g_paintRect.bottom, 70);
    EXPECT_EQ(g_erases, 1);  // erased once, by BeginPaint or by the paint itself
    RECT empty{};
    // Nothing may be left to paint. An area that was never validated would bring WM_PAINT back
    // again and again.
    EXPECT_FALSE(GetUpdateRect(w, &empty, FALSE));
}

}  // namespace
