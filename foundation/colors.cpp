/*
 * Converts colours between the library's byte order, Windows' order and INI text, copies palettes,
 * and keeps the display settings in one shared record. LoadDisplaySettings fills that record from
 * the INI file once; the getters do not load it, so they give the defaults until it has run. The
 * colour mode and export setters also write to the INI file, whereas the back colour is changed in
 * memory only.
 */
#include "foundation/colors.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/display_metrics.h"
#include "foundation/ini_profile.h"
#include "platform/gdi/palette.h"
#include "platform/kernel/ascii_case.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFFu;
constexpr std::size_t kMaxColorText = 79;

struct DisplaySettings {
    int colorMode = 1;
    int exportColor = 0;
    DWORD backColor = kWhite;
    int loaded = 0;
};

DisplaySettings g_display;

// Fields of a colour text, split at runs of blanks, tabs and line ends.
std::vector<std::string> Fields(LPCSTR text) {
    // Reads at most 79 characters, so the text needs no terminator within that length and anything
    // beyond it is ignored.
    const std::string copy(text, strnlen(text, kMaxColorText));
    std::vector<std::string> fields;
    std::string field;
    for (char c : copy) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!field.empty())
                fields.push_back(std::move(field));
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    if (!field.empty())
        fields.push_back(std::move(field));
    return fields;
}

DWORD Decimal(const std::string& field) {
    return static_cast<DWORD>(tq::DecimalPrefixToLong(field.c_str()));
}

}  // namespace

// Swaps the lowest and third bytes and keeps the other two: 0x00FF8040 becomes 0x004080FF. The
// swap is its own inverse, which is why ColorRefToColor can call it.
DWORD ColorToColorRef(DWORD color) {
    return (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

DWORD ColorRefToColor(DWORD colorRef) {
    return ColorToColorRef(colorRef);
}

// Null text and a bad hexadecimal digit give white, blank text gives 0 (black). "255 128 0" and
// "hFF8000" both give 0xFF8000. Fields after the third are ignored, and with two fields only the
// first is read.
DWORD ParseColorText(LPCSTR text) {
    if (!text)
        return kWhite;
    const std::vector<std::string> fields = Fields(text);
    if (fields.empty())
        return 0;
    if (fields.size() >= 3) {
        // Fields above 255 are not limited: they spill into the neighbouring bytes.
        return (Decimal(fields[0]) << 16) + (Decimal(fields[1]) << 8) + Decimal(fields[2]);
    }
    const std::string first = tq::AsciiLower(fields[0]);
    std::size_t digits = std::string::npos;
    if (first.rfind("0x", 0) == 0)
        digits = 2;
    else if (first.rfind("h", 0) == 0)
        digits = 1;
    if (digits == std::string::npos)
        return Decimal(first);
    DWORD value = 0;
    for (std::size_t i = digits; i < first.size(); ++i) {
        const char c = first[i];
        DWORD digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<DWORD>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<DWORD>(c - 'a' + 10);
        else
            return kWhite;
        value = (value << 4) | digit;
    }
    return value;
}

int FormatColorText(LPSTR out, DWORD color) {
    if (!out)
        return 0;
    // The longest text, "255 255 255", takes 11 characters and the terminator. The top byte of the
    // colour is dropped.
    std::snprintf(out, 12, "%u %u %u", static_cast<unsigned>((color >> 16) & 255),
                  static_cast<unsigned>((color >> 8) & 255), static_cast<unsigned>(color & 255));
    return 1;
}

int WriteColorSetting(LPCSTR key, DWORD color) {
    char text[12];
    FormatColorText(text, color);
    WriteAppIniString(key, text);
    return 1;
}

HPALETTE CopyPalette(HPALETTE palette) {
    // Without a buffer the call returns the number of entries. Zero must leave here, since count -
    // 1 below would wrap around.
    const UINT count = GetPaletteEntries(palette, 0, 0, nullptr);
    if (count == 0)
        return nullptr;
    // LOGPALETTE carries one entry itself; the rest follow it.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + (count - 1) * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(count);
    GetPaletteEntries(palette, 0, count, lp->palPalEntry);
    // Clears the flags so that the copy carries the colours alone. The caller owns the new
    // palette.
    for (UINT i = 0; i < count; ++i)
        lp->palPalEntry[i].peFlags = 0;
    return CreatePalette(lp);
}

void LoadDisplaySettings() {
    if (g_display.loaded)
        return;
    if (IsColorDisplay()) {
        // Just large enough for "color" and its terminator; any other text means black and white.
        char mode[6] = "";
        GetAppIniString("DisplayMode", mode, sizeof mode, "color");
        g_display.colorMode = tq::EqualsNoCase(mode, "color") ? 1 : 0;
        g_display.exportColor = GetAppIniBool("ExportColor", 0) ? 1 : 0;
        char back[20] = "";
        GetAppIniString("Back_Color", back, sizeof back, "");
        // An empty setting keeps the back colour already in place, white unless
        // SetDisplayBackColor changed it.
        if (back[0] != '\0')
            g_display.backColor = ParseColorText(back);
    } else {
        // Without a colour display the INI settings are not read at all; the export flag and back
        // colour stay as they are.
        g_display.colorMode = 0;
    }
    g_display.loaded = 1;
}

int GetDisplayColorMode() {
    return g_display.colorMode;
}

void SetDisplayColorMode(int color) {
    const int flag = color ? 1 : 0;
    // An unchanged mode is not written to the INI file.
    if (flag == g_display.colorMode)
        return;
    WriteAppIniString("DisplayMode", flag ? "color" : "bw");
    g_display.colorMode = flag;
}

int GetExportColorFlag() {
    return g_display.exportColor;
}

int SetExportColorFlag(int flag) {
    g_display.exportColor = flag ? 1 : 0;
    return WriteAppIniBool("ExportColor", g_display.exportColor);
}

void SetDisplayBackColor(DWORD color) {
    g_display.backColor = color;
}

namespace tq {

DWORD DisplayBackColor() {
    return g_display.backColor;
}

void ResetDisplaySettings() {
    g_display = DisplaySettings{};
}

}  // namespace tq
