// The current printer: its naming from the program's settings or WIN.INI, its measuring
// through the driver's escapes, and what is derived from the measures (margins by
// orientation, the printable rectangle, unit conversions).

#include "foundation/printer_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/font_table.h"
#include "foundation/ini_profile.h"
#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/profile.h"
#include "resources/printing_ids.h"

namespace {

// One process-wide record; tests start over with tq::ResetPrinterState().
PrinterSettings g_printer{};

constexpr int kInsetMm = 5;

// Cuts the text to size - 1 characters and terminates it; null counts as empty. The size must be
// at least 1, since size - 1 would wrap at zero, and the two buffers must not overlap.
void CopyText(char* to, std::size_t size, const char* from) {
    const char* text = from != nullptr ? from : "";
    const std::size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(to, text, length);
    to[length] = 0;
}

// Margins are whole millimetres and turn with the paper. Each origin shift is a margin less the
// driver's printing offset: in portrait a left margin of 8 with an offset of 5 gives 3. The
// orientation and the offsets must therefore be up to date before this runs.
void SetMargins(PrinterSettings& p) {
    if (p.landscape) {
        p.marginLeft = 9;
        p.marginRight = 9;
        p.marginTop = 11;
        p.marginBottom = 8;
        p.originShiftX = static_cast<SHORT>(p.marginRight - p.printingOffsetXMm);
        p.originShiftY = static_cast<SHORT>(p.marginBottom - p.printingOffsetYMm);
    } else {
        p.marginLeft = 8;
        p.marginRight = 11;
        p.marginTop = 9;
        p.marginBottom = 9;
        p.originShiftX = static_cast<SHORT>(p.marginLeft - p.printingOffsetXMm);
        p.originShiftY = static_cast<SHORT>(p.marginTop - p.printingOffsetYMm);
    }
}

void SetDefaults(PrinterSettings& p) {
    p = PrinterSettings{};
    p.toPort = 1;
    if (LoadString(nullptr, IDS_PRINTER_SEPARATOR, p.separator, sizeof p.separator) <= 0)
        CopyText(p.separator, sizeof p.separator, " on ");
    p.paperWidthMm = 210;
    p.paperHeightMm = 297;
    p.paperWidthInches = 210 / 25.4f;
    p.paperHeightInches = 297 / 25.4f;
    p.pageWidthDots = 2400;
    p.pageHeightDots = 3300;
    p.dpiX = p.dpiY = 300;
    p.scalingX = p.scalingY = 1;
    p.graphicsDpi = 300;
    p.fixedFlagA = 1;
    p.fixedFlagB = 0;
    // Comes last because it reads the orientation and offsets. Here both are zero, so the portrait
    // margins apply and the shifts are 8 and 9.
    SetMargins(p);
}

// The scaling factor arrives as a power of two, so 3 gives 8. A power outside 0 to 10 gives 1; the
// result is never 0, which matters because the graphics resolution is divided by it.
WORD ScalingOf(LONG power) {
    return power >= 0 && power < 11 ? static_cast<WORD>(1 << power) : 1;
}

// Escape answers in tenths of a millimetre, rounded to whole millimetres.
WORD ToMm(HDC dc, POINT pt, bool x) {
    // Relies on the context being in MM_LOMETRIC, where a unit is a tenth of a millimetre and y
    // grows upwards; the absolute value removes that sign. 2104 tenths give 210 and 2105 give 211.
    // The point is a copy, so the caller keeps its device units.
    DPtoLP(dc, &pt, 1);
    const LONG v = std::labs(x ? pt.x : pt.y);
    return static_cast<WORD>((v + 5) / 10);
}

int RoundHalfUp(double v) {
    return static_cast<int>(v + 0.5);
}

}  // namespace

// Runs once and returns 1 whether or not a printer is found. The program's own setting is tried
// first; if it names a printer that cannot be measured, the setting is blanked so that the next
// start goes straight to the Windows default.
int InitPrinterSettings() {
    PrinterSettings& p = g_printer;
    if (p.initialised)
        return 1;
    SetDefaults(p);
    bool found = false;
    if (LoadIniPrinter()) {
        if (MeasurePrinter(nullptr))
            found = true;
        else
            WriteAppIniString("Printer", "");
    }
    // The result is not needed: when measuring fails, the defaults set above simply stay in force.
    if (!found && LoadDefaultPrinter())
        MeasurePrinter(nullptr);
    p.initialised = 1;
    return 1;
}

