// The text view's test host: a top-level log window of its own class that owns a fixed-pitch
// font (the view measures and paints with the parent's WM_GETFONT) and keeps one text view
// with both scroll bars filling its client area. Headless it paints off-screen; with the
// presenter attached it is an X window.
#pragma once

#include <gtest/gtest.h>

#include "diagram/text_view/text_view.h"
#include "diagram/text_view/text_view_window.h"
#include "platform/windows.h"

namespace tq::test {

inline LRESULT CALLBACK TextViewHostProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            HFONT font =
                CreateFont(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
            SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(font));
            return 0;
        }
        case WM_GETFONT:
            return GetWindowLongPtr(window, 0);
        case WM_SIZE:
            if (HWND view = GetWindow(window, GW_CHILD))
                MoveWindow(view, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_DESTROY:
            DeleteObject(reinterpret_cast<HFONT>(GetWindowLongPtr(window, 0)));
            return 0;
        default:
            return DefWindowProc(window, msg, wParam, lParam);
    }
}

class TextViewHost {
protected:
    // Opens the host hidden, with a client area of the given size; the caller shows it.
    void OpenHost(int clientWidth, int clientHeight) {
        static const bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = TextViewHostProc;
            wc.cbWndExtra = sizeof(LONG_PTR);
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = "TqTextViewHost";
            return RegisterClass(&wc) != 0 && RegisterTextViewClass();
        }();
        ASSERT_TRUE(registered);
        const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
        RECT frame{0, 0, clientWidth, clientHeight};
        AdjustWindowRect(&frame, style, FALSE);
        host = CreateWindow("TqTextViewHost", "Log", style, 80, 80, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        view = CreateWindow(kTextViewClass, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0,
                            clientWidth, clientHeight, host, nullptr, nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        data = GetTextViewData(view);
        ASSERT_NE(data, nullptr);
    }
    void CloseHost() {
        if (host != nullptr && IsWindow(host))
            DestroyWindow(host);
        host = view = nullptr;
        data = nullptr;
    }

    // The view's client point at a position: its x on the line, the middle of its row.
    POINT PointOf(int32_t position) const {
        const int32_t line = TextViewLineOf(*data, position);
        return {TextViewXOf(view, position, line) - data->xOffset,
                (line - data->topLine) * data->lineHeight + 3 + data->lineHeight / 2};
    }

    HWND host = nullptr;
    HWND view = nullptr;
    TextViewData* data = nullptr;
};

}  // namespace tq::test
