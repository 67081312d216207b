/*
 * Measures the display once through an information context and keeps the values in a single static
 * state. The getters and conversions go through Measured(), which measures on first use, so no
 * caller has to initialise anything. SetDisplayMetrics fills the same state and thereby prevents
 * the measuring, while ResetDisplayMetrics makes it happen again. When no context can be created
 * the state stays unmeasured, the getters give 0, and the next query tries again.
 */
#include "foundation/display_metrics.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_types.h"

namespace {

struct DisplayMetricsState {
    tq::DisplayMetrics m;
    bool colour = false;
    bool measured = false;
};

DisplayMetricsState& State() {
    static DisplayMetricsState state;
    return state;
}

void Store(const tq::DisplayMetrics& m) {
    State().m = m;
    // The two counts are added: one plane of 1 bit gives 2 and is monochrome, one plane of 8 bits
    // gives 9 and is colour.
    State().colour = m.planes + m.bitsPerPixel >= 3;
    State().measured = true;
}

const tq::DisplayMetrics& Measured() {
    InitDisplayMetrics();
    return State().m;
}

// Rounds as the conversions always have: add one half, drop the fraction.
int Round(double v) {
    // The cast drops the fraction toward zero, so 2.5 gives 3 and -2.5 gives -2.
    return static_cast<int>(v + 0.5);
}

// A ratio with a zero denominator (nothing measured) converts to 0 rather than fault.
int Scale(int value, double numerator, double denominator) {
    if (denominator == 0) {
        return 0;
    }
    return Round(value * numerator / denominator);
}

}  // namespace

int InitDisplayMetrics() {
    if (State().measured) {
        return 1;
    }
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (ic == nullptr) {
        return 0;
    }
    tq::DisplayMetrics m;
    m.widthMm = GetDeviceCaps(ic, HORZSIZE);
    m.heightMm = GetDeviceCaps(ic, VERTSIZE);
    m.widthPixels = GetDeviceCaps(ic, HORZRES);
    m.heightPixels = GetDeviceCaps(ic, VERTRES);
    m.dpiX = static_cast<float>(GetDeviceCaps(ic, LOGPIXELSX));
    m.dpiY = static_cast<float>(GetDeviceCaps(ic, LOGPIXELSY));
    m.planes = GetDeviceCaps(ic, PLANES);
    m.bitsPerPixel = GetDeviceCaps(ic, BITSPIXEL);
    DeleteDC(ic);
    Store(m);
    return 1;
}

int GetDisplayWidthMm() {
    return Measured().widthMm;
}
int GetDisplayHeightMm() {
    return Measured().heightMm;
}
int GetDisplayWidthPixels() {
    return Measured().widthPixels;
}
int GetDisplayHeightPixels() {
    return Measured().heightPixels;
}
float GetDisplayDpiX() {
    return Measured().dpiX;
}
float GetDisplayDpiY() {
    return Measured().dpiY;
}
int GetDisplayPlanes() {
    return Measured().planes;
}
int GetDisplayBitsPerPixel() {
    return Measured().bitsPerPixel;
}

int IsColorDisplay() {
    InitDisplayMetrics();
    return State().colour ? 1 : 0;
}

int ConvertXToYPixels(int value) {
    // Keeps the physical length: at 96 dpi across and 72 down, 40 pixels across become 30 down.
    return Scale(value, Measured().dpiY, Measured().dpiX);
}
int ConvertYToXPixels(int value) {
    return Scale(value, Measured().dpiX, Measured().dpiY);
}
int PixelsToMmX(int pixels) {
    return Scale(pixels, Measured().widthMm, Measured().widthPixels);
}
int PixelsToMmY(int pixels) {
    return Scale(pixels, Measured().heightMm, Measured().heightPixels);
}
int PixelsToTwipsX(int pixels) {
    // A twip is 1/1440 inch and an inch 25.4 mm. On a display 254 mm and 1000 pixels wide, 100
    // pixels are one inch, or 1440 twips.
    return Scale(pixels, Measured().widthMm * 1440.0, Measured().widthPixels * 25.4);
}
int PixelsToTwipsY(int pixels) {
    return Scale(pixels, Measured().heightMm * 1440.0, Measured().heightPixels * 25.4);
}

namespace tq {

void SetDisplayMetrics(const DisplayMetrics& metrics) {
    Store(metrics);
}

void ResetDisplayMetrics() {
    State() = DisplayMetricsState{};
}

}  // namespace tq
