// The display the program draws for: its size and resolution. Display DCs report it
// through GetDeviceCaps and the window manager's system metrics derive from it, so it
// lives here, below both. Headless runs see a 1024 x 768 screen at 96 dpi.
#pragma once

namespace tq {

// A display presenter reports the real screen here; values that are not positive are ignored.
void SetScreenMetrics(int width, int height, int dpi);
int ScreenWidth();
int ScreenHeight();
int ScreenDpi();

}  // namespace tq
