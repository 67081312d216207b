// Expose to pixels on a real X display: a full dialog repainted and put on its X window,
// against a plain Cairo fill of the same area put there, as a ratio. Needs an X server
// (TQ_TEST_DISPLAY or DISPLAY; tools/test-services.sh starts one); without it, it reports
// an error and measures nothing.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/user/automation.h"
#include "platform/user/presenter.h"
#include "platform/user/user.h"
#include "platform/user/window_dc.h"

// Last: Xlib's macros (None, Bool, Status) would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

// TRUE for WM_INITDIALOG lets the dialog manager set the first focus; FALSE for the rest leaves
// them to its default handling.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

HWND MakeDialog() {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // Positions and sizes are in dialog units. The label has no tab stop, so it is written without
    // kChild. Static because the template only points at the table.
    static const tq::res::DialogControl controls[] = {
        {"STATIC", "&Name:", false, -1, WS_CHILD | WS_VISIBLE, 0, 0, 5, 6, 40, 8},
        {"EDIT", "Customer", false, 101, kChild | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 50, 5, 140, 12},
        {"LISTBOX", "", false, 102, kChild | WS_BORDER | WS_VSCROLL, 0, 0, 5, 22, 120, 80},
        {"COMBOBOX", "", false, 103, kChild | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0, 130, 22, 80, 60},
        {"BUTTON", "OK", false, IDOK, kChild | BS_DEFPUSHBUTTON, 0, 0, 160, 110, 50, 14},
        {"BUTTON", "Cancel", false, IDCANCEL, kChild | BS_PUSHBUTTON, 0, 0, 105, 110, 50, 14},
    };
    tq::res::DialogTemplate t{};
    // DS_SETFONT makes the font name and size below count. There is no WS_VISIBLE, so the dialog
    // stays hidden until the caller shows it.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    t.cx = 220;
    t.cy = 130;
    t.caption = "Expose";
    t.class_name = "";
    t.menu = "";
    t.font_name = "MS Sans Serif";
    t.font_size = 8;
    t.controls = controls;
    t.control_count = sizeof controls / sizeof controls[0];
    HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, PlainDialogProc, 0);
    for (int i = 0; i < 40; ++i) {
        const std::string item = "Entity " + std::to_string(i);
        // Forty rows are more than the box can show at once, so its scroll bar takes part in the
        // repaint. The list box keeps its own copy of the text, so item may end with each turn.
        SendDlgItemMessage(dialog, 102, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    return dialog;
}

void BM_ExposeToPixels(benchmark::State& state) {
    const char* name = std::getenv("TQ_TEST_DISPLAY");
    if (name == nullptr || *name == '\0') {
        name = std::getenv("DISPLAY");
    }
    // A variable that is set but empty counts as missing, both here and in the choice above.
    if (name == nullptr || *name == '\0') {
        state.SkipWithError("no X display (run through tools/test-services.sh)");
        return;
    }
    // Attach takes no display name, so the choice is passed on through DISPLAY, the variable Xlib
    // reads for its default.
    setenv("DISPLAY", name, 1);
    if (!tq::presenter::Attach()) {
        // SkipWithError does not leave the function, so the return is needed. Nothing has been
        // created yet that would need freeing.
        state.SkipWithError("the X display cannot be opened");
        return;
    }
    ::Display* peer = XOpenDisplay(name);
    HWND dialog = MakeDialog();
    ShowWindow(dialog, SW_SHOW);
    // Window ids are valid across the whole X server, so the peer connection can query and draw on
    // a window made by the presenter's connection.
    const ::Window xid = static_cast<::Window>(tq::presenter::XWindowOf(dialog));
    // Showing a window sets off map and expose traffic between client and server. These rounds let
    // it settle before the size is read and the clock starts. False keeps the peer's events in its
    // queue.
    for (int i = 0; i < 50; ++i) {
        tq::automation::PumpMessages();
        tq::presenter::Flush();
        XSync(peer, False);
    }
    XWindowAttributes a{};
    XGetWindowAttributes(peer, xid, &a);
    // Takes the size of the real X window, so both halves of the ratio cover the same area. RGB24
    // stores each pixel in 32 bits, which matches the padding given to XCreateImage below.
    cairo_surface_t* plain = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
    XVisualInfo vi{};
    XMatchVisualInfo(peer, DefaultScreen(peer), 24, TrueColor, &vi);
    GC gc = XCreateGC(peer, xid, 0, nullptr);
    double dialogSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Marks the dialog and all its children invalid, backgrounds included, and paints them
        // before returning, so no part of the repaint is left in the message queue outside the
        // timing.
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        tq::presenter::Flush();
        XSync(peer, False);  // the server has drawn it
        auto t1 = Clock::now();
        cairo_t* cr = cairo_create(plain);
        cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(plain);
        // Wraps Cairo's pixels without copying them; the stride tells Xlib where each row starts.
        XImage* image = XCreateImage(peer, vi.visual, 24, ZPixmap, 0,
                                     reinterpret_cast<char*>(cairo_image_surface_get_data(plain)),
                                     static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), 32,
                                     cairo_image_surface_get_stride(plain));
        XPutImage(peer, xid, gc, image, 0, 0, 0, 0, static_cast<unsigned>(a.width),
                  static_cast<unsigned>(a.height));
        // XDestroyImage would also free the pixels, but they belong to the Cairo surface and are
        // used again in the next pass.
        image->data = nullptr;
        XDestroyImage(image);
        // Ends the plain half with the same wait as the dialog half, so each includes a round trip
        // to the server.
        XSync(peer, False);
        auto t2 = Clock::now();
        dialogSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only the dialog's half is reported as the benchmark's time; the plain half appears in
        // the counters alone.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    // The sum is divided by the passes to give a mean in microseconds: 0.02 s over 100 passes is
    // 200.
    state.counters["plain_fill_us"] = 1e6 * plainSeconds / static_cast<double>(state.iterations());
    state.counters["ratio_to_plain_fill"] = plainSeconds > 0 ? dialogSeconds / plainSeconds : 0;
    // The GC goes while its connection is still open. The dialog is destroyed and the messages
    // this leaves are handled before the presenter detaches.
    XFreeGC(peer, gc);
    cairo_surface_destroy(plain);
    DestroyWindow(dialog);
    tq::automation::PumpMessages();
    tq::presenter::Detach();
    XCloseDisplay(peer);
}
// Manual time is required here, as the loop body also contains the plain fill.
BENCHMARK(BM_ExposeToPixels)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
