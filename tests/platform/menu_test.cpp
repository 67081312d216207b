/*
 * Tests menus and accelerator tables, with scripted choices and key presses in place of a user.
 * Menus are loaded from the test resources or built by hand, then checked for their items, their
 * states and which pop-ups die with them. A choice or key only queues messages, so a test pumps
 * the queue before it reads the fixture's log of what the windows received. The accelerator tests
 * do this with a loop of their own, which offers each message to the table before it is translated
 * or dispatched.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/resources/test_ids.h"
#include "tests/platform/user_test_support.h"

namespace tq::test {
namespace {

using MenuTest = UserTest;

// The flags decide whether the item is a position or a command ID. The buffer takes 63 characters
// and the terminator, so a longer label would come back cut.
std::string ItemText(HMENU menu, UINT item, UINT flags) {
    char buf[64];
    GetMenuString(menu, item, buf, sizeof buf, flags);
    return buf;
}

TEST_F(MenuTest, LoadsAMenuFromTheResourceScript) {
    HMENU bar = LoadMenu(nullptr, "TESTMENU");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ItemText(bar, 0, MF_BYPOSITION), "&File");
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(ItemText(file, IDM_TEST_OPEN, MF_BYCOMMAND), "&Open...\tCtrl+O");
    EXPECT_EQ(GetMenuItemID(file, 0), static_cast<UINT>(IDM_TEST_OPEN));
    // A separator has ID 0. A pop-up and a position past the end both give all ones, so this value
    // alone does not tell them apart.
    EXPECT_EQ(GetMenuItemID(file, 2), 0u);           // separator
    EXPECT_EQ(GetMenuItemID(file, 3), 0xFFFFFFFFu);  // pop-up
    EXPECT_EQ(GetMenuItemID(file, 9), 0xFFFFFFFFu);  // nothing there
    EXPECT_EQ(GetMenuState(file, IDM_TEST_SAVE, MF_BYCOMMAND), MF_CHECKED | MF_GRAYED);
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR);
    // For a pop-up the low byte holds the flags and the next byte the number of its items: one
    // item gives 0x100.
    EXPECT_EQ(GetMenuState(file, 3, MF_BYPOSITION),
              (1u << 8) | MF_POPUP | MF_MENUBARBREAK);  // count in the high byte
    // A search by command goes down into nested pop-ups, whereas a position counts only within the
    // given menu.
    EXPECT_EQ(GetMenuState(bar, IDM_TEST_RECENT, MF_BYCOMMAND),
              static_cast<UINT>(MF_DISABLED));  // found in a sub-pop-up
    EXPECT_NE(GetMenuState(bar, IDM_TEST_HELP, MF_BYCOMMAND) & MF_HELP, 0u);
    EXPECT_EQ(GetMenuState(bar, 4242, MF_BYCOMMAND), 0xFFFFFFFFu);
    // A menu can be named by number as well as by text; MAKEINTRESOURCE carries the number in the
    // name argument.
    EXPECT_EQ(GetMenuItemCount(LoadMenu(nullptr, MAKEINTRESOURCE(61001))), 1);
    EXPECT_EQ(LoadMenu(nullptr, "NoSuchMenu"), nullptr);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file));  // pop-ups go with their menu
}

TEST_F(MenuTest, CheckAndEnableAnswerThePreviousState) {
    HMENU bar = LoadMenu(nullptr, "TESTMENU");
    // The previous state covers only the bit that the call changes, while stateAfter is the whole
    // state of the item.
    struct Case {
        DWORD (*op)(HMENU, UINT, UINT);
        UINT item, flags;
        DWORD previous;
        UINT stateAfter;
    };
    // Lambdas without captures convert to the plain function pointer in Case. The cast gives both
    // the same return type, so a missing item reads as 0xFFFFFFFF from either call.
    auto check = [](HMENU m, UINT i, UINT f) { return CheckMenuItem(m, i, f); };
    auto enable = [](HMENU m, UINT i, UINT f) { return static_cast<DWORD>(EnableMenuItem(m, i, f)); };
    const Case cases[] = {
        {check, IDM_TEST_SAVE, MF_BYCOMMAND | MF_UNCHECKED, MF_CHECKED, MF_GRAYED},
        {check, IDM_TEST_SAVE, MF_BYCOMMAND | MF_CHECKED, MF_UNCHECKED, MF_GRAYED | MF_CHECKED},
        {enable, IDM_TEST_SAVE, MF_BYCOMMAND | MF_ENABLED, MF_GRAYED, MF_CHECKED},
        {enable, IDM_TEST_OPEN, MF_BYCOMMAND | MF_GRAYED, MF_ENABLED, MF_GRAYED},
        {check, 4242, MF_BYCOMMAND | MF_CHECKED, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {enable, 4242, MF_BYCOMMAND | MF_GRAYED, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    // The rows run in order on one menu, and each starts from what the last one left. Save begins
    // checked and grayed: unchecking leaves it grayed, checking restores both, and enabling then
    // leaves only the check mark.
    for (const Case& c : cases) {
        EXPECT_EQ(c.op(bar, c.item, c.flags), c.previous) << c.item;
        EXPECT_EQ(GetMenuState(bar, c.item, MF_BYCOMMAND), c.stateAfter) << c.item;
    }
    DestroyMenu(bar);
}

TEST_F(MenuTest, ItemsAreInsertedModifiedAndRemovedByPositionOrCommand) {
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 10, "Ten");
    AppendMenu(popup, MF_STRING, 30, "Thirty");
    // Position 1 lies between "Ten" and "Thirty". With the separator put in front of command 10,
    // the order becomes separator, Ten, Twenty, Thirty.
    InsertMenu(popup, 1, MF_BYPOSITION | MF_STRING, 20, "Twenty");
    InsertMenu(popup, 10, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);  // before "Ten"
    ASSERT_EQ(GetMenuItemCount(popup), 4);
    EXPECT_EQ(GetMenuItemID(popup, 1), 10u);
    EXPECT_EQ(GetMenuItemID(popup, 2), 20u);
    // Modifying replaces the ID along with the text, so the item must be looked up as 21
    // afterwards.
    EXPECT_TRUE(ModifyMenu(popup, 20, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 21, "Twenty-one"));
    EXPECT_EQ(ItemText(popup, 2, MF_BYPOSITION), "Twenty-one");
    EXPECT_EQ(GetMenuState(popup, 21, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));

    HMENU sub = CreatePopupMenu();
    HMENU kept = CreatePopupMenu();
    AppendMenu(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub");
    AppendMenu(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(kept), "Kept");
    // The two pop-ups stand at positions 4 and 5. Once the first is deleted the second moves up to
    // 4, so the next call names the same position.
    EXPECT_TRUE(DeleteMenu(popup, 4, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub));  // deleting destroys the pop-up
    EXPECT_TRUE(RemoveMenu(popup, 4, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(kept));  // removing gives it back
    EXPECT_FALSE(DeleteMenu(popup, 99, MF_BYCOMMAND));
    // The number is no real bitmap; the test only checks that the menu hands the same value back.
    HBITMAP picture = reinterpret_cast<HBITMAP>(static_cast<LONG_PTR>(0x777));
    AppendMenu(popup, MF_BITMAP, 40, reinterpret_cast<LPCSTR>(picture));
    EXPECT_EQ(GetMenuItemBitmap(popup, 40, MF_BYCOMMAND), picture);
    // The removed pop-up no longer belongs to any menu, so destroying popup would not end it.
    DestroyMenu(kept);
    DestroyMenu(popup);
    EXPECT_FALSE(IsMenu(popup));
    // A destroyed menu answers -1, which sets it apart from an empty one.
    EXPECT_EQ(GetMenuItemCount(popup), -1);
}

TEST_F(MenuTest, ChoosingAnItemInitialisesTheMenuThenPostsTheCommand) {
    HWND h = MakeTop();
    HMENU bar = LoadMenu(nullptr, "TESTMENU");
    RECT before{}, after{};
    GetClientRect(h, &before);
    ASSERT_TRUE(SetMenu(h, bar));
    GetClientRect(h, &after);
    // The menu bar takes its height out of the client area.
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(GetMenu(h), bar);

    // Save is grayed in the resource: the window enables it when the pop-up opens.
    rec().handler = [](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
        // The message brings the pop-up about to open in wParam, so the handler can set its items
        // at the last moment.
        if (msg == WM_INITMENUPOPUP) {
            EnableMenuItem(reinterpret_cast<HMENU>(wParam), IDM_TEST_SAVE, MF_BYCOMMAND | MF_ENABLED);
        }
        return false;
    };
    rec().log.clear();
    // Save can be chosen only if its state is read after the pop-up message has been handled; read
    // earlier, it would still be grayed.
    ASSERT_TRUE(automation::ChooseMenuItem(h, IDM_TEST_SAVE));
    automation::PumpMessages();
    // Only filters the log and keeps its order; the second part of each entry is the message. The
    // menu must be announced first, then the pop-up, and the command comes last.
    auto seq = rec().Only({WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND});
    ASSERT_EQ(seq.size(), 3u);
    EXPECT_EQ(seq[0].second, static_cast<UINT>(WM_INITMENU));
    EXPECT_EQ(seq[1].second, static_cast<UINT>(WM_INITMENUPOPUP));
    EXPECT_EQ(seq[2].second, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(rec().Last(WM_COMMAND)->wParam, static_cast<WPARAM>(IDM_TEST_SAVE));

    // A grayed item sends no command; an unknown one is not there to choose.
    rec().handler = [](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
        // The reverse case: Open is enabled in the resource and is grayed as the pop-up opens,
        // which must stop the choice.
        if (msg == WM_INITMENUPOPUP) {
            EnableMenuItem(reinterpret_cast<HMENU>(wParam), IDM_TEST_OPEN, MF_BYCOMMAND | MF_GRAYED);
        }
        return false;
    };
    rec().log.clear();
    EXPECT_FALSE(automation::ChooseMenuItem(h, IDM_TEST_OPEN));
    EXPECT_FALSE(automation::ChooseMenuItem(h, 4242));
    // Pumps before looking, so that a wrongly posted command would have reached the log.
    automation::PumpMessages();
    EXPECT_TRUE(rec().Only({WM_COMMAND}).empty());

    DestroyWindow(h);
    EXPECT_FALSE(IsMenu(bar));  // a window's menu dies with it
}

TEST_F(MenuTest, TheSystemMenuCloseCommandClosesTheWindow) {
    HWND h = MakeTop();
    HMENU sys = GetSystemMenu(h, FALSE);
    ASSERT_NE(sys, nullptr);
    // Asking again with FALSE gives the same menu and not a new copy.
    EXPECT_EQ(GetSystemMenu(h, FALSE), sys);
    EXPECT_NE(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND), 0xFFFFFFFFu);
    // The command is found in the system menu although the window was given no menu of its own.
    // The window is gone once the queue has been pumped.
    ASSERT_TRUE(automation::ChooseMenuItem(h, SC_CLOSE));
    automation::PumpMessages();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(IsMenu(sys));
}

TEST_F(MenuTest, APopupMenuTakesItsScriptedChoice) {
    HWND h = MakeTop();
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 501, "Cut");
    AppendMenu(popup, MF_STRING | MF_GRAYED, 502, "Paste");

    // The answer must be set beforehand, because TrackPopupMenu does not return until the menu is
    // done.
    automation::AnswerNextPopupMenu(501);
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 10, 10, 0, h, nullptr));
    automation::PumpMessages();
    // Without TPM_RETURNCMD the choice arrives as a WM_COMMAND message. With the flag, as below,
    // the ID is the return value.
    ASSERT_NE(rec().Last(WM_COMMAND), nullptr);
    EXPECT_EQ(rec().Last(WM_COMMAND)->wParam, 501u);

    automation::AnswerNextPopupMenu(501);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, h, nullptr), 501);
    automation::AnswerNextPopupMenu(502);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, h, nullptr), 0);  // grayed
    // Answering with a grayed item chooses nothing and is reported as a failure, whereas the two
    // answers with 501 reported none.
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, h, nullptr), 0);  // nobody answered
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[1].find("unanswered popup menu"), std::string::npos);
    DestroyMenu(popup);
}

// Adds a main loop with accelerators to the common fixture, and a way to read the commands that
// came out of it.
class AcceleratorTest : public UserTest {
protected:
    // The main loop: accelerators first, then characters and dispatch.
    void Pump(HWND main, HACCEL table) {
        MSG msg{};
        // PeekMessage returns false on an empty queue, so the pump ends there, where GetMessage
        // would wait.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message that the table has used must go no further, or the key would reach the
            // window as well as its command.
            if (!TranslateAccelerator(main, table, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    // Returns the whole wParam of each command in log order: the ID is in the low word, and a high
    // word of 1 marks an accelerator.
    std::vector<WPARAM> Commands() {
        std::vector<WPARAM> out;
        for (const Logged& l : rec().log) {
            if (l.msg == WM_COMMAND) {
                out.push_back(l.wParam);
            }
        }
        return out;
    }
};

TEST_F(AcceleratorTest, KeysOfTheTableBecomeCommands) {
    HWND h = MakeTop();
    HACCEL table = LoadAccelerators(nullptr, "TestKeys");
    ASSERT_NE(table, nullptr);
    // Names are compared without regard to case, and a second load gives the table already loaded.
    EXPECT_EQ(LoadAccelerators(nullptr, "testkeys"), table);  // loaded once
    // With no buffer the call copies nothing and returns the number of entries.
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 5);
    struct Case {
        int vk;
        UINT modifiers;
        int command;  // 0: none
    };
    const Case cases[] = {
        {VK_F1, 0, IDM_TEST_HELP},
        {VK_F1, MK_SHIFT, 0},  // modifiers must match exactly
        {'S', MK_CONTROL, IDM_TEST_SAVE},
        {'S', 0, 0},
        {VK_DELETE, MK_SHIFT | automation::kAlt, IDM_TEST_RECENT},
        {'C', MK_CONTROL, IDM_TEST_OPEN},  // "^C": the character 3
        {'A', 0, 3000},                    // "a": the character a
        {'A', MK_SHIFT, 0},                // 'A' is another character
    };
    for (const Case& c : cases) {
        // The log would otherwise still hold the commands of the rows before.
        rec().log.clear();
        ASSERT_TRUE(automation::PressKey(c.vk, c.modifiers));
        // Character entries need two turns of the loop: the key press passes the table unused,
        // TranslateMessage queues a WM_CHAR, and that message then matches.
        Pump(h, table);
        auto commands = Commands();
        if (c.command == 0) {
            EXPECT_TRUE(commands.empty()) << c.vk << "/" << c.modifiers;
        } else {
            ASSERT_EQ(commands.size(), 1u) << c.vk << "/" << c.modifiers;
            EXPECT_EQ(LOWORD(commands[0]), c.command);
            EXPECT_EQ(HIWORD(commands[0]), 1);  // from an accelerator
        }
    }
}

TEST_F(AcceleratorTest, AGrayedMenuItemKeepsItsAcceleratorFromFiring) {
    HWND h = MakeTop();
    SetMenu(h, LoadMenu(nullptr, "TESTMENU"));  // Save is grayed there
    HACCEL table = LoadAccelerators(nullptr, "TestKeys");
    rec().log.clear();
    // The table has this key, as the test above shows, so only the grayed item can hold the
    // command back.
    automation::PressKey('S', MK_CONTROL);
    Pump(h, table);
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(rec().Only({WM_INITMENU}).empty());  // the menu was prepared as for a click
    automation::PressKey(VK_F1);
    Pump(h, table);
    // The log was not cleared in between; the one command is that of F1, since Ctrl+S sent none.
    EXPECT_EQ(Commands().size(), 1u);

    // A table built in code works like a loaded one: Ctrl+Q sends command 77.
    ACCEL own[] = {{FVIRTKEY | FCONTROL, 'Q', 77}};
    HACCEL created = CreateAcceleratorTable(own, 1);
    rec().log.clear();
    automation::PressKey('Q', MK_CONTROL);
    Pump(h, created);
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(LOWORD(Commands()[0]), 77);
    EXPECT_TRUE(DestroyAcceleratorTable(created));
    // The handle is dead after the first call, so the second is refused.
    EXPECT_FALSE(DestroyAcceleratorTable(created));
}

}  // namespace
}  // namespace tq::test
