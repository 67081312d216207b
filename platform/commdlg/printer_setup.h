// Printer drivers inside the program. A driver is reached by its name in this table, never
// by loading a module a setting names; the one driver here is the PDF printer, whose
// set-up dialog (paper, orientation, output folder, spooler queue, banding) is drawn by this
// layer and answerable by automation (template IDD_PDF_SETUP).
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/win_types.h"

using LPFNDEVMODE = int (*)(HWND, HMODULE, LPDEVMODE, LPSTR, LPSTR, LPDEVMODE, LPSTR, WORD);
using LPFNDEVCAPS = DWORD (*)(LPCSTR, LPCSTR, WORD, LPSTR, const DEVMODE*);
using LPFNDEVICEMODE = void (*)(HWND, HMODULE, LPSTR, LPSTR);

// The entries a printer driver exports.
struct PrinterDriver {
    const char* name;
    LPFNDEVMODE extDeviceMode;
    LPFNDEVICEMODE deviceMode;
    LPFNDEVCAPS deviceCapabilities;
};

// Mode 0 answers the size of the device mode. DM_PROMPT shows the set-up dialog (IDOK or
// IDCANCEL); DM_COPY fills `out` with the set-up; DM_MODIFY takes the paper and the
// orientation of `in` first; DM_UPDATE saves the result as the device's set-up.
int ExtDeviceMode(HWND owner, HMODULE module, LPDEVMODE out, LPSTR device, LPSTR port, LPDEVMODE in,
                  LPSTR profile, WORD mode);
// The set-up dialog, its answer saved.
void DeviceMode(HWND owner, HMODULE module, LPSTR device, LPSTR port);

namespace tq {

// The driver of that name ("PDF", without regard to case, with or without ".drv"), or null.
const PrinterDriver* FindPrinterDriver(LPCSTR name);

}  // namespace tq
