/*
 * Keeps one process-wide set of screen metrics in a function-local static; the setter replaces all
 * three values together, and the getters read them.
 */
#include "platform/gdi/screen.h"

namespace tq {

namespace {

struct Screen {
    int width = 1024;
    int height = 768;
    int dpi = 96;
};

Screen& S() {
    static Screen s;
    return s;
}

}  // namespace

void SetScreenMetrics(int width, int height, int dpi) {
    if (width > 0 && height > 0 && dpi > 0) {
        S() = Screen{width, height, dpi};
    }
}

int ScreenWidth() {
    return S().width;
}

int ScreenHeight() {
    return S().height;
}

int ScreenDpi() {
    return S().dpi;
}

}  // namespace tq
