// The main window's commands (menu, accelerators and tool bar all end here) and the states
// of its menu items, computed each time a pop-up opens.
#pragma once

#include "foundation/window_framework.h"

LRESULT OnMainWindowCommand(HWND window, HandlerEvent* event);
LRESULT OnMainWindowMenuOpening(HWND window, HandlerEvent* event);
