// The PDF printer's own side: its paper forms, the set-up it keeps between runs (paper,
// orientation, output folder, spooler queue, banding) and the names its documents get.
// Device contexts of the PDF driver measure by this set-up; the set-up dialog of the
// common-dialog layer edits it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/gdi/gdi_types.h"

namespace tq::pdf {

struct PaperForm {
    short id;          // DMPAPER_*
    const char* name;  // at most 63 characters
    int width;         // tenths of a millimetre, portrait
    int height;
};

// Letter, Legal, A3, A4, A5, in that order.
std::span<const PaperForm> PaperForms();
const PaperForm* FindPaperForm(int id);

struct PrinterSetup {
    short paper = DMPAPER_A4;
    short orientation = DMORIENT_PORTRAIT;
    std::string folder;  // where port output goes; the home folder when never chosen
    std::string queue;   // when set, finished documents go to `lp -d queue`
    bool banding = false;
    // Copies of each page the driver makes by itself when asked (SETCOPYCOUNT), 1..99:
    // plays a driver that repeats pages without the program drawing them again.
    int driverCopies = 1;
};

// Kept per device in TQPDF.INI of the settings folder; unknown values read as defaults.
PrinterSetup LoadPrinterSetup(std::string_view device);
bool SavePrinterSetup(std::string_view device, const PrinterSetup& setup);

// The printer's resolution and the page of a set-up in dots, landscape swapping the sides.
constexpr int kDotsPerInch = 300;
SIZE PageSizeDots(const PrinterSetup& setup);

// A file name (native, with ".pdf") made only of what is safe in a file name on any system:
// separators, control characters and : * ? " < > | go, leading dots and blanks too; a name
// left empty or made of dots becomes "Document". Never longer than 200 bytes.
std::string DocumentFileName(std::string_view ansiDocName);
// `folder`/`name`, or, when that exists, the name with a time stamp (and a counter).
std::string FreeOutputPath(const std::string& folder, const std::string& name);

}  // namespace tq::pdf
