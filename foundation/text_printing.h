// Printing a text as one document, as the Messages window and the text dialogs do. The
// printing library, above this one, does it: the application installs its printer.
#pragma once

#include "platform/win_types.h"

namespace tq {

// Prints `text` as a document titled `title` (the window's caption when null), its
// paragraphs flowing when `wrap` is 1; false when nothing printed.
using TextDocumentPrinter = bool (*)(HWND window, LPCSTR text, LPCSTR title, int wrap);
void SetTextDocumentPrinter(TextDocumentPrinter printer);

// Through the installed printer; false, printing nothing, when none is.
bool PrintText(HWND window, LPCSTR text, LPCSTR title, int wrap);

}  // namespace tq