// Splits "Laser,DRV,LPT1:" in place into device, driver and port. The first comma moves
// "DRV,LPT1:" into the driver field, and the second moves "LPT1:" on into the port. Further commas
// stay in the port text. An empty device or a lacking second part marks the printer as missing.
bool ParsePrinterSpec() {
    PrinterSettings& p = g_printer;
    if (p.device[0] == 0) {
        p.missing = 1;
        return false;
    }
    if (char* comma = std::strchr(p.device, ',')) {
        CopyText(p.driver, sizeof p.driver, comma + 1);
        *comma = 0;
    }
    // If the device held no comma, this examines whatever the driver field already contained,
    // which is why the loaders empty that field before they call.
    char* comma = std::strchr(p.driver, ',');
    if (comma == nullptr) {
        p.missing = 1;
        return false;
    }
    CopyText(p.port, sizeof p.port, comma + 1);
    *comma = 0;
    p.missing = 0;
    return true;
}

bool LoadIniPrinter() {
    PrinterSettings& p = g_printer;
    // Without this, a setting that holds just a device name could be paired with the driver of the
    // printer named before.
    p.driver[0] = 0;
    GetAppIniString("Printer", p.device, sizeof p.device, "");
    return ParsePrinterSpec();
}

bool LoadDefaultPrinter() {
    PrinterSettings& p = g_printer;
    p.driver[0] = 0;
    GetProfileString("WINDOWS", "DEVICE", "", p.device, sizeof p.device);
    if (p.device[0] == 0) {
        char keys[400];
        // A null key asks for the names of the section's keys, each ended by a zero, so reading
        // the buffer as one string yields the first installed device.
        GetProfileString("DEVICES", nullptr, "", keys, sizeof keys);
        if (keys[0] == 0) {
            p.missing = 1;
            return false;
        }
        CopyText(p.device, sizeof p.device, keys);
        char value[81];
        GetProfileString("DEVICES", keys, "", value, sizeof value);
        // The 1 is the comma, and the strict comparison leaves room for the terminator. In the
        // 81-byte field, 40 + 1 + 39 characters are joined but 40 + 1 + 40 are not; the name then
        // stays alone and parsing reports the printer as missing.
        if (value[0] != 0 && std::strlen(p.device) + 1 + std::strlen(value) < sizeof p.device) {
            std::strcat(p.device, ",");
            std::strcat(p.device, value);
        }
    }
    return ParsePrinterSpec();
}

// An entry "DRV,LPT1:,LPT2:" leaves "DRV" in value and "LPT1:,LPT2:" in ports, which may be null.
// An entry without a comma fails, and its text is still in value.
bool LookUpPrinterDriver(LPCSTR device, LPSTR value, LPSTR ports) {
    if (device == nullptr || value == nullptr)
        return false;
    GetProfileString("DEVICES", device, "", value, 81);
    char* comma = std::strchr(value, ',');
    if (value[0] == 0 || comma == nullptr)
        return false;
    if (ports != nullptr)
        CopyText(ports, 81, comma + 1);
    *comma = 0;
    return true;
}

// Writes the same comma-separated form that LoadIniPrinter splits. An empty port is replaced by
// the output file name, and a printer without a device or driver is not saved.
bool SavePrinterToIni() {
    const PrinterSettings& p = g_printer;
    if (p.device[0] == 0 || p.driver[0] == 0)
        return false;
    // The whole line is written: a long output file name must not come back cut.
    const std::string line =
        std::string(p.device) + "," + p.driver + "," + (p.port[0] != 0 ? p.port : p.outputFile);
    WriteAppIniString("Printer", line.c_str());
    return true;
}

// Gives null when no printer is named or a step fails. The caller owns the result and releases it
// with DeletePrinterContext, which also deletes the device context inside.
DrawingContext* CreatePrinterContext(int dcFlag) {
    const PrinterSettings& p = g_printer;
    if (p.missing || p.device[0] == 0)
        return nullptr;
    const char* output = p.toPort ? p.port : p.outputFile;
    HDC dc = dcFlag ? CreateDC(p.driver, p.device, output, nullptr)
                    : CreateIC(p.driver, p.device, output, nullptr);
    if (dc == nullptr)
        return nullptr;
    DrawingContext* ctx = tq::CreatePrinterDrawingContext(dc);
    // Nothing has taken over the device context yet, so it must be deleted here or it would leak.
    if (ctx == nullptr) {
        DeleteDC(dc);
        return nullptr;
    }
    ctx->color = 0;
    const float screen = GetScreenPixelsPerPoint();
    // The zoom is how many printer pixels stand for one screen pixel: 4 pixels per point on the
    // printer and 1.25 on the screen give 3.2. A screen measure of zero falls back to 1 to avoid
    // the division.
    ctx->zoom = screen > 0 ? GetPrinterPixelsPerPoint() / screen : 1.0f;
    return ctx;
}

