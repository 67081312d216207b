// A fixture for tests on the private X server: the program attaches to it as it would to a
// user's display, and a second X connection of the test plays the person (XTEST input)
// and the window manager (moves, resizes, close requests, focus).
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <source_location>
#include <string>
#include <vector>

#include "platform/user/automation.h"
#include "platform/user/presenter.h"
#include "platform/user/window_dc.h"
#include "platform/windows.h"
#include "tests/display/bounded_loops.h"

// Last: Xlib's macros (None, Bool, Status) would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tq::test {

inline bool DisplayTestsUnderCi() {
    const char* ci = std::getenv("CI");
    if (ci == nullptr) {
        return false;
    }
    std::string v = ci;
    for (char& c : v) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return v == "true" || v == "1" || v == "yes";
}

// Pixels as 0xRRGGBB, row after row.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y * width + x)]; }
    // Text ink: smoothed glyphs of black text are dark grey more often than black.
    bool DarkAt(int x, int y) const {
        const std::uint32_t c = At(x, y);
        return ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
    }
};

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* name = std::getenv("TQ_TEST_DISPLAY");
        if (name == nullptr || *name == '\0') {
            const char* why =
                "no private X server (run the tests through tools/test-services.sh, which needs Xvfb)";
            if (DisplayTestsUnderCi()) {
                GTEST_FAIL() << why;
            }
            GTEST_SKIP() << why;
        }
        setenv("DISPLAY", name, 1);
        ASSERT_TRUE(presenter::Attach());
        peer_ = XOpenDisplay(name);
        ASSERT_NE(peer_, nullptr);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(peer_, &eventBase, &errorBase, &major, &minor));
    }

    void TearDown() override {
        for (HWND w : windows_) {
            if (IsWindow(w)) {
                DestroyWindow(w);
            }
        }
        automation::PumpMessages();
        presenter::Detach();
        unsetenv("DISPLAY");
        if (peer_ != nullptr) {
            XCloseDisplay(peer_);
        }
    }

    // Destroyed at the end of the test.
    HWND Keep(HWND w) {
        windows_.push_back(w);
        return w;
    }

    // One round of the program's message loop, as its main loop runs it (with the modeless
    // dialog's keys when there is one).
    void Pump() {
        MSG msg{};
        for (int n = 0; n < 10000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (dialog_ != nullptr && IsWindow(dialog_) && IsDialogMessage(dialog_, &msg)) {
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    // Runs the program's message loop (as the user's would run), or the loop given (a long
    // run's own pump), until done() holds; false, the test failed saying what it waited for,
    // when it does not within the time.
    bool PumpUntil(const std::string& what, const std::function<bool()>& done, int timeoutMs = 5000,
                   const std::function<void()>& loop = nullptr,
                   std::source_location where = std::source_location::current()) {
        LoopBound bound(what, std::chrono::milliseconds(timeoutMs), false, where);
        for (;;) {
            XSync(peer_, False);
            if (loop) {
                loop();
            } else {
                Pump();
            }
            presenter::Flush();
            if (done()) {
                return true;
            }
            if (bound.Over()) {
                return false;
            }
            poll(nullptr, 0, 5);
        }
    }

    // Lets every request of both connections reach the server and every answer come back.
    void Settle(std::source_location where = std::source_location::current()) {
        LoopBound bound("the program to handle what the server sent", kWaitBound, false, where);
        for (int i = 0; i < 3; ++i) {
            XSync(peer_, False);
            Pump();
            presenter::Flush();
            poll(nullptr, 0, 20);
        }
    }

    ::Window XWindow(HWND top) { return static_cast<::Window>(presenter::XWindowOf(top)); }

    // The X window that has the keyboard.
    ::Window XFocus() {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(peer_, &focus, &revert);
        return focus;
    }

    // Whether what the person types reaches the top-level window: it is shown, the program's
    // active window and the X server's focus.
    bool HasTheKeys(HWND top) {
        return top != nullptr && GetActiveWindow() == top && Viewable(top) && XFocus() == XWindow(top);
    }

    bool Viewable(HWND top) {
        XWindowAttributes a{};
        return XWindow(top) != 0 && XGetWindowAttributes(peer_, XWindow(top), &a) != 0 &&
               a.map_state == IsViewable;
    }

    // Shows a top-level window and waits until the server shows it with its first paint.
    void ShowAndWait(HWND top) {
        ShowWindow(top, SW_SHOW);
        UpdateWindow(top);
        ASSERT_TRUE(PumpUntil("the X window to become viewable", [&] { return Viewable(top); }));
        Settle();
    }

    // What the server shows in the X window.
    Pixels Screenshot(HWND top) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(peer_, XWindow(top), &a) == 0) {
            return {};
        }
        return Grab(XWindow(top), 0, 0, a.width, a.height);
    }

    // What the screen shows where the top-level window's X window lies, whichever window is
    // in front there.
    Pixels OnScreen(HWND top) {
        XWindowAttributes a{};
        ::Window child = 0;
        int x = 0, y = 0;
        if (XGetWindowAttributes(peer_, XWindow(top), &a) == 0 ||
            !XTranslateCoordinates(peer_, XWindow(top), DefaultRootWindow(peer_), 0, 0, &x, &y, &child)) {
            return {};
        }
        return Grab(DefaultRootWindow(peer_), x, y, a.width, a.height);
    }

    // The pixels of a rectangle of an X window, as the server has them.
    Pixels Grab(::Window from, int x, int y, int width, int height) {
        Pixels p;
        XImage* image = XGetImage(peer_, from, x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return p;
        }
        p.width = width;
        p.height = height;
        p.rgb.resize(static_cast<size_t>(width * height));
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                p.rgb[static_cast<size_t>(row * width + col)] = XGetPixel(image, col, row) & 0xFFFFFF;
            }
        }
        XDestroyImage(image);
        return p;
    }

    // The off-screen rendering of the same part: the window's surface without the frame the
    // X window manager draws.
    Pixels Rendering(HWND top) {
        Pixels p;
        cairo_surface_t* s = gdi::WindowSurface(top);
        if (s == nullptr) {
            return p;
        }
        cairo_surface_flush(s);
        const RECT in = presenter::FrameInsets(top);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        p.width = w - in.left - in.right;
        p.height = h - in.top - in.bottom;
        p.rgb.resize(static_cast<size_t>(p.width * p.height));
        for (int y = 0; y < p.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + (y + in.top) * stride);
            for (int x = 0; x < p.width; ++x) {
                p.rgb[static_cast<size_t>(y * p.width + x)] = row[x + in.left] & 0xFFFFFF;
            }
        }
        cairo_surface_destroy(s);
        return p;
    }

    // How many pixels differ (all of them when the sizes do).
    static size_t Differences(const Pixels& a, const Pixels& b) {
        if (a.width != b.width || a.height != b.height) {
            return std::max(a.rgb.size(), b.rgb.size()) + 1;
        }
        size_t n = 0;
        for (size_t i = 0; i < a.rgb.size(); ++i) {
            n += a.rgb[i] != b.rgb[i] ? 1 : 0;
        }
        return n;
    }

    // ---- the person: real input through XTEST ----

    // Moves the pointer to a point of a top-level window's client area.
    void PointAt(HWND hwnd, int x, int y) {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        XTestFakeMotionEvent(peer_, DefaultScreen(peer_), pt.x, pt.y, CurrentTime);
        XSync(peer_, False);
    }
    void Button(unsigned button, bool down, unsigned long delayMs = CurrentTime) {
        XTestFakeButtonEvent(peer_, button, down ? True : False, delayMs);
        XSync(peer_, False);
    }
    void Click(unsigned button = 1) {
        Button(button, true);
        Button(button, false);
    }
    // Presses and releases the key that types keysym (a spare key code is given the symbol when
    // no key has it), with modifiers held around it.
    void Tap(KeySym sym, const std::vector<KeySym>& modifiers = {}) {
        for (KeySym m : modifiers) {
            XTestFakeKeyEvent(peer_, KeyCodeFor(m), True, CurrentTime);
        }
        const KeyCode code = KeyCodeFor(sym);
        XTestFakeKeyEvent(peer_, code, True, CurrentTime);
        XTestFakeKeyEvent(peer_, code, False, CurrentTime);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
            XTestFakeKeyEvent(peer_, KeyCodeFor(*it), False, CurrentTime);
        }
        XSync(peer_, False);
    }
    KeyCode KeyCodeFor(KeySym sym) {
        KeyCode code = XKeysymToKeycode(peer_, sym);
        if (code != 0) {
            return code;
        }
        // A key code without a symbol is borrowed for it.
        int min = 0, max = 0;
        XDisplayKeycodes(peer_, &min, &max);
        KeyCode spare = 0;
        for (int c = max; c >= min && spare == 0; --c) {
            int per = 0;
            KeySym* syms = XGetKeyboardMapping(peer_, static_cast<KeyCode>(c), 1, &per);
            if (syms != nullptr && syms[0] == NoSymbol) {
                spare = static_cast<KeyCode>(c);
            }
            XFree(syms);
        }
        KeySym syms[] = {sym, sym};
        XChangeKeyboardMapping(peer_, spare, 2, syms, 1);
        XSync(peer_, False);
        Settle();  // the program hears MappingNotify
        return spare;
    }

    // ---- the window manager: acts on the X window ----

    void GiveFocus(HWND top) {
        XSetInputFocus(peer_, XWindow(top), RevertToParent, CurrentTime);
        XSync(peer_, False);
    }

    ::Display* peer_ = nullptr;
    std::vector<HWND> windows_;
    HWND dialog_ = nullptr;
};

}  // namespace tq::test
