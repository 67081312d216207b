// Windows Help: the program's help is a folder of HTML pages, one per context id, shown
// with the desktop's opener. A help file "NAME.hlp" names the folder "NAME" beside it (a
// relative name is taken from the program's folder); "CONTEXT.html" is the page of a
// context and "index.html" the contents. Without a display nothing is opened: the request
// is only recorded, for tests and scripted runs. Without the opener a box names the page's
// file.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004

BOOL WinHelp(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data);

namespace tq::help {

struct Request {
    std::string file;
    UINT command = 0;
    ULONG_PTR data = 0;
};

// Every request since the last clear, in order.
const std::vector<Request>& Requests();
void ClearRequests();

// The page a request shows: the context's page when it exists, else the contents; empty
// when the help folder has neither.
std::string PageOf(const std::string& helpFile, UINT command, ULONG_PTR data);

}  // namespace tq::help