// Refuses a context that was not made for a printer, so a screen context passed by mistake stays
// untouched.
bool DeletePrinterContext(DrawingContext* ctx) {
    if (ctx == nullptr || !ctx->printer || ctx->dc == nullptr)
        return false;
    if (ctx->zoomedFonts != nullptr)
        DeleteFontList(ctx->zoomedFonts);
    // The handle is taken out first because the structure holding it is freed before the device
    // context is deleted.
    HDC dc = ctx->dc;
    FreeDrawingContext(ctx);
    DeleteDC(dc);
    return true;
}

// Fails only when no information context can be had, and then the record is left as it was.
// Otherwise it refreshes the measures and then everything derived from them, in that order.
bool MeasurePrinter(HWND window) {
    PrinterSettings& p = g_printer;
    DrawingContext* ic = CreatePrinterContext(0);
    if (ic == nullptr)
        return false;
    HDC dc = ic->dc;
    // ToMm depends on this mode, so it must be set before the first answer is converted.
    SetMapMode(dc, MM_LOMETRIC);
    POINT page{};
    Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &page);
    const WORD widthMm = ToMm(dc, page, true), heightMm = ToMm(dc, page, false);
    POINT offset{};
    Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset);
    POINT scaling{};
    Escape(dc, GETSCALINGFACTOR, 0, nullptr, &scaling);
    // A driver that reports no paper keeps the defaults: the resolution divides by it.
    if (widthMm > 0 && heightMm > 0 && page.x > 0 && page.y > 0) {
        p.pageWidthDots = static_cast<WORD>(page.x);
        p.pageHeightDots = static_cast<WORD>(page.y);
        p.paperWidthMm = widthMm;
        p.paperHeightMm = heightMm;
        p.printingOffsetXMm = ToMm(dc, offset, true);
        p.printingOffsetYMm = ToMm(dc, offset, false);
        p.scalingX = ScalingOf(scaling.x);
        p.scalingY = ScalingOf(scaling.y);
        // Dots times 254 over millimetres is ten times the resolution, and adding 5 before
        // dividing by 10 rounds it. 2480 dots over 210 mm give 2999, then 300 dots per inch.
        p.dpiX = static_cast<WORD>((p.pageWidthDots * 254L / p.paperWidthMm + 5) / 10);
        p.dpiY = static_cast<WORD>((p.pageHeightDots * 254L / p.paperHeightMm + 5) / 10);
        // At 300 dots per inch, a scaling of 2 leaves 150 for graphics.
        p.graphicsDpi = static_cast<WORD>(p.dpiX / p.scalingX);
    }
    p.banding = (GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING) != 0;
    DeletePrinterContext(ic);
    // The orientation follows from the paper being wider than high, and must be set before the
    // margins that depend on it.
    p.landscape = p.paperHeightMm < p.paperWidthMm;
    SetMargins(p);
    p.paperWidthInches = p.paperWidthMm / 25.4f;
    p.paperHeightInches = p.paperHeightMm / 25.4f;
    LoadPaperLists(window);
    return true;
}

// The coordinates count from the corner inside the margins, not from the paper's edge. For
// portrait A4 the right edge is 210 - 8 - 11 - 5 = 186 and the bottom 297 - 9 - 9 - 5 = 274, with
// left and top at 5.
bool GetPrintableRectMm(RECT* out) {
    if (out == nullptr)
        return false;
    const PrinterSettings& p = g_printer;
    *out = RECT{kInsetMm, kInsetMm, p.paperWidthMm - p.marginLeft - p.marginRight - kInsetMm,
                p.paperHeightMm - p.marginTop - p.marginBottom - kInsetMm};
    return true;
}

bool GetPrintableRectDevice(RECT* out) {
    RECT mm;
    if (!GetPrintableRectMm(&mm))
        return false;
    const PrinterSettings& p = g_printer;
    // The shift is added in millimetres, before the conversion to dots. With a shift of 8 at 300
    // dots per inch, the left edge is 5 + 8 = 13 mm, which becomes 154 dots.
    const auto x = [&](LONG v) {
        return static_cast<SHORT>(MmToDotsX(static_cast<SHORT>(v + p.originShiftX)));
    };
    const auto y = [&](LONG v) {
        return static_cast<SHORT>(MmToDotsY(static_cast<SHORT>(v + p.originShiftY)));
    };
    *out = RECT{x(mm.left), y(mm.top), x(mm.right), y(mm.bottom)};
    return true;
}

