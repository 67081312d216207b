// Menu bars and pop-up menus driven by a person through the X server: clicks, Alt, F10,
// arrows, mnemonics and Esc, with the notifications a program written for Windows expects.
// The menu loop reads input itself, so steps that must happen while a menu is open run from
// a timer the loop dispatches.

#include <functional>
#include <string>
#include <vector>

#include "platform/user/menu_paint.h"
#include "platform/user/menu_tracking.h"
#include "platform/windows.h"
// Last: it brings Xlib's macros.
#include <X11/keysym.h>

#include "tests/display/display_fixture.h"

namespace tq::test {
namespace {

// Opens real menus with synthetic X input and checks what the window got, what is left open and
// what was painted. A test builds its window with MakeOwner, whose procedure MenuOwnerProc appends
// the messages of interest to the one shared Log. Mouse and keyboard input then starts a menu
// loop, and the steps of a Script, set running beforehand, act while that loop has control.
// Afterwards the test reads the log through Messages and IndexOf, so the log has to be cleared
// before the input under test. Expected positions come from the same layout functions the menus
// are placed by.
constexpr UINT kOpen = 101, kSave = 102, kExit = 103, kOne = 111, kTwo = 112;
constexpr UINT kCopy = 201, kPaste = 202, kClear = 203, kHelp = 301, kPopupFirst = 401, kPopupSecond = 402;

struct Seen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// The window procedure and the tests share this one list. It outlives each test, so SetUp,
// MakeOwner and the loops over cases clear it.
std::vector<Seen>& Log() {
    static std::vector<Seen> log;
    return log;
}

// Records first, then passes the message on. DefWindowProc has to see it, because the default
// handling of WM_SYSCOMMAND is what starts the menu loop.
LRESULT CALLBACK MenuOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITMENU:
        case WM_INITMENUPOPUP:
        case WM_MENUSELECT:
        case WM_COMMAND:
        case WM_ENTERMENULOOP:
        case WM_EXITMENULOOP:
        case WM_CHAR:
            Log().push_back(Seen{msg, wParam, lParam});
            break;
        case WM_SYSCOMMAND:
            Log().push_back(Seen{msg, wParam, lParam});
            // The low four bits of a WM_SYSCOMMAND wParam belong to the system and must be masked
            // off before comparing: 0xF063 & 0xFFF0 gives 0xF060, SC_CLOSE. Passing SC_CLOSE on
            // would destroy the window.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                return 0;  // recorded; the window stays for the test
            }
            break;
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class DisplayMenuTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked about here before going on.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Log().clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = MenuOwnerProc;
        // A class background may be a system colour index plus one in place of a brush handle.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "TqDisplayMenuOwner";
        RegisterClass(&wc);
    }

    // Submenus are built before the menus that hold them, since appending needs their handles. The
    // order of the items is part of the tests: File is Open 0, Save 1, separator 2, Recent 3, Exit
    // 4, and tests use these positions as layout indexes. Inserting an item shifts them.
    HMENU MakeBar() {
        recent_ = CreatePopupMenu();
        AppendMenu(recent_, MF_STRING, kOne, "&One");
        AppendMenu(recent_, MF_STRING, kTwo, "&Two");
        file_ = CreatePopupMenu();
        // The tab divides the item's label from its shortcut text.
        AppendMenu(file_, MF_STRING, kOpen, "&Open\tCtrl+O");
        AppendMenu(file_, MF_STRING | MF_GRAYED, kSave, "&Save");
        AppendMenu(file_, MF_SEPARATOR, 0, nullptr);
        // With MF_POPUP the id argument carries the submenu's handle, so Recent has no command id
        // of its own.
        AppendMenu(file_, MF_POPUP, reinterpret_cast<UINT_PTR>(recent_), "&Recent");
        AppendMenu(file_, MF_STRING, kExit, "E&xit");
        edit_ = CreatePopupMenu();
        AppendMenu(edit_, MF_STRING | MF_CHECKED, kCopy, "&Copy");
        AppendMenu(edit_, MF_STRING, kPaste, "&Paste");
        AppendMenu(edit_, MF_STRING, kClear, "&Clear");  // shares its letter with Copy
        HMENU bar = CreateMenu();
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file_), "&File");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit_), "&Edit");
        // A plain command on the bar, with no drop-down, for the Alt+H case.
        AppendMenu(bar, MF_STRING, kHelp, "&Help");
        return bar;
    }

    HWND MakeOwner() {
        HWND w = Keep(CreateWindowEx(0, "TqDisplayMenuOwner", "Menus", WS_OVERLAPPEDWINDOW, 80, 80, 420, 320,
                                     nullptr, MakeBar(), nullptr, nullptr));
        ShowAndWait(w);
        GiveFocus(w);
        // Keys go to the active window, so no test may start typing before this holds. It is
        // EXPECT and not ASSERT because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(PumpUntil("the menu's owner to be active", [&] { return GetActiveWindow() == w; }));
        // Drops what showing and activating the window logged. The click test counts on Log()[0]
        // being the first message its own click caused.
        Log().clear();
        return w;
    }

    // The centre of a menu bar item on the screen.
    static POINT BarItem(HWND w, int i) {
        // Layout rectangles are measured from the window's top left corner, frame included, hence
        // the window rectangle and not the client origin. With the window at 80 and an item from 4
        // to 44, x is 80 + 24 = 104.
        const RECT r = user::LayoutMenuBar(w)[static_cast<size_t>(i)];
        RECT wr{};
        GetWindowRect(w, &wr);
        return POINT{wr.left + (r.left + r.right) / 2, wr.top + (r.top + r.bottom) / 2};
    }

    // The deepest open pop-up menu, or null.
    static HWND OpenPopup() {
        // Stays null when no menu window is visible, which the tests also use to check that
        // everything has closed.
        HWND found = nullptr;
        // "#32768" is the window class of pop-up menus. Passing the window just found makes the
        // next search go on after it.
        for (HWND w = FindWindowEx(nullptr, nullptr, "#32768", nullptr); w != nullptr;
             w = FindWindowEx(nullptr, w, "#32768", nullptr)) {
            if (IsWindowVisible(w)) {
                found = w;  // the last one is the deepest
            }
        }
        return found;
    }

    // The rectangle is computed from the menu handle and the origin is read from the window, so
    // popup must be the window showing this very menu. Separators count in i.
    static POINT PopupItem(HWND popup, HMENU menu, int i) {
        const RECT r = user::LayoutPopup(menu).items[static_cast<size_t>(i)];
        RECT wr{};
        GetWindowRect(popup, &wr);
        return POINT{wr.left + (r.left + r.right) / 2, wr.top + (r.top + r.bottom) / 2};
    }

    void MoveTo(POINT pt) {
        XTestFakeMotionEvent(peer_, DefaultScreen(peer_), pt.x, pt.y, CurrentTime);
        // Waits until the X server has handled the motion, so that a click sent next lands at the
        // new place. The program itself may not have read the event yet.
        XSync(peer_, False);
    }

    // Returns copies in order of arrival, which stay valid while the log grows or is cleared.
    std::vector<Seen> Messages(UINT msg) const {
        std::vector<Seen> out;
        for (const Seen& s : Log()) {
            if (s.msg == msg) {
                out.push_back(s);
            }
        }
        return out;
    }

    bool Commanded() const { return !Messages(WM_COMMAND).empty(); }

    // Where the last WM_MENUSELECT for a command (not a pop-up) came, and the WM_COMMAND.
    static int IndexOf(UINT msg, UINT id) {
        // Searches from the oldest entry, so the result is the first match, or -1 when there is
        // none.
        for (size_t i = 0; i < Log().size(); ++i) {
            const Seen& s = Log()[i];
            // For an item that opens a pop-up, the low word of WM_MENUSELECT is a position and not
            // a command id. Such entries are skipped so that a position is not taken for an id.
            if (s.msg == msg && LOWORD(s.wParam) == id &&
                (msg != WM_MENUSELECT || (HIWORD(s.wParam) & MF_POPUP) == 0)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Set anew by MakeBar. Tests use them to find items on the screen and to compare with the
    // handles in logged messages.
    HMENU file_ = nullptr, edit_ = nullptr, recent_ = nullptr;
};

TEST_F(DisplayMenuTest, AClickOpensTheDropDownAndAClickOnAnItemSelectsThenCommands) {
    HWND w = MakeOwner();
    Script script;
    script.steps = {
        {"File's menu to open", [&] { return OpenPopup() != nullptr; }},
        [&] {
            MoveTo(PopupItem(OpenPopup(), file_, 0));
            return true;
        },
        [&] {
            Click();
            return true;
        },
    };
    // Has to run before the click: once the menu is open, its own loop holds control inside
    // PumpUntil, and the steps can only act from there.
    script.Run();
    MoveTo(BarItem(w, 0));
    Click();
    ASSERT_TRUE(PumpUntil("Open to be chosen", [&] { return Commanded(); }));
    EXPECT_TRUE(script.Done());
    ASSERT_GE(Log().size(), 2u);
    EXPECT_EQ(Log()[0].msg, static_cast<UINT>(WM_SYSCOMMAND));
    // The low bits carry the hit-test code of the click, so 0xF095 has to be read as SC_MOUSEMENU,
    // 0xF090.
    EXPECT_EQ(Log()[0].wParam & 0xFFF0, static_cast<WPARAM>(SC_MOUSEMENU));
    EXPECT_EQ(Log()[1].msg, static_cast<UINT>(WM_ENTERMENULOOP));
    ASSERT_FALSE(Messages(WM_INITMENU).empty());
    EXPECT_EQ(reinterpret_cast<HMENU>(Messages(WM_INITMENU)[0].wParam), GetMenu(w));
    ASSERT_FALSE(Messages(WM_INITMENUPOPUP).empty());
    EXPECT_EQ(reinterpret_cast<HMENU>(Messages(WM_INITMENUPOPUP)[0].wParam), file_);
    const int select = IndexOf(WM_MENUSELECT, kOpen), command = IndexOf(WM_COMMAND, kOpen);
    ASSERT_GE(select, 0) << "Open was selected before it was chosen";
    EXPECT_LT(select, command);
    // The high word holds the item's flags, and MF_MOUSESELECT tells that the pointer made the
    // selection and not a key.
    EXPECT_NE(HIWORD(Log()[static_cast<size_t>(select)].wParam) & MF_MOUSESELECT, 0u);
    const auto exits = Messages(WM_EXITMENULOOP);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(OpenPopup(), nullptr) << "the menus are closed";
    // A capture left behind would keep sending the mouse to a window after the menu is gone.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DisplayMenuTest, KeyboardDrivesTheMenuBar) {
    struct Case {
        const char* name;
        // Each key is paired with the modifiers held down while it is tapped.
        std::vector<std::pair<KeySym, std::vector<KeySym>>> keys;
        UINT command;  // 0: the menus close without one
    };
    // The first case runs: F10 selects File, Down opens it on Open (0), Down reaches Save (1),
    // Down passes the separator (2) to Recent (3), Right opens Recent on One, Down reaches Two,
    // Enter sends 112. The shared letter searches from the item after the selected one: Edit opens
    // on Copy (0), so C goes to Clear (2), and a second C wraps to Copy.
    const Case cases[] = {
        {"F10, Down opens File, Down skips to the grey Save, Down over the separator, Right opens "
         "Recent, Down, Enter",
         {{XK_F10, {}},
          {XK_Down, {}},
          {XK_Down, {}},
          {XK_Down, {}},
          {XK_Right, {}},
          {XK_Down, {}},
          {XK_Return, {}}},
         kTwo},
        {"Alt alone, Right to Edit, Enter opens it, mnemonic P",
         {{XK_Alt_L, {}}, {XK_Right, {}}, {XK_Return, {}}, {XK_p, {}}},
         kPaste},
        {"Alt+E opens Edit, Left moves to File's menu, Up wraps to Exit, Enter",
         {{XK_e, {XK_Alt_L}}, {XK_Left, {}}, {XK_Up, {}}, {XK_Return, {}}},
         kExit},
        {"Alt+F, mnemonic S of a grey item does nothing, Esc closes File, Esc leaves the bar",
         {{XK_f, {XK_Alt_L}}, {XK_s, {}}, {XK_Escape, {}}, {XK_Escape, {}}},
         0},
        {"Alt+H on a command of the bar chooses it", {{XK_h, {XK_Alt_L}}}, kHelp},
        {"Alt+E, a letter two items share moves to the next of them without choosing, Enter chooses",
         {{XK_e, {XK_Alt_L}}, {XK_c, {}}, {XK_Return, {}}},
         kClear},
        {"Alt+E, the shared letter twice comes round to Copy, Enter chooses",
         {{XK_e, {XK_Alt_L}}, {XK_c, {}}, {XK_c, {}}, {XK_Return, {}}},
         kCopy},
        {"Alt+E, a letter of no item leaves the menu open, P chooses Paste",
         {{XK_e, {XK_Alt_L}}, {XK_z, {}}, {XK_p, {}}},
         kPaste},
    };
    // One window serves all the cases, so a case that left the menu loop or the focus in a wrong
    // state would upset the next one.
    HWND w = MakeOwner();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().clear();
        for (const auto& [key, mods] : c.keys) {
            Tap(key, mods);
        }
        ASSERT_TRUE(PumpUntil("the menus to close", [&] { return !Messages(WM_EXITMENULOOP).empty(); }));
        // The end of the loop is not yet the end of its messages: a WM_COMMAND, or a WM_CHAR from
        // the closing key, could still follow, and both are counted below.
        Settle();
        const auto commands = Messages(WM_COMMAND);
        if (c.command == 0) {
            EXPECT_TRUE(commands.empty());
        } else {
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(LOWORD(commands[0].wParam), c.command);
            EXPECT_LT(IndexOf(WM_MENUSELECT, c.command), IndexOf(WM_COMMAND, c.command));
        }
        EXPECT_TRUE(Messages(WM_CHAR).empty()) << "the key that closed the menus typed nothing";
        EXPECT_EQ(OpenPopup(), nullptr);
        EXPECT_EQ(GetActiveWindow(), w);
    }
}

// The owner is asked for at 80,80 with a size of 420 by 320, so it ends at about 500,400 and the
// point 700,600 lies beyond it and its menus.
TEST_F(DisplayMenuTest, AClickOutsideEveryMenuClosesThemWithoutACommand) {
    HWND w = MakeOwner();
    Script script;
    script.steps = {
        {"Edit's menu to open", [&] { return OpenPopup() != nullptr; }},
        [&] {
            // Somewhere on the screen outside the program's windows.
            MoveTo(POINT{700, 600});
            Click();
            return true;
        },
    };
    script.Run();
    MoveTo(BarItem(w, 1));
    Click();
    ASSERT_TRUE(PumpUntil("the click outside to close the menus",
                          [&] { return !Messages(WM_EXITMENULOOP).empty(); }));
    EXPECT_TRUE(Messages(WM_COMMAND).empty());
    EXPECT_EQ(OpenPopup(), nullptr);
}

TEST_F(DisplayMenuTest, TrackPopupMenuFollowsThePointerAndReturnsTheCommand) {
    HWND w = MakeOwner();
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, kPopupFirst, "&First");
    AppendMenu(popup, MF_STRING, kPopupSecond, "&Second");
    Script script;
    script.steps = {
        {"the pop-up menu to open", [&] { return OpenPopup() != nullptr; }},
        [&] {
            MoveTo(PopupItem(OpenPopup(), popup, 1));
            Click();
            return true;
        },
    };
    script.Run();
    // TrackPopupMenu takes screen coordinates, so the client point has to be converted.
    POINT at{60, 60};
    ClientToScreen(w, &at);
    // Does not return until the menu closes, so the script must already be running. TPM_RETURNCMD
    // hands back the chosen id, here 402, as the result; BOOL is an int and can hold it.
    const BOOL chosen = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_LEFTALIGN, at.x, at.y, 0, w, nullptr);
    EXPECT_EQ(chosen, static_cast<BOOL>(kPopupSecond));
    EXPECT_GE(IndexOf(WM_MENUSELECT, kPopupSecond), 0);
    EXPECT_EQ(OpenPopup(), nullptr);
    // This menu is attached to no window, so the test destroys it, and only after the script has
    // finished using it for layout.
    DestroyMenu(popup);
}

