// The PDF printer's driver entries and its set-up dialog: the dialog edits a copy of the
// set-up kept by the drawing layer and saves it only on OK.

#include "platform/commdlg/printer_setup.h"

#include <cstring>
#include <string>

#include "platform/gdi/pdf_printer.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/ascii_case.h"
#include "platform/user/controls/button.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/dialog.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "resources/dialogs_ids.h"

namespace {

// Window property under which the open dialog carries a pointer to its state, from WM_INITDIALOG
// until WM_DESTROY.
constexpr const char* kStateProp = "tqPdfSetup";

// The working copy the dialog edits. It lives on the stack of ExtDeviceMode, which stays inside
// the modal DialogBoxParam call while the window exists, so the property only borrows it.
struct SetupDialog {
    tq::pdf::PrinterSetup setup;
};

// Gives null when the property is not set, that is before WM_INITDIALOG and after WM_DESTROY, so
// callers must test the result.
SetupDialog* StateOf(HWND dialog) {
    return static_cast<SetupDialog*>(GetProp(dialog, kStateProp));
}

void OnInit(HWND dialog, SetupDialog& s) {
    HWND paper = GetDlgItem(dialog, IDC_PDF_PAPER);
    int index = 0;
    // The position of a form in PaperForms() doubles as its combo box index, and OnOk maps the
    // selection back the same way. The box must therefore keep insertion order.
    for (const auto& form : tq::pdf::PaperForms()) {
        SendMessage(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(form.name));
        // A saved paper that matches no form leaves the box without a selection.
        if (form.id == s.setup.paper)
            SendMessage(paper, CB_SETCURSEL, index, 0);
        ++index;
    }
    CheckRadioButton(dialog, IDC_PDF_PORTRAIT, IDC_PDF_LANDSCAPE,
                     s.setup.orientation == DMORIENT_LANDSCAPE ? IDC_PDF_LANDSCAPE : IDC_PDF_PORTRAIT);
    SetDlgItemText(dialog, IDC_PDF_FOLDER, s.setup.folder.c_str());
    SetDlgItemText(dialog, IDC_PDF_QUEUE, s.setup.queue.c_str());
    CheckDlgButton(dialog, IDC_PDF_BANDING, s.setup.banding ? BST_CHECKED : BST_UNCHECKED);
}

// Text that does not fit is cut to 1023 characters plus the terminator.
std::string ItemText(HWND dialog, int id) {
    char text[1024];
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

void OnOk(HWND dialog, SetupDialog& s) {
    const auto forms = tq::pdf::PaperForms();
    const auto chosen = static_cast<int>(SendDlgItemMessage(dialog, IDC_PDF_PAPER, CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL answers -1 when nothing is selected; the paper already in the copy is then
    // kept.
    if (chosen >= 0 && chosen < static_cast<int>(forms.size()))
        s.setup.paper = forms[chosen].id;
    s.setup.orientation =
        IsDlgButtonChecked(dialog, IDC_PDF_LANDSCAPE) == BST_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    s.setup.folder = ItemText(dialog, IDC_PDF_FOLDER);
    s.setup.queue = ItemText(dialog, IDC_PDF_QUEUE);
    s.setup.banding = IsDlgButtonChecked(dialog, IDC_PDF_BANDING) == BST_CHECKED;
    // Ends the modal loop with IDOK, the one answer on which ExtDeviceMode saves the copy.
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            // lParam is the address of the state that ExtDeviceMode passed to DialogBoxParam. It
            // is stored first so that later messages can find it through StateOf.
            SetProp(dialog, kStateProp, reinterpret_cast<HANDLE>(lParam));
            OnInit(dialog, *reinterpret_cast<SetupDialog*>(lParam));
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                if (SetupDialog* s = StateOf(dialog))
                    OnOk(dialog, *s);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                // The controls are not read back, so the edits vanish with the window.
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            // Only the link is removed; the state belongs to ExtDeviceMode and is not freed here.
            RemoveProp(dialog, kStateProp);
            return FALSE;
        default:
            return FALSE;
    }
}

std::string DeviceOf(LPCSTR device) {
    return device != nullptr && *device != 0 ? device : "PDF";
}

// The paper and orientation of a device mode, where its fields say they are set.
void TakeDevMode(const DEVMODE& mode, tq::pdf::PrinterSetup& setup) {
    // A paper that FindPaperForm does not know is ignored, leaving the saved one in place.
    if ((mode.dmFields & DM_PAPERSIZE) && tq::pdf::FindPaperForm(mode.dmPaperSize) != nullptr)
        setup.paper = mode.dmPaperSize;
    // Any value other than landscape counts as portrait.
    if (mode.dmFields & DM_ORIENTATION)
        setup.orientation = mode.dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
}

void FillDevMode(const std::string& device, const tq::pdf::PrinterSetup& setup, DEVMODE& mode) {
    // Clearing the whole structure first also supplies the terminators: strncpy adds none when a
    // name fills its limit, and both copies below stop one byte short of the array.
    mode = DEVMODE{};
    std::strncpy(reinterpret_cast<char*>(mode.dmDeviceName), device.c_str(), CCHDEVICENAME - 1);
    mode.dmSpecVersion = 0x0320;
    mode.dmSize = sizeof(DEVMODE);
    mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY;
    mode.dmOrientation = setup.orientation;
    mode.dmPaperSize = setup.paper;
    mode.dmCopies = 1;
    mode.dmPrintQuality = tq::pdf::kDotsPerInch;
    // For an unknown paper the form name, width and length stay zero.
    if (const tq::pdf::PaperForm* form = tq::pdf::FindPaperForm(setup.paper)) {
        std::strncpy(reinterpret_cast<char*>(mode.dmFormName), form->name, CCHFORMNAME - 1);
        mode.dmPaperWidth = static_cast<short>(form->width);
        mode.dmPaperLength = static_cast<short>(form->height);
    }
}

constexpr PrinterDriver kDrivers[] = {
    {"PDF", ExtDeviceMode, DeviceMode, DeviceCapabilities},
};

}  // namespace

int ExtDeviceMode(HWND owner, HMODULE, LPDEVMODE out, LPSTR device, LPSTR, LPDEVMODE in, LPSTR, WORD mode) {
    if (mode == 0)
        return sizeof(DEVMODE);
    const std::string name = DeviceOf(device);
    SetupDialog state{tq::pdf::LoadPrinterSetup(name)};
    // Merged before the prompt, so the dialog opens with the caller's paper and orientation on top
    // of the saved set-up.
    if ((mode & DM_MODIFY) && in != nullptr)
        TakeDevMode(*in, state.setup);
    if (mode & DM_PROMPT) {
        // A dialog that could not be created answers something other than IDOK and is treated like
        // Cancel: nothing is saved and `out` stays untouched.
        const INT_PTR answer = DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_PDF_SETUP), owner, SetupDialogProc,
                                              reinterpret_cast<LPARAM>(&state));
        if (answer != IDOK)
            return IDCANCEL;
        // The set-up a person confirmed is the device's from now on.
        if (!tq::pdf::SavePrinterSetup(name, state.setup))
            return -1;
    }
    // Comes after the prompt so that `out` receives what was confirmed. With DM_MODIFY and DM_COPY
    // alone, the merged set-up is returned without being saved.
    if ((mode & DM_COPY) && out != nullptr)
        FillDevMode(name, state.setup, *out);
    // Without a prompt this is the one place that saves. A failure here returns -1 although `out`
    // may already be filled.
    if ((mode & DM_UPDATE) && !tq::pdf::SavePrinterSetup(name, state.setup))
        return -1;
    return IDOK;
}

// With neither `in` nor `out`, the saved set-up is the sole effect, and the caller does not learn
// whether it was confirmed.
void DeviceMode(HWND owner, HMODULE module, LPSTR device, LPSTR port) {
    ExtDeviceMode(owner, module, nullptr, device, port, nullptr, nullptr, DM_PROMPT);
}

namespace tq {

const PrinterDriver* FindPrinterDriver(LPCSTR name) {
    if (name == nullptr)
        return nullptr;
    std::string base = name;
    // "pdf.drv" has 7 characters and is cut to the 3 of "pdf", which then matches "PDF" without
    // regard to case.
    if (tq::EndsWithNoCase(base, ".drv"))
        base.resize(base.size() - 4);
    // The result points into the constant table, so it stays valid and must not be freed.
    for (const PrinterDriver& driver : kDrivers) {
        if (tq::EqualsNoCase(base, driver.name))
            return &driver;
    }
    return nullptr;
}

}  // namespace tq
