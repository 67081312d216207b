// The program's dialogs under a real window manager (openbox), by keys: a dialog or box tells the
// manager it is one and whom it belongs to, and offers no minimise or maximise its caption bar
// lacks; one the manager offers all the same is taken back, and takes no other window along. A
// line the log gets while a modal dialog waits on the person shows under that dialog and above
// the windows it covers, the dialog's owner among them.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "platform/gdi/pdf_printer.h"
#include "platform/user/dialog.h"
#include "platform/user/message_box.h"
#include "repository/projects.h"
#include "resources/messages_window_ids.h"
#include "resources/shell_ids.h"
#include "resources/text_editing_ids.h"
#include "tests/printing/pdf_printer_setup.h"
// Last: they bring Xlib's macros.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include "tests/display/program_on_display.h"
#include "tests/display/window_manager_process.h"

namespace tq::test {
namespace {

using Clock = std::chrono::steady_clock;

// The Motif functions a window allows.
constexpr long kMotifResize = 1L << 1, kMotifMove = 1L << 2, kMotifMinimise = 1L << 3,
               kMotifMaximise = 1L << 4, kMotifClose = 1L << 5;

// The dialog of that template when it is the window the person works in, else null.
HWND ActiveDialog(int templateId) {
    HWND active = GetActiveWindow();
    return active != nullptr && IsWindowVisible(active) && DialogTemplateId(active) == templateId ? active
                                                                                                  : nullptr;
}

HWND ActiveBox() {
    HWND active = GetActiveWindow();
    char name[64] = "";
    GetClassName(active, name, sizeof name);
    return active != nullptr && IsWindowVisible(active) && lstrcmpi(name, kMessageBoxClass) == 0 ? active
                                                                                                 : nullptr;
}

std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

HWND FindWindowOfTemplate(int templateId) {
    for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        if (IsWindowVisible(w) && DialogTemplateId(w) == templateId) {
            return w;
        }
    }
    return nullptr;
}

std::string LogText() {
    HWND edit = GetDlgItem(GetMessagesDialog(), IDC_MESSAGES_EDIT);
    std::string text(static_cast<size_t>(GetWindowTextLength(edit)), '\0');
    text.resize(static_cast<size_t>(GetWindowText(edit, text.data(), static_cast<int>(text.size() + 1))));
    return text;
}

class DialogWindowsTest : public UnderWindowManager<ProgramOnDisplay> {
protected:
    void SetUp() override {
        UnderWindowManager<ProgramOnDisplay>::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ProjectRecord p{};
        CopyStringN(p.name, "Library", 30);
        CopyStringN(p.code, "LIB", 30);
        ASSERT_EQ(InsertProject(window_, &p), 1);
        ASSERT_TRUE(CommitTransaction(window_));
    }
    void TearDown() override {
        automation::SetStrict(true);
        UnderWindowManager<ProgramOnDisplay>::TearDown();
    }

    // A step of the person's: it acts once `ready` gives a window; one that waits in vain gives
    // up after a while (noted as a failure with what it waited for), so that the command ends.
    static std::function<bool()> When(const std::string& what, std::function<HWND()> ready,
                                      std::function<void(HWND)> act) {
        auto since = std::make_shared<Clock::time_point>();
        return [what, ready = std::move(ready), act = std::move(act), since] {
            if (*since == Clock::time_point{}) {
                *since = Clock::now();
            }
            if (HWND w = ready()) {
                act(w);
                return true;
            }
            if (Clock::now() - *since > std::chrono::seconds(10)) {
                ADD_FAILURE() << "never came: " << what;
                return true;
            }
            return false;
        };
    }