LPSTR GetPrinterDisplayName(LPSTR buffer) {
    if (buffer == nullptr)
        return nullptr;
    const PrinterSettings& p = g_printer;
    const std::string name = std::string(p.device) + p.separator + p.port;
    CopyText(buffer, 164, name.c_str());
    return buffer;
}

LPSTR GetPaperOrientationText(LPSTR buffer) {
    if (buffer == nullptr)
        return nullptr;
    buffer[0] = 0;
    // The loaded string is a copy owned here, hence the FreeBlock below. If it cannot be loaded,
    // the buffer stays an empty string.
    LPSTR text = LoadStringCopy(g_printer.paperHeightMm < g_printer.paperWidthMm ? IDS_PAPER_LANDSCAPE
                                                                                 : IDS_PAPER_PORTRAIT);
    if (text != nullptr) {
        std::strcpy(buffer, text);
        FreeBlock(text);
    }
    return buffer;
}

int IsPrinterMissing() {
    return g_printer.missing;
}
LPCSTR GetPrinterDeviceName() {
    return g_printer.device;
}
int IsPrinterToPort() {
    return g_printer.toPort;
}
int GetPrinterPageWidthDots() {
    return g_printer.pageWidthDots;
}
int GetPrinterPageHeightDots() {
    return g_printer.pageHeightDots;
}
float GetPaperWidthInches() {
    return g_printer.paperWidthInches;
}
float GetPaperHeightInches() {
    return g_printer.paperHeightInches;
}
int GetPaperWidthMm() {
    return g_printer.paperWidthMm;
}
int GetPaperHeightMm() {
    return g_printer.paperHeightMm;
}
int GetPrintingOffsetXMm() {
    return g_printer.printingOffsetXMm;
}
int GetPrintingOffsetYMm() {
    return g_printer.printingOffsetYMm;
}
int IsPaperLandscape() {
    return g_printer.landscape;
}
int GetPrinterDpiX() {
    return g_printer.dpiX;
}
int GetPrinterDpiY() {
    return g_printer.dpiY;
}
int GetPrinterGraphicsDpiX() {
    return g_printer.graphicsDpi;
}
int PrinterNeedsBanding() {
    return g_printer.banding;
}
int GetPrintableInsetMm() {
    return kInsetMm;
}
int GetPrinterFixedFlagA() {
    return g_printer.fixedFlagA;
}
int GetPrinterFixedFlagB() {
    return g_printer.fixedFlagB;
}

int MmToDotsX(SHORT mm) {
    return RoundHalfUp(mm * static_cast<double>(g_printer.dpiX) / 25.4);
}
int MmToDotsY(SHORT mm) {
    return RoundHalfUp(mm * static_cast<double>(g_printer.dpiY) / 25.4);
}
// The resolution is zero between a reset and the next initialisation, so the conversions that
// divide by it return 0 then. At 300 dots per inch, 300 dots give 25 mm.
int DotsToMmX(SHORT dots) {
    return g_printer.dpiX ? RoundHalfUp(dots * 25.4 / g_printer.dpiX) : 0;
}
int DotsToMmY(SHORT dots) {
    return g_printer.dpiY ? RoundHalfUp(dots * 25.4 / g_printer.dpiY) : 0;
}
int InchesToDotsX(float inches) {
    return RoundHalfUp(g_printer.dpiX * static_cast<double>(inches));
}
int InchesToDotsY(float inches) {
    return RoundHalfUp(g_printer.dpiY * static_cast<double>(inches));
}
float DotsToInchesX(SHORT dots) {
    return g_printer.dpiX ? static_cast<float>(dots) / g_printer.dpiX : 0.0f;
}
float DotsToInchesY(SHORT dots) {
    return g_printer.dpiY ? static_cast<float>(dots) / g_printer.dpiY : 0.0f;
}

namespace tq {

PrinterSettings& MutablePrinterSettings() {
    return g_printer;
}

// Leaves all fields zero, not at the A4 defaults; those return with the next InitPrinterSettings,
// which runs in full because its flag is cleared too.
void ResetPrinterState() {
    g_printer = PrinterSettings{};
}

}  // namespace tq
