/*
 * Keeps one process-wide printer pointer, null until SetTextDocumentPrinter stores one, and passes
 * PrintText's arguments straight to it.
 */
#include "foundation/text_printing.h"

namespace {

tq::TextDocumentPrinter& Printer() {
    static tq::TextDocumentPrinter printer = nullptr;
    return printer;
}

}  // namespace

namespace tq {

void SetTextDocumentPrinter(TextDocumentPrinter printer) {
    Printer() = printer;
}

bool PrintText(HWND window, LPCSTR text, LPCSTR title, int wrap) {
    return Printer() != nullptr && Printer()(window, text, title, wrap);
}

}  // namespace tq