    // Runs `command` while the steps play the person, then closes what a step that waited in
    // vain left open.
    void Play(const std::function<void()>& command, Script& script) {
        script.steps.push_back([] {
            if (HWND box = ActiveBox()) {
                ADD_FAILURE() << "left open: a box";
                PostMessage(box, WM_COMMAND, IDNO, 0);
                return false;
            }
            // The modal dialogs, not the log.
            for (int id : {IDD_EDIT_DESCRIPTION, IDD_PROJECTS_LIST}) {
                if (HWND dialog = FindWindowOfTemplate(id)) {
                    ADD_FAILURE() << "left open: dialog " << id;
                    EndDialog(dialog, IDCANCEL);
                    return false;
                }
            }
            return true;
        });
        automation::SetStrict(false);  // the person answers
        script.Run();
        command();
        script.Stop();
        automation::SetStrict(true);
        // The last step only closes what a step that waited in vain left open.
        EXPECT_GE(script.next + 1, script.steps.size()) << "the steps stopped at " << script.next;
    }

    // The X window the manager put around a window of ours (its child of the root).
    ::Window FrameOf(::Window client) {
        for (::Window w = client;;) {
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(peer_, w, &root, &parent, &children, &count) == 0) {
                return 0;
            }
            if (children != nullptr) {
                XFree(children);
            }
            if (parent == root) {
                return w;
            }
            w = parent;
        }
    }
    // The windows named, from the bottom of the manager's stacking to its top.
    std::string Stacking(const std::vector<std::pair<const char*, HWND>>& named) {
        std::string order;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(peer_, DefaultRootWindow(peer_), &root, &parent, &children, &count) == 0) {
            return order;
        }
        for (unsigned i = 0; i < count; ++i) {
            for (const auto& [name, hwnd] : named) {
                if (hwnd != nullptr && Viewable(hwnd) && FrameOf(XWindow(hwnd)) == children[i]) {
                    order += std::string(order.empty() ? "" : " < ") + name;
                }
            }
        }
        XFree(children);
        return order;
    }

    // The log's last line where the server shows it (root coordinates), or an empty rectangle.
    RECT LastLogLine() {
        HWND log = GetMessagesDialog();
        HWND edit = GetDlgItem(log, IDC_MESSAGES_EDIT);
        if (log == nullptr || edit == nullptr || !Viewable(log)) {
            return RECT{};
        }
        const LRESULT lines = SendMessage(edit, EM_GETLINECOUNT, 0, 0);
        const LRESULT start = SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(lines - 1), 0);
        const LRESULT at = SendMessage(edit, EM_POSFROMCHAR, static_cast<WPARAM>(start), 0);
        TEXTMETRIC tm{};
        HDC dc = GetDC(edit);
        HGDIOBJ font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(edit, WM_GETFONT, 0, 0)));
        GetTextMetrics(dc, &tm);
        SelectObject(dc, font);
        ReleaseDC(edit, dc);
        RECT client{};
        GetClientRect(edit, &client);
        RECT line{client.left, static_cast<short>(HIWORD(at)), client.right,
                  static_cast<short>(HIWORD(at)) + tm.tmHeight};
        MapWindowPoints(edit, nullptr, reinterpret_cast<POINT*>(&line), 2);
        // From the program's screen to the server's: the X window shows the client area.
        RECT window{};
        GetWindowRect(log, &window);
        const RECT in = presenter::FrameInsets(log);
        ::Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(peer_, XWindow(log), DefaultRootWindow(peer_), 0, 0, &x, &y, &child);
        OffsetRect(&line, x - (window.left + in.left), y - (window.top + in.top));
        return line;
    }
    // What covers the log's last line: the windows the manager stacks above the log's frame
    // that overlap it; empty when the line is seen.
    std::string CoveringTheLastLogLine() {
        const RECT line = LastLogLine();
        if (IsRectEmpty(&line)) {
            return "no log shown";
        }
        const ::Window frame = FrameOf(XWindow(GetMessagesDialog()));
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(peer_, DefaultRootWindow(peer_), &root, &parent, &children, &count) == 0) {
            return "no stacking";
        }
        std::string covering;
        bool above = false;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (children[i] == frame) {
                above = true;
            } else if (above && XGetWindowAttributes(peer_, children[i], &a) != 0 &&
                       a.map_state == IsViewable && a.c_class == InputOutput) {
                const RECT r{a.x, a.y, a.x + a.width + 2 * a.border_width,
                             a.y + a.height + 2 * a.border_width};
                RECT common{};
                if (IntersectRect(&common, &r, &line)) {
                    char name[32];
                    std::snprintf(name, sizeof name, "0x%lx ", children[i]);
                    covering += name + Text(r) + " ";
                }
            }
        }
        XFree(children);
        return covering.empty() ? std::string() : covering + "over the line at " + Text(line);
    }

    std::vector<unsigned long> Property(HWND top, const char* name, Atom type) {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(peer_, XWindow(top), XInternAtom(peer_, name, False), 0, 64, False, type,
                               &actual, &format, &count, &after, &data) == Success &&
            data != nullptr) {
            if (format == 32) {
                const auto* longs = reinterpret_cast<const unsigned long*>(data);
                values.assign(longs, longs + count);
            }
            XFree(data);
        }
        return values;
    }
    bool HasAtom(const std::vector<unsigned long>& atoms, const char* name) {
        const Atom wanted = XInternAtom(peer_, name, False);
        return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
    }
    long ManagerState(HWND top) {
        const auto state = Property(top, "WM_STATE", XInternAtom(peer_, "WM_STATE", False));
        return state.empty() ? -1 : static_cast<long>(state[0]);
    }
    ::Window TransientFor(HWND top) {
        ::Window owner = 0;
        return XGetTransientForHint(peer_, XWindow(top), &owner) != 0 ? owner : 0;
    }

    // What the manager is told of a window and what it offers for it.
    struct Told {
        bool dialog = false;
        ::Window owner = 0;
        long functions = -1;  // the Motif functions; -1 without the hints
        bool managerMaximises = false;
    };
    Told TellOf(HWND top) {
        Told t;
        t.dialog = HasAtom(Property(top, "_NET_WM_WINDOW_TYPE", XA_ATOM), "_NET_WM_WINDOW_TYPE_DIALOG");
        t.owner = TransientFor(top);
        const auto motif = Property(top, "_MOTIF_WM_HINTS", XInternAtom(peer_, "_MOTIF_WM_HINTS", False));
        if (motif.size() >= 2 && (motif[0] & 1) != 0) {
            t.functions = static_cast<long>(motif[1]);
        }
        t.managerMaximises =
            HasAtom(Property(top, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM), "_NET_WM_ACTION_MAXIMIZE_VERT");
        return t;
    }

    // Whether the X window lies where the program has the window, as after the manager's last
    // move has reached the program: a click aimed by the program's coordinates lands there.
    bool InPlace(HWND top) {
        RECT r{};
        GetWindowRect(top, &r);
        const RECT in = presenter::FrameInsets(top);
        ::Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(peer_, XWindow(top), DefaultRootWindow(peer_), 0, 0, &x, &y, &child);
        return x == r.left + in.left && y == r.top + in.top;
    }

    // Whether the person's keys reach the window: it is the program's active window and has
    // the X focus.
    bool HasKeys(HWND top) {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(peer_, &focus, &revert);
        return GetActiveWindow() == top && focus == XWindow(top);
    }

    // The person minimises `top` through the manager's frame (which asks what XIconifyWindow
    // asks): true once the manager has iconified the main window (openbox takes a dialog's owner
    // along) and everything is shown again; false, after a while, when something stays iconic.
    bool MinimisingChangesNothing(HWND top, std::string* why) {
        RECT mainBefore{}, topBefore{};
        GetWindowRect(window_, &mainBefore);
        GetWindowRect(top, &topBefore);
        auto unmoved = [&] {
            RECT m{}, t{};
            GetWindowRect(window_, &m);
            GetWindowRect(top, &t);
            return EqualRect(&m, &mainBefore) && EqualRect(&t, &topBefore) && InPlace(window_) &&
                   InPlace(top);
        };
        const ::Window main = XWindow(window_);
        XSelectInput(peer_, main, PropertyChangeMask);
        XIconifyWindow(peer_, XWindow(top), DefaultScreen(peer_));
        XFlush(peer_);
        bool iconified = false;
        const Atom wmState = XInternAtom(peer_, "WM_STATE", False);
        auto shown = [&] {
            return ManagerState(window_) == NormalState && ManagerState(top) == NormalState &&
                   Viewable(window_) && Viewable(top) && !IsIconic(window_);
        };
        const bool done = PumpUntil(
            "the manager to minimise and everything to be shown again in place",
            [&] {
                // The state may be back to normal by the time the change is read: that it
                // changed tells that the manager acted.
                for (XEvent e; XCheckTypedWindowEvent(peer_, main, PropertyNotify, &e);) {
                    iconified = iconified || e.xproperty.atom == wmState;
                }
                return iconified && shown() && unmoved() && HasKeys(top);
            },
            8000);
        XSelectInput(peer_, main, NoEventMask);
        if (!done) {
            *why = !iconified ? "the window manager never minimised anything"
                   : !shown()
                       ? "a window stays minimised (WM_STATE " + std::to_string(ManagerState(window_)) +
                             " of the main window, " + std::to_string(ManagerState(top)) + " of this one)"
                   : !unmoved() ? "a window is not back in its place"
                                : "the window lost the keys";
        }
        return done;
    }

    // The person maximises `top` through the manager: true once the manager has maximised it and
    // it is back at its place and size.
    bool MaximisingChangesNothing(HWND top, std::string* why) {
        RECT before{};
        GetWindowRect(top, &before);
        const ::Window x = XWindow(top);
        XSelectInput(peer_, x, PropertyChangeMask);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = x;
        e.xclient.message_type = XInternAtom(peer_, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;  // add
        e.xclient.data.l[1] = static_cast<long>(XInternAtom(peer_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        e.xclient.data.l[2] = static_cast<long>(XInternAtom(peer_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        e.xclient.data.l[3] = 2;  // from the person
        XSendEvent(peer_, DefaultRootWindow(peer_), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &e);
        XFlush(peer_);
        bool maximised = false;
        const Atom netState = XInternAtom(peer_, "_NET_WM_STATE", False);
        auto isMaximised = [&] {
            return HasAtom(Property(top, "_NET_WM_STATE", XA_ATOM), "_NET_WM_STATE_MAXIMIZED_VERT");
        };
        const bool done = PumpUntil(
            "the manager to maximise and the window to be back in place",
            [&] {
                for (XEvent p; XCheckTypedWindowEvent(peer_, x, PropertyNotify, &p);) {
                    maximised = maximised || p.xproperty.atom == netState;
                }
                RECT now{};
                GetWindowRect(top, &now);
                return maximised && !isMaximised() && EqualRect(&now, &before) && InPlace(top) &&
                       HasKeys(top);
            },
            8000);
        XSelectInput(peer_, x, NoEventMask);
        if (!done) {
            RECT now{};
            GetWindowRect(top, &now);
            *why = !maximised      ? "the window manager never maximised it"
                   : isMaximised() ? "the window stays maximised"
                   : !EqualRect(&now, &before)
                       ? "the window moved or changed its size: " + Text(before) + " -> " + Text(now)
                   : !InPlace(top) ? "the window is not back in place"
                                   : "the window lost the keys";
        }
        return done;
    }
};

// What each window tells the manager, for the main window, the log and three modal windows
// opened by keys over each other; and minimise and maximise asked of the modal ones through the
// manager leave every window as it was.
TEST_F(DialogWindowsTest, ADialogSaysItIsOneAndOffersNoMinimiseOrMaximise) {
    HWND messages = GetMessagesDialog();  // the installation's log
    ASSERT_NE(messages, nullptr);
    const Told main = TellOf(window_), log = TellOf(messages);
    EXPECT_FALSE(main.dialog) << "the main window is a window of its own";
    EXPECT_EQ(main.functions & (kMotifMinimise | kMotifMaximise | kMotifResize),
              kMotifMinimise | kMotifMaximise | kMotifResize);
    EXPECT_TRUE(log.dialog) << "the log is a dialog";
    EXPECT_EQ(log.owner, XWindow(window_)) << "of the main window";
    EXPECT_EQ(log.functions & (kMotifMinimise | kMotifMaximise), kMotifMaximise) << "with maximise alone";

    struct Seen {
        const char* name;
        Told told;
        ::Window ownerExpected = 0;
        bool resizable = false;
        std::string minimised = "never looked at", maximised = "not asked";
    };
    std::vector<Seen> seen;
    auto look = [&](const char* name, HWND top, HWND owner, bool resizable) {
        Seen s{name, TellOf(top), XWindow(owner), resizable};
        if (MinimisingChangesNothing(top, &s.minimised)) {
            s.minimised.clear();
        }
        if (resizable && MaximisingChangesNothing(top, &s.maximised)) {
            s.maximised.clear();
        } else if (!resizable) {
            s.maximised.clear();
        }
        seen.push_back(s);
    };
    HWND list = nullptr;
    Script script;
    script.steps = {
        When(
            "the Projects list", [] { return ActiveDialog(IDD_PROJECTS_LIST); },
            [&](HWND dialog) {
                list = dialog;
                look("the Projects list", dialog, window_, false);
                Tap(XK_d, {XK_Alt_L});
            }),
        When("the question to delete the project", ActiveBox,
             [&](HWND box) {
                 look("the question to delete the project", box, list, false);
                 Tap(XK_n);  // No
             }),
        When(
            "the Projects list after the question", [] { return ActiveDialog(IDD_PROJECTS_LIST); },
            [&](HWND) { Tap(XK_i, {XK_Alt_L}); }),
        When(
            "the description editor", [] { return ActiveDialog(IDD_EDIT_DESCRIPTION); },
            [&](HWND editor) {
                look("the description editor", editor, list, true);
                Tap(XK_Escape);
            }),
        When(
            "the Projects list after the editor", [] { return ActiveDialog(IDD_PROJECTS_LIST); },
            [&](HWND) { Tap(XK_Escape); }),
    };
    Play([this] { Choose(IDM_PROJECTS); }, script);
    EXPECT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(s.told.dialog) << "_NET_WM_WINDOW_TYPE is a dialog";
        EXPECT_EQ(s.told.owner, s.ownerExpected) << "WM_TRANSIENT_FOR names its owner";
        EXPECT_EQ(s.told.functions & (kMotifMinimise | kMotifMaximise), 0)
            << "_MOTIF_WM_HINTS offers neither";
        EXPECT_EQ(s.told.functions & (kMotifMove | kMotifClose), kMotifMove | kMotifClose);
        EXPECT_EQ((s.told.functions & kMotifResize) != 0, s.resizable);
        // openbox offers minimise whatever a window allows, and maximise where it may resize.
        EXPECT_EQ(s.told.managerMaximises, s.resizable) << "_NET_WM_ALLOWED_ACTIONS";
        EXPECT_EQ(s.minimised, "") << "minimise through the manager";
        EXPECT_EQ(s.maximised, "") << "maximise through the manager";
    }
    EXPECT_TRUE(IsWindowVisible(window_) && !IsIconic(window_));
}

// Print in the description editor over the Projects list, by keys: the line naming the document
// shows under the editor and above the list, whether the log was open behind them or opens for it,
// and no window covers it, with the editor open nor once it closed and the list came forward.
TEST_F(DialogWindowsTest, APrintLineWrittenOverAModalDialogShowsUnderItAboveItsOwner) {
    pdf::PrinterSetup setup;
    setup.folder = root_ + "/printed";
    std::filesystem::create_directories(setup.folder);
    UsePdfPrinter(setup);
    for (const bool logOpen : {true, false}) {
        SCOPED_TRACE(logOpen ? "the log open behind" : "the log closed");
        if (!logOpen) {
            CloseMessagesWindow(true);
        }
        std::filesystem::remove_all(setup.folder);
        std::filesystem::create_directories(setup.folder);
        HWND list = nullptr, editor = nullptr;
        std::string order, line, coveredWithEditor = "never looked", coveredAfter = "never looked";
        const std::string expected = "main < list < log < editor";
        Script script;
        script.steps = {
            When(
                "the Projects list", [] { return ActiveDialog(IDD_PROJECTS_LIST); },
                [&](HWND dialog) {
                    list = dialog;
                    Tap(XK_i, {XK_Alt_L});
                }),
            When(
                "the description editor", [] { return ActiveDialog(IDD_EDIT_DESCRIPTION); },
                [&](HWND dialog) {
                    editor = dialog;
                    Tap(XK_a);
                }),
            When(
                "the letter typed in the editor",
                [&] { return GetWindowTextLength(GetDlgItem(editor, IDC_TEXT_EDIT)) > 0 ? editor : nullptr; },
                [&](HWND) {
                    SendMessage(editor, WM_NEXTDLGCTL,
                                reinterpret_cast<WPARAM>(GetDlgItem(editor, IDC_TEXT_PRINT)), TRUE);
                    Tap(XK_space);
                }),
            When(
                "the printed document named in the log, with the editor active again",
                [&] {
                    const bool printed = std::filesystem::directory_iterator(setup.folder) !=
                                         std::filesystem::directory_iterator();
                    return printed && GetMessagesDialog() != nullptr &&
                                   LogText().find(setup.folder) != std::string::npos &&
                                   ActiveDialog(IDD_EDIT_DESCRIPTION) == editor
                               ? editor
                               : nullptr;
                },
                [&](HWND) {
                    const std::string text = LogText();
                    line = text.substr(text.rfind('\n') + 1);
                    auto stacking = [&] {
                        return Stacking({{"main", window_},
                                         {"list", list},
                                         {"log", GetMessagesDialog()},
                                         {"editor", editor}});
                    };
                    // The manager restacks as it handles the program's requests.
                    PumpUntil("the log between the list and the editor",
                              [&] { return stacking() == expected; });
                    order = stacking();
                    PumpUntil("the log's last line seen with the editor open",
                              [&] { return CoveringTheLastLogLine().empty(); });
                    coveredWithEditor = CoveringTheLastLogLine();
                    Tap(XK_Escape);
                }),
            When(
                "the Projects list after the editor",
                [&] { return ActiveDialog(IDD_PROJECTS_LIST) != nullptr && HasKeys(list) ? list : nullptr; },
                [&](HWND) {
                    // The manager raises the list it focuses again.
                    PumpUntil("the list stacked above the main window again", [&] {
                        return Stacking({{"main", window_}, {"list", list}}) == "main < list";
                    });
                    Settle();
                    coveredAfter = CoveringTheLastLogLine();
                    Tap(XK_Escape);
                }),
        };
        Play([this] { Choose(IDM_PROJECTS); }, script);
        EXPECT_EQ(line.rfind("The printed document is the file " + setup.folder, 0), 0u) << line;
        EXPECT_EQ(order, expected) << "from the bottom up";
        EXPECT_EQ(coveredWithEditor, "") << "the line naming the document is seen with the editor open";
        EXPECT_EQ(coveredAfter, "") << "and once the editor closed, the list raised again";
    }
}

}  // namespace
}  // namespace tq::test
