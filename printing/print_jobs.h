// Print jobs on the current printer: the document's start and end through the escapes, the
// modeless progress dialog with its Cancel, the abort procedure that keeps the program alive
// while pages print, page and band ends, copies; and the printer choice dialog. One job at
// a time.
#pragma once

#include "foundation/drawing_context.h"
#include "platform/user/dialog.h"
#include "platform/win_types.h"

struct PrintJobState {
    HWND progressDialog;
    DLGPROC dialogProc;
    ABORTPROC abortProc;
    int cancelled;
    int failed;
    int windowsDisabled;
};

bool StartPrintJob(HWND parent, DrawingContext* ctx, LPCSTR name);
int EndPrintJob(HWND parent, DrawingContext* ctx);
int ReleasePrinterContext(DrawingContext* ctx);
bool UpdatePrintProgress(int total, int remaining, int pages, int page, int copies, int copy);
bool NextPrintBand(DrawingContext* ctx, RECT* out);
int EndPrintPage(DrawingContext* ctx);
int SetPrintCopies(DrawingContext* ctx, int copies);
void CallPrintAbortProc(DrawingContext* ctx);
int IsPrintJobFailed();
void SetPrintJobFailed(int flag);
int IsPrintJobCancelled();
INT_PTR CALLBACK PrintProgressDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK PrintAbortProc(HDC dc, int code);

INT_PTR ChoosePrinter(HWND window);
INT_PTR CALLBACK PrinterChoiceDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
int FillPrinterList(HWND dialog, int listId);
bool ReadPrinterChoice(HWND dialog, int listId);
bool RunPrinterDriverSetup(HWND dialog);

namespace tq {

const PrintJobState& GetPrintJobState();
// Ends nothing: forgets the job state, for tests.
void ResetPrintJobState();

}  // namespace tq