TEST_F(DisplayMenuTest, TheOpenMenuIsDrawnWithItsSelectionSeparatorAndGreyItem) {
    HWND w = MakeOwner();
    Pixels bar, menu;
    RECT popupRect{};
    Script script;
    script.steps = {
        {"File's menu to show", [&] { return OpenPopup() != nullptr && Viewable(OpenPopup()); }},
        [&] {
            XSync(peer_, False);
            // The pictures can only be taken while the menu is open, so they are kept and checked
            // after the loop ends.
            bar = Screenshot(w);
            menu = Screenshot(OpenPopup());
            GetWindowRect(OpenPopup(), &popupRect);
            // The first Escape closes File's menu and the second leaves the bar, which ends the
            // loop.
            Tap(XK_Escape);
            Tap(XK_Escape);
            return true;
        },
    };
    script.Run();
    Tap(XK_F10);
    Tap(XK_Down);
    ASSERT_TRUE(PumpUntil("Escape to close the menus", [&] { return !Messages(WM_EXITMENULOOP).empty(); }));
    // An empty picture would mean the screenshot step never ran, and the pixel checks below would
    // have nothing to read.
    ASSERT_GT(menu.width, 0);
    const user::PopupLayout layout = user::LayoutPopup(file_);
    ASSERT_EQ(menu.width, layout.size.cx);
    const std::uint32_t highlight = GetSysColor(COLOR_HIGHLIGHT), face = GetSysColor(COLOR_MENU);
    // A COLORREF keeps red in its lowest byte, while the picture's pixels have it highest. Pure
    // blue of 128 is 0x800000 as a COLORREF and becomes 0x000080.
    auto rgb = [](COLORREF c) {
        return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    };
    // The selected first item is filled with the highlight at its right end.
    const RECT open = layout.items[0], save = layout.items[1], separator = layout.items[2];
    // Down opened the menu with Open selected. Layout coordinates serve directly as picture
    // coordinates because the picture begins at the menu's own corner.
    EXPECT_EQ(menu.At(open.right - 3, (open.top + open.bottom) / 2), rgb(highlight));
    EXPECT_EQ(menu.At(save.right - 3, (save.top + save.bottom) / 2), rgb(face));
    // The separator is an etched line: shadow over light.
    const int mid = (separator.top + separator.bottom) / 2 - 1;
    // With a separator from 40 to 48, mid is 43: row 43 must be the shadow and row 44 the light.
    EXPECT_EQ(menu.At(20, mid), rgb(GetSysColor(COLOR_3DSHADOW)));
    EXPECT_EQ(menu.At(20, mid + 1), rgb(GetSysColor(COLOR_3DHILIGHT)));
    // The grey item's text has no menu-text (black) pixel; Open's has white on blue.
    bool black = false, white = false;
    for (int y = save.top; y < save.bottom; ++y) {
        for (int x = save.left; x < save.right; ++x) {
            black = black || menu.At(x, y) == rgb(GetSysColor(COLOR_MENUTEXT));
        }
    }
    for (int y = open.top; y < open.bottom; ++y) {
        for (int x = open.left; x < open.right; ++x) {
            white = white || menu.At(x, y) == rgb(GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
    }
    EXPECT_FALSE(black) << "Save is grey";
    EXPECT_TRUE(white) << "Open's text is drawn in the selection's colour";
    // The bar shows File selected; the popup hangs below it.
    const POINT file = BarItem(w, 0);
    RECT wr{};
    GetWindowRect(w, &wr);
    const RECT in = presenter::FrameInsets(w);
    // BarItem gives a screen point. Taking off the window's corner and the frame insets turns it
    // into a pixel of the picture, which starts inside the frame. The further 10 and 5 move the
    // sample off the item's centre, where the text is.
    EXPECT_EQ(bar.At(file.x - wr.left - in.left - 10, file.y - wr.top - in.top - 5), rgb(highlight));
    EXPECT_EQ(popupRect.top, user::LayoutMenuBar(w)[0].bottom + wr.top);
}

TEST_F(DisplayMenuTest, ADroppedMenuIsPaintedBeforeAnyFurtherInput) {
    struct Case {
        const char* how;
        bool byClick;  // else Alt+F
    };
    const Case cases[] = {{"a click on File", true}, {"Alt+F", false}};
    HWND w = MakeOwner();
    const user::PopupLayout layout = user::LayoutPopup(file_);
    // The last item and not the selected one, so its ink shows that painting got to the bottom of
    // the menu.
    const RECT exitItem = layout.items[4];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Log().clear();
        bool painted = false;
        int looks = 0;
        Script script;
        script.steps = {
            {"the dropped menu to show", [&] { return OpenPopup() != nullptr && Viewable(OpenPopup()); }},
            [&] {
                // Nothing moves and no key is pressed while the menu is looked at.
                XSync(peer_, False);
                const Pixels menu = Screenshot(OpenPopup());
                for (int y = exitItem.top; y < exitItem.bottom && y < menu.height && !painted; ++y) {
                    for (int x = exitItem.left; x < exitItem.right && x < menu.width; ++x) {
                        painted = painted || menu.DarkAt(x, y);
                    }
                }
                // Returning false has the step run again. The count only rises after a look that
                // found nothing, and the 20th such look goes on to the Escapes, so an unpainted
                // menu fails the check below and does not hold the loop open.
                if (!painted && ++looks < 20) {
                    return false;
                }
                Tap(XK_Escape);
                Tap(XK_Escape);
                return true;
            },
        };
        script.Run();
        if (c.byClick) {
            MoveTo(BarItem(w, 0));
            Click();
        } else {
            Tap(XK_f, {XK_Alt_L});
        }
        ASSERT_TRUE(
            PumpUntil("Escape to close the menus", [&] { return !Messages(WM_EXITMENULOOP).empty(); }));
        script.Stop();
        EXPECT_TRUE(painted) << "the items of the dropped menu are on the screen";
        // Lets the closing finish before the next case clears the log, or late messages would be
        // counted there.
        Settle();
    }
}

TEST_F(DisplayMenuTest, ShortcutTextsEndAtOneRightEdge) {
    HWND w = MakeOwner();
    HMENU popup = CreatePopupMenu();
    // A resource script's "\a" reaches the menu as a backspace.
    AppendMenu(popup, MF_STRING, kPopupFirst, "Connec&t ...\b^T");
    AppendMenu(popup, MF_STRING, kPopupSecond, "&Exit\bAlt+F4");
    Pixels menu;
    Script script;
    script.steps = {
        {"the pop-up menu to show", [&] { return OpenPopup() != nullptr && Viewable(OpenPopup()); }},
        [&] {
            Settle();
            menu = Screenshot(OpenPopup());
            Tap(XK_Escape);
            return true;
        },
    };
    script.Run();
    MoveTo(POINT{700, 600});  // no item is under the pointer
    POINT at{40, 40};
    ClientToScreen(w, &at);
    TrackPopupMenu(popup, TPM_RETURNCMD | TPM_LEFTALIGN, at.x, at.y, 0, w, nullptr);
    // The layout is read from the menu handle, so it must be taken before DestroyMenu.
    const user::PopupLayout layout = user::LayoutPopup(popup);
    DestroyMenu(popup);
    ASSERT_EQ(menu.width, layout.size.cx);
    // The rightmost ink of an item's text.
    auto rightmostInk = [&](const RECT& r, int from, int to) {
        // Stays -1 when the columns from "from" up to but not including "to" hold no ink, which
        // the last check relies on.
        int right = -1;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = from; x < to; ++x) {
                right = menu.DarkAt(x, y) ? std::max(right, x) : right;
            }
        }
        return right;
    };
    const RECT first = layout.items[0], second = layout.items[1];
    const int firstRight = rightmostInk(first, first.left, first.right);
    const int secondRight = rightmostInk(second, second.left, second.right);
    ASSERT_GT(firstRight, 0);
    // One pixel is allowed because different last letters, T and 4, need not fill their cells
    // equally.
    EXPECT_NEAR(firstRight, secondRight, 1) << "\"^T\" and \"Alt+F4\" end at the same column";
    EXPECT_GT(firstRight, layout.shortcutLeft) << "the shortcut is in its own column";
    // Between the item's text and its shortcut there is only the menu's face.
    EXPECT_EQ(rightmostInk(first, layout.shortcutLeft - 8, layout.shortcutLeft), -1);
}

}  // namespace
}  // namespace tq::test
