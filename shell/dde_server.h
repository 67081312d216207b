// The program as a DDE server, so that the modelling program can hand it work on service
// "DOVIVA", topic "Dictionary": a poke of "CONSOLIDATE" whose data is a model file name
// consolidates that file, and a request of "EXTRACT" followed by options (dde_options.h)
// extracts a model into a file and is answered with the final file name. Both run the
// menu's interactive commands inside the callback, on the UI thread; the pre-filled dialogs
// and the overwrite question stay the user's confirmation.
#pragma once

#include "platform/windows.h"
#include "repository/run_context.h"

// Started once the main window exists (1, or 0 when DDE is not available), stopped when it
// is destroyed.
int StartDdeServer(HWND window);
int StopDdeServer(HWND window);

HDDEDATA CALLBACK DdeServerCallback(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2,
                                    HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);
// The final file name with its NUL in `format`, or 0 when the extraction did not happen.
HDDEDATA OnDdeRequest(UINT format, HCONV conversation, HSZ topic, HSZ item);
// DDE_FACK when the consolidation rewrote the model file, DDE_FBUSY while another command
// runs, else 0 (not processed).
HDDEDATA OnDdePoke(UINT format, HCONV conversation, HSZ topic, HSZ item, HDDEDATA data);

int CreateDdeStringHandles();
void FreeDdeStringHandles();

namespace tq {

// The run drivers behind the two items; an empty entry answers every transaction for it
// negatively.
struct DdeRunDrivers {
    // Non-zero when the model was extracted; the request then holds the final file name.
    int (*extractModel)(HWND mainWindow, ExtractionRequest* request) = nullptr;
    // Non-zero only when the consolidation was committed and the model file rewritten.
    int (*consolidateModelFile)(HWND mainWindow, ConsolidationRequest* request) = nullptr;
};

DdeRunDrivers& DdeCommandTargets();

}  // namespace tq
