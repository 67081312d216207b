// The program's help: a dialog's Help button and the Help menu.
#pragma once

#include "platform/win_types.h"

// Shows the help page of a context; the help file is `HelpFile` of the program's section.
int ShowAppHelpTopic(HWND window, DWORD context);
// 21341 contents, 21342 help on help, 21343 the about box; other ids do nothing. 1.
int RunHelpCommand(HWND window, int commandId);
