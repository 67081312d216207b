// One print job: started and ended through the printer escapes, watched by a modeless
// progress dialog whose Cancel the abort procedure serves while pages print. Failure and
// cancellation are sticky inside a job so that the page loop stops at its next test.

#include "printing/print_jobs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/application.h"
#include "foundation/mdi_frame.h"
#include "foundation/message_boxes.h"
#include "foundation/messages/messages_window.h"
#include "foundation/printer_state.h"
#include "foundation/string_resources.h"
#include "foundation/three_d_look.h"
#include "platform/kernel/file.h"
#include "platform/windows.h"
#include "resources/printing_ids.h"

namespace {

// One job at a time; tests start over with tq::ResetPrintJobState().
PrintJobState g_job{};

HDC DcOf(DrawingContext* ctx) {
    return ctx != nullptr ? ctx->dc : nullptr;
}

// Two ints of up to 11 characters each around " / " need 26 bytes with the terminator, so 32 is
// enough; a format with a single %d simply ignores b.
void SetItemNumber(HWND dialog, int id, const char* format, int a, int b = 0) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    SetDlgItemText(dialog, id, text);
}

// The focus is put on Cancel here, which is why WM_INITDIALOG answers FALSE: TRUE would let the
// dialog manager choose the focus itself.
void OnProgressInit(HWND dialog) {
    char name[164];
    SetDlgItemText(dialog, IDC_PRINT_PRINTER, GetPrinterDisplayName(name));
    SetFocus(GetDlgItem(dialog, IDCANCEL));
}

// Only the flag is set here. The dialog stays up, the abort procedure then answers FALSE, and
// EndPrintJob closes the dialog.
void OnProgressCancel(HWND dialog) {
    const int answer = ShowConfirmBox(dialog, IDS_PRINT_CANCEL_QUESTION, MB_YESNO);
    g_job.cancelled = answer == IDYES ? 1 : 0;
}

// A document that became a file is found only where the user is told it went.
void TellPrintedFile(HWND parent, HDC dc) {
    // Nothing is written when the output has no file or the message text cannot be loaded.
    const std::string file = tq::PrintedFileOf(dc);
    std::string line;
    if (file.empty() || !tq::LoadExpandedText(IDS_PRINTED_TO_FILE, line))
        return;
    line += " " + tq::NativePathToAnsi(file);
    HWND owner = GetMdiFrameWindow();
    // Without a frame window, the parent's topmost owner takes its place.
    if (owner == nullptr && parent != nullptr)
        owner = GetAncestor(parent, GA_ROOTOWNER);
    AppendToMessagesWindow(owner, line.c_str());
}

}  // namespace

// On false the progress dialog stays up and the windows stay disabled; EndPrintJob is what undoes
// both, so it has to follow a failed start too.
bool StartPrintJob(HWND parent, DrawingContext* ctx, LPCSTR name) {
    HDC dc = DcOf(ctx);
    g_job.failed = 0;
    g_job.cancelled = 0;
    g_job.dialogProc = PrintProgressDialogProc;
    g_job.abortProc = PrintAbortProc;
    HWND frame = GetMdiFrameWindow();
    // A frame that is already disabled, for instance under a modal dialog, is left alone and not
    // noted, so that EndPrintJob does not enable it too early.
    if (frame != nullptr && IsWindowEnabled(frame)) {
        if (parent != nullptr)
            EnableWindow(parent, FALSE);
        EnableWindow(frame, FALSE);
        g_job.windowsDisabled = 1;
    }
    g_job.progressDialog =
        CreateDialog(GetAppInstance(), MAKEINTRESOURCE(IDD_PRINT_PROGRESS), parent, g_job.dialogProc);
    if (g_job.progressDialog != nullptr) {
        SetDlgItemText(g_job.progressDialog, IDC_PRINT_DOCUMENT, name != nullptr ? name : "");
        ShowWindow(g_job.progressDialog, SW_SHOWNORMAL);
        SetActiveWindow(g_job.progressDialog);
        UpdateWindow(g_job.progressDialog);
    }
    // GDI wants the abort procedure in place before STARTDOC, or the document starts without a way
    // to cancel it.
    Escape(dc, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(g_job.abortProc), nullptr);
    const char* docName = name != nullptr ? name : "";
    // The length passed counts the terminating null, so an empty name is sent as one byte.
    if (Escape(dc, STARTDOC, static_cast<int>(std::strlen(docName)) + 1, docName, nullptr) > 0)
        return true;
    // With this set, EndPrintJob sends neither ENDDOC nor ABORTDOC for a document that never
    // began.
    g_job.failed = 1;
    // The printer refused the document (a missing or locked output folder, a bad file name):
    // the user is told so, not that memory ran out.
    ShowErrorBox(g_job.progressDialog != nullptr ? g_job.progressDialog : parent, IDS_PRINT_NOT_STARTED);
    return false;
}

