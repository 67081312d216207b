// The printer choice: the installed printers of WIN.INI, one entry per device and port,
// output to the port or to a file, and the driver's own set-up. Drivers are reached in the
// platform's driver table by name; nothing is ever loaded by a configured name.

#include <cstring>
#include <string>

#include "foundation/application.h"
#include "foundation/dialogs/dialog_controls.h"
#include "foundation/font_table.h"
#include "foundation/list_controls.h"
#include "foundation/modal_dialogs.h"
#include "foundation/printer_state.h"
#include "foundation/three_d_look.h"
#include "platform/commdlg/printer_setup.h"
#include "platform/windows.h"
#include "printing/print_jobs.h"
#include "resources/printing_ids.h"

namespace {

// The longest name in characters; buffers are one byte larger for the terminator.
constexpr int kNameLength = 80;

// Whether "&Setup ..." succeeded while the dialog was open; Cancel answers it.
int g_setupDone = 0;

// The target must hold 81 bytes. strncpy writes no terminator when the source has 80 characters or
// more, so the last byte is set by hand: a name of 85 characters keeps its first 80.
void CopyField(char* to, const std::string& from) {
    std::strncpy(to, from.c_str(), kNameLength);
    to[kNameLength] = 0;
}

void ShowOutputChoice(HWND dialog) {
    const PrinterSettings& p = tq::MutablePrinterSettings();
    if (p.toPort) {
        CheckRadioButton(dialog, IDC_PRINTER_TO_PORT, IDC_PRINTER_TO_FILE, IDC_PRINTER_TO_PORT);
        DisableDlgItem(dialog, IDC_PRINTER_FILE);
    } else {
        CheckRadioButton(dialog, IDC_PRINTER_TO_PORT, IDC_PRINTER_TO_FILE, IDC_PRINTER_TO_FILE);
        SetDlgText(dialog, IDC_PRINTER_FILE, p.outputFile);
    }
    SendDlgItemMessage(dialog, IDC_PRINTER_FILE, EM_LIMITTEXT, kNameLength, 0);
}

// The chosen device and the output: false (the dialog stays) when nothing usable is chosen.
bool TakeChoice(HWND dialog) {
    // The choice goes straight into the shared settings, with the device stored before the output
    // is looked at.
    if (!ReadPrinterChoice(dialog, IDC_PRINTER_LIST))
        return false;
    PrinterSettings& p = tq::MutablePrinterSettings();
    p.toPort = IsDlgButtonChecked(dialog, IDC_PRINTER_TO_PORT) == BST_CHECKED ? 1 : 0;
    if (!p.toPort) {
        // Output to a file needs a name; with an empty field the stored file name stays as it was.
        if (!CheckFieldNotEmpty(dialog, IDC_PRINTER_FILE, 1))
            return false;
        GetDlgText(dialog, IDC_PRINTER_FILE, p.outputFile, kNameLength + 1);
    }
    return true;
}

void OnChoiceInit(HWND dialog) {
    // The flag outlives the dialog, so an earlier set-up would otherwise make this dialog's Cancel
    // report a change.
    g_setupDone = 0;
    FillPrinterList(dialog, IDC_PRINTER_LIST);
    ShowOutputChoice(dialog);
}

void OnToFile(HWND dialog) {
    CheckRadioButton(dialog, IDC_PRINTER_TO_PORT, IDC_PRINTER_TO_FILE, IDC_PRINTER_TO_FILE);
    EnableDlgItem(dialog, IDC_PRINTER_FILE);
    // The stored name comes back here, since OnToPort empties only the field and not the setting.
    SetDlgText(dialog, IDC_PRINTER_FILE, tq::MutablePrinterSettings().outputFile);
    SetFocus(GetDlgItem(dialog, IDC_PRINTER_FILE));
}

void OnToPort(HWND dialog) {
    CheckRadioButton(dialog, IDC_PRINTER_TO_PORT, IDC_PRINTER_TO_FILE, IDC_PRINTER_TO_PORT);
    SetDlgText(dialog, IDC_PRINTER_FILE, "");
    DisableDlgItem(dialog, IDC_PRINTER_FILE);
}

// Only OK writes the choice to the profile; a refused choice leaves the dialog open.
void OnChoiceOk(HWND dialog) {
    if (!TakeChoice(dialog))
        return;
    SavePrinterToIni();
    EndDialog(dialog, 1);
}

// The driver's set-up works on the stored device and port, so the current selection has to be
// taken first.
void OnSetup(HWND dialog) {
    if (TakeChoice(dialog) && RunPrinterDriverSetup(dialog))
        g_setupDone = 1;
}

bool OnChoiceCommand(HWND dialog, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDC_PRINTER_TO_PORT:
            OnToPort(dialog);
            return true;
        case IDC_PRINTER_TO_FILE:
            OnToFile(dialog);
            return true;
        case IDOK:
            OnChoiceOk(dialog);
            return true;
        case IDC_PRINTER_SETUP:
            OnSetup(dialog);
            return true;
        case IDC_PRINTER_LIST:
            if (HIWORD(wParam) == LBN_DBLCLK)
                OnSetup(dialog);
            return true;
        case IDCANCEL:
            // After a successful set-up even Cancel answers 1, because the driver's settings have
            // changed and ChoosePrinter must measure the printer again.
            EndDialog(dialog, g_setupDone);
            return true;
        default:
            return false;
    }
}

}  // namespace

