// The display's size, resolution, logical densities and colour capability, measured once
// and kept for the drawing context and the pictures.
#pragma once

int InitDisplayMetrics();
int GetDisplayWidthMm();
int GetDisplayHeightMm();
int GetDisplayWidthPixels();
int GetDisplayHeightPixels();
float GetDisplayDpiX();
float GetDisplayDpiY();
int GetDisplayPlanes();
int GetDisplayBitsPerPixel();
int IsColorDisplay();

int ConvertXToYPixels(int value);
int ConvertYToXPixels(int value);
int PixelsToMmX(int pixels);
int PixelsToMmY(int pixels);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

namespace tq {

struct DisplayMetrics {
    int widthMm = 0;
    int heightMm = 0;
    int widthPixels = 0;
    int heightPixels = 0;
    float dpiX = 0;
    float dpiY = 0;
    int planes = 0;
    int bitsPerPixel = 0;
};

// Replaces the measured values (a display presenter that knows better, and tests).
void SetDisplayMetrics(const DisplayMetrics& metrics);
// Forgets the measurement, so that the next query measures again.
void ResetDisplayMetrics();

}  // namespace tq
