// The papers the current printer's driver offers: ids, names and sizes, in the driver's
// order, replaced as a whole by each load.

#include <vector>

#include "foundation/printer_state.h"
#include "platform/commdlg/printer_setup.h"

namespace {

struct PaperLists {
    std::vector<WORD> ids;
    std::vector<char> names;  // 64 characters each
    std::vector<LONG> sizes;  // width, height
};

// Replaced by every LoadPaperLists; tests start over with tq::ForgetPaperLists().
PaperLists& Papers() {
    static PaperLists papers;
    return papers;
}

}  // namespace

bool LoadPaperLists(HWND) {
    const PrinterSettings& p = tq::MutablePrinterSettings();
    const PrinterDriver* driver = tq::FindPrinterDriver(p.driver);
    if (driver == nullptr || driver->deviceCapabilities == nullptr)
        return false;
    const char* port = p.toPort ? p.port : p.outputFile;
    const DWORD count = driver->deviceCapabilities(p.device, port, DC_PAPERNAMES, nullptr, nullptr);
    if (count == 0 || count == static_cast<DWORD>(-1))
        return false;
    PaperLists lists;
    lists.ids.resize(count);
    lists.names.resize(count * 64);
    lists.sizes.resize(count * 2);
    driver->deviceCapabilities(p.device, port, DC_PAPERS, reinterpret_cast<LPSTR>(lists.ids.data()), nullptr);
    driver->deviceCapabilities(p.device, port, DC_PAPERNAMES, lists.names.data(), nullptr);
    driver->deviceCapabilities(p.device, port, DC_PAPERSIZE, reinterpret_cast<LPSTR>(lists.sizes.data()),
                               nullptr);
    Papers() = std::move(lists);
    return true;
}

int GetPaperCount() {
    return static_cast<int>(Papers().ids.size());
}

const WORD* GetPaperIds() {
    return Papers().ids.empty() ? nullptr : Papers().ids.data();
}

const char* GetPaperNames() {
    return Papers().names.empty() ? nullptr : Papers().names.data();
}

const LONG* GetPaperSizes() {
    return Papers().sizes.empty() ? nullptr : Papers().sizes.data();
}

namespace tq {

void ForgetPaperLists() {
    Papers() = PaperLists{};
}

}  // namespace tq