INT_PTR ChoosePrinter(HWND window) {
    const INT_PTR result = RunModalDialog(window, PrinterChoiceDialogProc, IDD_PRINTER_CHOICE);
    // Measures and printer fonts belong to the previous device or set-up, so both are renewed on
    // any nonzero result.
    if (result != 0) {
        MeasurePrinter(window);
        ReloadPrinterFontList();
    }
    return result;
}

INT_PTR CALLBACK PrinterChoiceDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    switch (msg) {
        case WM_INITDIALOG:
            OnChoiceInit(dialog);
            return TRUE;
        case WM_COMMAND:
            return OnChoiceCommand(dialog, wParam) ? TRUE : FALSE;
        default:
            return FALSE;
    }
}

// Adds one entry per device and port and selects the one matching the current settings. The answer
// is 1 even for an empty list.
int FillPrinterList(HWND dialog, int listId) {
    const PrinterSettings& p = tq::MutablePrinterSettings();
    char keys[400];
    // With no key given, the call returns the section's key names, each ended by a null and the
    // list by one more; names that do not fit into 400 bytes are not listed.
    GetProfileString("DEVICES", nullptr, "", keys, sizeof keys);
    // Counts the entries added and serves as the list position, so the list box has to keep the
    // order of insertion.
    int index = 0;
    for (const char* device = keys; *device != 0; device += std::strlen(device) + 1) {
        char value[kNameLength + 1], ports[kNameLength + 1];
        if (!LookUpPrinterDriver(device, value, ports))
            continue;
        std::string rest = ports;
        std::size_t start = 0;
        // Splits the ports at commas and drops leading blanks: "LPT1:, FILE:" gives "LPT1:" and
        // "FILE:". Equality is allowed so that a trailing comma yields one last empty piece, which
        // is skipped without advancing the index.
        while (start <= rest.size()) {
            const std::size_t comma = rest.find(',', start);
            std::string port =
                rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            const std::size_t first = port.find_first_not_of(' ');
            port = first == std::string::npos ? std::string() : port.substr(first);
            if (!port.empty()) {
                const std::string entry = std::string(device) + p.separator + port;
                ListBoxAddString(dialog, listId, entry.c_str());
                if (std::strcmp(device, p.device) == 0 && port == p.port)
                    ListBoxSetCurSel(dialog, listId, index);
                ++index;
            }
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return 1;
}

// The reverse of the entries built by FillPrinterList. The settings change only after every check
// has passed, so false leaves them as they were.
bool ReadPrinterChoice(HWND dialog, int listId) {
    char entry[kNameLength + 1] = "";
    if (ListBoxGetSelText(dialog, listId, entry, kNameLength) <= 0 || entry[0] == 0)
        return false;
    PrinterSettings& p = tq::MutablePrinterSettings();
    // Device names may hold the separator themselves; ports never do.
    const std::string text = entry;
    // Searching from the end keeps a separator inside the device name: with " on " between the
    // parts, "Desk on Hall on LPT1:" gives "Desk on Hall" and "LPT1:".
    const std::size_t at = text.rfind(p.separator);
    // An empty separator would match at the very end and leave the port empty, so it is refused.
    if (at == std::string::npos || p.separator[0] == 0)
        return false;
    const std::string device = text.substr(0, at);
    const std::string port = text.substr(at + std::strlen(p.separator));
    char driver[kNameLength + 1];
    // The driver is looked up again from the device name, because the list entry does not carry
    // it.
    if (!LookUpPrinterDriver(device.c_str(), driver, nullptr))
        return false;
    CopyField(p.device, device);
    CopyField(p.driver, driver);
    CopyField(p.port, port);
    p.missing = 0;
    return true;
}

// Prefers the driver's extended entry, which reports the user's answer, and falls back on the
// plain one. True means that the set-up ran and, with the extended entry, was confirmed.
bool RunPrinterDriverSetup(HWND dialog) {
    PrinterSettings& p = tq::MutablePrinterSettings();
    const PrinterDriver* driver = tq::FindPrinterDriver(p.driver);
    if (driver == nullptr)
        return false;
    char port[kNameLength + 1];
    // The driver gets a copy it may write to; for output to a file the file name stands in for the
    // port.
    CopyField(port, p.toPort ? p.port : p.outputFile);
    if (driver->extDeviceMode != nullptr) {
        // With mode 0 the driver shows nothing and returns the bytes its settings need, which may
        // exceed DEVMODE because of private data at the end.
        const int size = driver->extDeviceMode(dialog, nullptr, nullptr, p.device, port, nullptr, nullptr, 0);
        // This also catches zero and negative error answers before the size is used for an
        // allocation.
        if (size < 124)
            return false;
        std::string buffer(static_cast<std::size_t>(size), '\0');
        auto* mode = reinterpret_cast<DEVMODE*>(buffer.data());
        // The same buffer is input and output: DM_PROMPT shows the driver's dialog and DM_COPY
        // writes the user's settings back into it.
        if (driver->extDeviceMode(dialog, nullptr, mode, p.device, port, mode, nullptr,
                                  DM_PROMPT | DM_COPY) != IDOK)
            return false;
        // A third call without a dialog takes the confirmed settings as input and makes them the
        // printer's stored defaults.
        driver->extDeviceMode(dialog, nullptr, mode, p.device, port, mode, nullptr, DM_UPDATE | DM_MODIFY);
        return true;
    }
    if (driver->deviceMode == nullptr)
        return false;
    // This entry gives no result to test, so having called it counts as success.
    driver->deviceMode(dialog, nullptr, p.device, port);
    return true;
}