// Ends the document according to the sticky flags: a failed job sends nothing more, a cancelled
// one is aborted, any other is completed. The cleanup after that runs in all three cases, and the
// answer is 1 whatever the outcome. Both flags are cleared here, so a caller that needs them has
// to read them first.
int EndPrintJob(HWND parent, DrawingContext* ctx) {
    HDC dc = DcOf(ctx);
    if (!g_job.failed) {
        if (g_job.cancelled) {
            Escape(dc, ABORTDOC, 0, nullptr, nullptr);
        } else if (Escape(dc, ENDDOC, 0, nullptr, nullptr) <= 0) {
            // A document that could not be completed (a failing spooler) is not reported as printed.
            ShowErrorBox(g_job.progressDialog != nullptr ? g_job.progressDialog : parent,
                         IDS_PRINT_NOT_FINISHED);
        } else {
            TellPrintedFile(parent, dc);
        }
    }
    // The windows are enabled before the dialog is destroyed; with its owner still disabled,
    // Windows would activate some other program's window.
    if (g_job.windowsDisabled) {
        if (HWND frame = GetMdiFrameWindow())
            EnableWindow(frame, TRUE);
        if (parent != nullptr)
            EnableWindow(parent, TRUE);
        g_job.windowsDisabled = 0;
    }
    if (g_job.progressDialog != nullptr)
        DestroyWindow(g_job.progressDialog);
    // From here on UpdatePrintProgress answers false, and with abortProc cleared below,
    // CallPrintAbortProc does nothing.
    g_job.progressDialog = nullptr;
    if (parent != nullptr)
        SetActiveWindow(parent);
    g_job.dialogProc = nullptr;
    g_job.abortProc = nullptr;
    g_job.failed = 0;
    g_job.cancelled = 0;
    return 1;
}

int ReleasePrinterContext(DrawingContext* ctx) {
    DeletePrinterContext(ctx);
    return 1;
}

// Keeps the program's messages moving while a page prints and tells GDI whether to go on: FALSE
// stops the job.
BOOL CALLBACK PrintAbortProc(HDC, int) {
    MSG msg;
    // The flag is tested before each message because dispatching the previous one may have run the
    // dialog's Cancel.
    while (!g_job.cancelled && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The program is closing: the quit waits for the main loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            // Without leaving the loop, the next PeekMessage would fetch the reposted quit again,
            // without end.
            break;
        }
        // Handles the dialog's keyboard, such as Esc arriving as IDCANCEL; messages it takes must
        // not be dispatched twice.
        if (g_job.progressDialog != nullptr && IsDialogMessage(g_job.progressDialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return g_job.cancelled ? FALSE : TRUE;
}

INT_PTR CALLBACK PrintProgressDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    switch (msg) {
        case WM_INITDIALOG:
            OnProgressInit(dialog);
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                OnProgressCancel(dialog);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// A total of 0 selects the short form, where only the page number is shown. The controls hidden
// for it are not shown again by a later call with a total.
bool UpdatePrintProgress(int total, int remaining, int pages, int page, int copies, int copy) {
    HWND dialog = g_job.progressDialog;
    if (dialog == nullptr)
        return false;
    if (total != 0) {
        SetItemNumber(dialog, IDC_PRINT_PAGE, "%d / %d", page, pages);
        SetItemNumber(dialog, IDC_PRINT_COPY, "%d / %d", copy, copies);
        SetItemNumber(dialog, IDC_PRINT_TOTAL, "%d", total);
        SetItemNumber(dialog, IDC_PRINT_REMAINING, "%d", remaining);
    } else {
        // The loop relies on the resource ids from the copy label to the last colon being
        // consecutive and belonging to these rows only.
        for (int id = IDC_PRINT_COPY_LABEL; id <= IDC_PRINT_REMAINING_COLON; ++id)
            ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
        SetItemNumber(dialog, IDC_PRINT_PAGE, "%d", page);
    }
    return true;
}

// False has three causes: the escape failed, the job was cancelled, or the band is empty, which
// marks the end of the page. Only the first sets the failed flag, so the caller tells them apart
// by the flags. On false, out is left untouched.
bool NextPrintBand(DrawingContext* ctx, RECT* out) {
    RECT band{};
    if (Escape(DcOf(ctx), NEXTBAND, 0, nullptr, &band) < 1) {
        g_job.failed = 1;
        return false;
    }
    if (g_job.cancelled || IsRectEmpty(&band))
        return false;
    if (out != nullptr)
        *out = band;
    return true;
}

// A failure returns the escape's own code, which is below 1, and marks the job failed; success is
// always 1.
int EndPrintPage(DrawingContext* ctx) {
    const int answer = Escape(DcOf(ctx), NEWFRAME, 0, nullptr, nullptr);
    if (answer < 1) {
        g_job.failed = 1;
        return answer;
    }
    return 1;
}

// Returns the number of copies the printer will make itself. Asking for 150 sends 99; if the
// driver grants 10, the answer is 10, and if it reports more than was asked, the asked number is
// returned. A driver without the escape counts as one copy.
int SetPrintCopies(DrawingContext* ctx, int copies) {
    const int asked = copies > 99 ? 99 : copies;
    int granted = 0;
    if (Escape(DcOf(ctx), SETCOPYCOUNT, sizeof asked, reinterpret_cast<LPCSTR>(&asked), &granted) < 1)
        return 1;
    return granted > asked ? asked : granted;
}

// Lets page drawing serve waiting messages between steps; it does nothing outside a job.
void CallPrintAbortProc(DrawingContext* ctx) {
    if (g_job.abortProc != nullptr)
        g_job.abortProc(DcOf(ctx), 0);
}

int IsPrintJobFailed() {
    return g_job.failed;
}

// Lets code outside the escapes stop the job; a nonzero flag also keeps EndPrintJob from
// completing the document.
void SetPrintJobFailed(int flag) {
    g_job.failed = flag;
}

int IsPrintJobCancelled() {
    return g_job.cancelled;
}

namespace tq {

const PrintJobState& GetPrintJobState() {
    return g_job;
}

void ResetPrintJobState() {
    // IsWindow guards against a handle whose window has already gone.
    if (g_job.progressDialog != nullptr && IsWindow(g_job.progressDialog))
        DestroyWindow(g_job.progressDialog);
    g_job = PrintJobState{};
}

}  // namespace tq
