// The program's shared fonts: one record per description with a reference count, so that
// windows and drawing contexts share a font instead of each making its own. Display and
// printer font lists, zoomed copies and the INI form of descriptors sit beside the table
// because they all answer the same question: which font a description stands for.

#include "foundation/font_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/application_closing.h"
#include "foundation/ini_profile.h"
#include "foundation/memory_block.h"
#include "foundation/printer_state.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/text.h"
#include "resources/drawing_ids.h"

namespace {

// The cap on the sizes kept for one face. BuildFontFaceList reserves this many, and
// AddFontSizesCallback ends the enumeration once the list is that long.
constexpr size_t kMaxSizes = 128;
// Point sizes offered for a face that is not a raster font, since such a face has no sizes of its
// own to enumerate. The order is ascending, as in the lists built for raster faces.
constexpr LONG kSizeLadder[] = {4,  5,  6,  7,  8,  9,  10, 11,  12,  14,  16,  18,  20,  24,  28,  32,  36,
                                40, 48, 56, 64, 72, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 256};

// The shared state of all functions below. The flags say whether the table and the lists stand for
// something: a list that is empty because it was freed differs from one that was built.
struct Fonts {
    FontTable table;
    bool tableMade = false;
    FontFaceList screen;
    FontFaceList printer;
    bool screenBuilt = false;
    bool printerBuilt = false;
    // Until a device has been asked, both ratios assume 96 pixels per inch, which is 1.333 pixels
    // for each point.
    float screenPixelsPerPoint = 96.0f / 72.0f;
    float printerPixelsPerPoint = 96.0f / 72.0f;
    int wysiwyg = 1;
    FontDescriptor defaultDesc{"Arial", 8, 0};
    HFONT defaultFont = nullptr;
    bool done = false;
    FontDescriptor lastChosen{"Arial", 8, 0};
};

// The state is made at the first call, so code that runs before main can use it too.
Fonts& F() {
    static Fonts fonts;
    return fonts;
}

// The pointer leads into the table's vector, so it must not be kept across AcquireFont,
// ReleaseFont or DeleteAllFonts, which add or remove records.
FontRecord* FindRecord(HFONT font) {
    if (font == nullptr)
        return nullptr;
    for (FontRecord& r : F().table) {
        if (r.font == font)
            return &r;
    }
    return nullptr;
}

// Looks in the active list, so the answer for the same name can change with the WYSIWYG flag and
// with the printer. Names are compared with regard to case.
const FontFaceRecord* FindFace(LPCSTR face) {
    if (face == nullptr)
        return nullptr;
    const FontFaceList* list = GetActiveFontList();
    for (const FontFaceRecord& f : *list) {
        if (std::strcmp(f.face, face) == 0)
            return &f;
    }
    return nullptr;
}

// Truncated to 16 bits, as the height field of the original font records was.
LONG Height16(float product) {
    // The fraction is dropped, not rounded: 8 points at 96 pixels per inch give 10.67, and so a
    // height of 10.
    return static_cast<SHORT>(static_cast<LONG>(product));
}

}  // namespace

namespace tq {

void SetLastChosenFont(const FontDescriptor& desc) {
    F().lastChosen = desc;
}

}  // namespace tq

// Can be called again: it does nothing once it has succeeded, and after a failure it goes through
// every step anew. The order matters, because reading the font setting checks the face against the
// active list, and that needs both lists and the WYSIWYG flag.
int InitFontTables(int) {
    Fonts& f = F();
    if (f.done)
        return 1;
    const int screen = LoadScreenFontList();
    const int printer = LoadPrinterFontList();
    f.wysiwyg = GetAppIniBool("Wysiwyg", 1) ? 1 : 0;
    FontDescriptor desc{};
    LoadFontSetting("Text_Font", desc.face, &desc.size, &desc.style);
    f.defaultDesc = desc;
    HFONT font = AcquireFont(&desc);
    // AcquireFont counts no reference for its caller, so the default font takes its own here. On a
    // repeated run that finds the same font, the count stays as it is.
    f.defaultFont = ReplaceFontReference(f.defaultFont, font);
    // LoadPrinterFontList answers 1 without a printer as well, so a machine that has none still
    // completes the start.
    f.done = screen != 0 && printer != 0;
    return f.done ? 1 : 0;
}

// Deletes the fonts whatever their reference counts are, so no handle from the table may be used
// afterwards. Clearing the done flag lets InitFontTables build everything again.
int FreeFontTables() {
    FreeScreenFontList();
    FreePrinterFontList();
    DeleteAllFonts();
    F().defaultFont = nullptr;
    F().done = false;
    return 1;
}

// Answers the font of an equal description (face, size and style all the same) or makes a new one.
// The caller gets no reference: it has to call AddFontReference or ReplaceFontReference to keep
// the font, or another holder's ReleaseFont may delete it.
HFONT AcquireFont(const FontDescriptor* desc) {
    if (desc == nullptr)
        return nullptr;
    Fonts& f = F();
    if (!f.tableMade) {
        f.table.reserve(8);
        f.tableMade = true;
    }
    // The loop leaves an id above every id in the table: for records 1 and 5 it goes 1, 2, 5, 6,
    // and the new font gets 6. The id of a released font can be given out again if it was the
    // highest.
    LONG id = 1;
    for (const FontRecord& r : f.table) {
        id = std::max(id, r.id);
        if (std::strcmp(r.desc.face, desc->face) == 0 && r.desc.size == desc->size &&
            r.desc.style == desc->style) {
            return r.font;
        }
        ++id;
    }
    FontRecord r{};
    r.desc = *desc;
    r.desc.face[sizeof r.desc.face - 1] = '\0';
    r.font = CreateFontFromDescriptor(desc);
    r.id = id;
    // -1 means that the font has no number in a file; SetFontFileId gives it one.
    r.fileId = -1;
    f.table.push_back(r);
    return r.font;
}

int AddFontReference(HFONT font) {
    FontRecord* r = FindRecord(font);
    if (r == nullptr)
        return 0;
    ++r->references;
    return 1;
}

// Drops one reference and deletes the font when none is left. A font that never had a reference is
// deleted by its first release. A handle that is not in the table is left alone, though the answer
// is 1.
int ReleaseFont(HFONT font) {
    Fonts& f = F();
    // While the application closes, nothing is released one by one; DeleteAllFonts deletes what
    // the table still holds.
    if (!f.tableMade || font == nullptr || IsApplicationClosing())
        return 0;
    for (auto it = f.table.begin(); it != f.table.end(); ++it) {
        if (it->font != font)
            continue;
        if (it->references > 0)
            --it->references;
        // The iterator is dead after the erase, which is fine because the function returns without
        // going on in the loop. The default font is forgotten along with its record, so that
        // GetDefaultTextFont does not hand out a deleted handle.
        if (it->references == 0) {
            DeleteObject(font);
            f.table.erase(it);
            if (f.defaultFont == font)
                f.defaultFont = nullptr;
        }
        return 1;
    }
    return 1;
}

// For a holder that stores a font handle: it passes the old and the new one and stores the result.
// A null new font keeps the old one, and the same font leaves the count unchanged, so a failed
// AcquireFont does not cost the holder its font.
HFONT ReplaceFontReference(HFONT oldFont, HFONT newFont) {
    if (newFont == nullptr || newFont == oldFont)
        return oldFont;
    AddFontReference(newFont);
    if (oldFont != nullptr)
        ReleaseFont(oldFont);
    return newFont;
}

// Knows the fonts of the table alone; a font made elsewhere, such as a zoomed copy, answers 0 and
// leaves the output untouched.
int DescribeFont(HFONT font, FontDescriptor* out) {
    const FontRecord* r = FindRecord(font);
    if (r == nullptr || out == nullptr)
        return 0;
    *out = r->desc;
    return 1;
}

LONG GetFontId(HFONT font) {
    const FontRecord* r = FindRecord(font);
    return r != nullptr ? r->id : -1;
}

// Ties a font to the number it has in a file, so that FindFontByFileId can turn that number back
// into a handle. Negative numbers are refused because -1 marks a font without one.
int SetFontFileId(HFONT font, LONG fileId) {
    FontRecord* r = fileId >= 0 ? FindRecord(font) : nullptr;
    if (r == nullptr)
        return 0;
    r->fileId = fileId;
    return 1;
}

// Has to run before the numbers of another file are set, or a number left over from the earlier
// file could be found first.
void ClearFontFileIds() {
    for (FontRecord& r : F().table)
        r.fileId = -1;
}

// An unknown or negative number gives the default font, which can be null. No reference is added
// for the caller.
HFONT FindFontByFileId(LONG fileId) {
    if (fileId >= 0) {
        for (const FontRecord& r : F().table) {
            if (r.fileId != -1 && r.fileId == fileId)
                return r.font;
        }
    }
    return GetDefaultTextFont();
}

int DeleteAllFonts() {
    Fonts& f = F();
    if (!f.tableMade)
        return 0;
    for (const FontRecord& r : f.table) {
        // A record can hold a null font, because AcquireFont also stores the result for a
        // description with an empty face.
        if (r.font != nullptr)
            DeleteObject(r.font);
    }
    // Swapping with an empty table gives the memory back, which clear() would keep.
    FontTable().swap(f.table);
    f.tableMade = false;
    f.defaultFont = nullptr;
    return 1;
}

// The new font belongs to the caller and is not entered in the table; AcquireFont does that. The
// regular bit wins over all the others, so regular with bold gives a plain font.
HFONT CreateFontFromDescriptor(const FontDescriptor* desc) {
    if (desc == nullptr || desc->face[0] == '\0')
        return nullptr;
    const FontFaceRecord* face = FindFace(desc->face);
    const DWORD s = desc->style;
    const bool regular = (s & FONT_STYLE_REGULAR) != 0;
    LOGFONT lf{};
    // A negative height asks GDI for the height of the characters without the internal leading,
    // which is what a point size means. 8 points at 96 pixels per inch become -10.
    lf.lfHeight = -Height16(GetScreenPixelsPerPoint() * static_cast<float>(desc->size));
    lf.lfWeight = (regular || (s & FONT_STYLE_BOLD) == 0) ? FW_NORMAL : FW_BOLD;
    lf.lfItalic = !regular && (s & FONT_STYLE_ITALIC) != 0;
    lf.lfUnderline = !regular && (s & FONT_STYLE_UNDERLINE) != 0;
    lf.lfStrikeOut = !regular && (s & FONT_STYLE_STRIKEOUT) != 0;
    // A face missing from the active list gets 0 for both values, and the font mapper then decides
    // by the rest of the description.
    lf.lfCharSet = face != nullptr ? static_cast<BYTE>(face->charSet) : 0;
    lf.lfPitchAndFamily = face != nullptr ? static_cast<BYTE>(face->pitchAndFamily) : 0;
    lf.lfOutPrecision = OUT_DEVICE_PRECIS;
    lf.lfClipPrecision = 0;
    lf.lfQuality = PROOF_QUALITY;
    CopyStringN(lf.lfFaceName, desc->face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// Makes a separate font that the caller must delete.
HFONT CreateZoomedFont(HFONT font, float zoom) {
    if (font == nullptr)
        return nullptr;
    LOGFONT lf{};
    if (GetObject(font, sizeof lf, &lf) == 0)
        return nullptr;
    // Height16 cuts the fraction off, so adding 0.4 raises a height whose fraction is 0.6 or more:
    // 10 points at zoom 1.1 give 14.67, then 15.07, and so 15. At zoom 1 nothing is added, and the
    // height stays that of the original font.
    const float add = zoom != 1.0f ? 0.4f : 0.0f;
    if (const FontRecord* r = FindRecord(font)) {
        // Starts from the point size, not from the height already cut to whole pixels. For 8
        // points at zoom 2 this gives 21 (10.67 * 2 + 0.4), where doubling the stored height of 10
        // would give 20.
        lf.lfHeight = -Height16(GetScreenPixelsPerPoint() * static_cast<float>(r->desc.size) * zoom + add);
    } else {
        // A foreign font keeps the sign of its own height: cell or character height alike.
        const float h = static_cast<float>(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight);
        const LONG zoomed = Height16(h * zoom + add);
        lf.lfHeight = lf.lfHeight < 0 ? -zoomed : zoomed;
    }
    // GDI takes a height of 0 as a request for its default height, which would make a tiny zoom
    // show large text.
    if (lf.lfHeight == 0)
        lf.lfHeight = 1;
    // Width 0 lets GDI choose the width that suits the new height; the old width would distort the
    // letters.
    lf.lfWidth = 0;
    return CreateFontIndirect(&lf);
}

ZoomedFontList* CreateZoomedFontList() {
    auto* list = new ZoomedFontList();
    list->reserve(4);
    return list;
}

int DestroyZoomedFontList(ZoomedFontList* list) {
    DeleteFontList(list);
    delete list;
    return 1;
}

// Deletes the zoomed copies and empties the list, which can then be filled again. The original
// fonts are not touched, since the list holds no reference to them.
int DeleteFontList(ZoomedFontList* list) {
    if (list == nullptr)
        return 1;
    for (const ZoomedFont& z : *list) {
        if (z.zoomed != nullptr && z.zoomed != z.font)
            DeleteObject(z.zoomed);
    }
    list->clear();
    return 1;
}

// The lookup goes by the font alone, so one list serves one zoom. When the zoom changes, the list
// must be emptied with DeleteFontList first, or copies of the old size come back. The list owns
// the copies it answers; the caller must not delete them.
HFONT GetZoomedFont(ZoomedFontList* list, HFONT font, float zoom) {
    if (zoom == 1.0f || list == nullptr || font == nullptr)
        return font;
    for (const ZoomedFont& z : *list) {
        if (z.font == font)
            return z.zoomed;
    }
    return AddZoomedFont(list, font, zoom);
}

HFONT AddZoomedFont(ZoomedFontList* list, HFONT font, float zoom) {
    if (list == nullptr)
        return font;
    HFONT zoomed = CreateZoomedFont(font, zoom);
    // A failure falls back to the unzoomed font and is not stored, so the next call tries again.
    if (zoomed == nullptr)
        return font;
    list->push_back(ZoomedFont{font, zoomed});
    return zoomed;
}

HFONT GetDefaultTextFont() {
    return F().defaultFont;
}

int GetDefaultTextFontDescriptor(FontDescriptor* out) {
    if (out == nullptr)
        return 0;
    *out = F().defaultDesc;
    return 1;
}

HFONT ReplaceDefaultTextFont(const FontDescriptor* desc) {
    if (desc == nullptr)
        return F().defaultFont;
    Fonts& f = F();
    f.defaultDesc = *desc;
    // The new font gets its reference before the old one is released. Releasing the old font may
    // clear defaultFont, and the assignment then sets it to the new one.
    f.defaultFont = ReplaceFontReference(f.defaultFont, AcquireFont(desc));
    return f.defaultFont;
}

// Fills the outputs from the INI entry, or with Arial at about 8 points when the entry is missing
// or cannot be read. The entry holds twice the point size, which is why the parser is told to
// halve it.
int LoadFontSetting(LPCSTR key, LPSTR face, LONG* size, DWORD* style) {
    if (key == nullptr || face == nullptr || size == nullptr || style == nullptr)
        return 0;
    char text[81] = "";
    GetAppIniString(key, text, sizeof text, "");
    if (text[0] != '\0' && ParseFontDescriptor(face, size, style, text, 1))
        return 1;
    *size = 8;
    *style = 0;
    // The size of 8 has to be set before this call, which moves it to the nearest size that Arial
    // has.
    UseArialFallback(face, size);
    return 1;
}

// Writes what LoadFontSetting reads: face, doubled size and, where there is a style, its letters.
// Arial at 8 points in bold becomes "Arial,16,B". Only a font of the table can be saved.
int SaveFontSetting(LPCSTR key, HFONT font) {
    FontDescriptor d{};
    if (key == nullptr || !DescribeFont(font, &d))
        return 0;
    char text[80];
    std::snprintf(text, sizeof text, "%s,%ld", d.face, static_cast<long>(d.size) * 2);
    char letters[8];
    if (FormatFontStyleLetters(letters, d.style)) {
        AppendStringSafe(text, ",");
        AppendStringSafe(text, letters);
    }
    WriteAppIniString(key, text);
    return 1;
}

// Reads "face,size[,style letters]" from at most 80 characters of the text. The outputs are
// written after the last check that can fail, so a 0 leaves them as they were. With halving, "
// Arial ,  16 , B" gives Arial, 8 and bold.
int ParseFontDescriptor(LPSTR face, LONG* size, DWORD* style, LPCSTR text, int halve) {
    if (face == nullptr || size == nullptr || style == nullptr || text == nullptr)
        return 0;
    std::string t(text, strnlen(text, 80));
    for (char& c : t) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    // Leading and trailing blanks go and runs of blanks shrink to one, so the steps below meet at
    // most one blank in a row.
    std::string norm;
    for (char c : t) {
        if (c == ' ' && (norm.empty() || norm.back() == ' '))
            continue;
        norm += c;
    }
    while (!norm.empty() && norm.back() == ' ')
        norm.pop_back();

    const size_t comma = norm.find(',');
    if (comma == std::string::npos)
        return 0;
    std::string name = norm.substr(0, std::min<size_t>(comma, 32));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    while (!name.empty() && name.front() == ' ')
        name.erase(0, 1);
    if (name.empty())
        return 0;

    size_t pos = comma + 1;
    while (pos < norm.size() && norm[pos] == ' ')
        ++pos;
    // The number ends at a blank or a comma. Style letters are then sought after the next comma
    // from there, so "16 , B" works as well as "16,B".
    const size_t end = norm.find_first_of(", ", pos);
    const std::string number = norm.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (number.empty())
        return 0;
    LONG n = tq::DecimalPrefixToLong(number.c_str());
    // The range applies to the number as written, before halving: halved sizes run from 4 to 72,
    // and a number outside the range counts as 8.
    if (n < 8 || n > 144)
        n = 8;
    if (halve)
        n /= 2;

    CopyStringN(face, name.c_str(), 32);
    *size = n;
    // May replace the face by Arial and move the size to one that the face has. Its result is not
    // needed, since the values remain usable as a request either way.
    ValidateFontChoice(face, size);

    *style = 0;
    if (end != std::string::npos) {
        const size_t third = norm.find(',', end);
        if (third != std::string::npos) {
            std::string letters = norm.substr(third + 1);
            *style = ParseFontStyleLetters(letters.data());
        }
    }
    return 1;
}

// Changes the text to capitals in place, so it needs a writable buffer. Unknown characters, blanks
// among them, are passed over.
DWORD ParseFontStyleLetters(LPSTR letters) {
    if (letters == nullptr)
        return 0;
    DWORD style = 0;
    for (char* p = letters; *p != '\0'; ++p) {
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
        switch (*p) {
            case 'B':
                style |= FONT_STYLE_BOLD;
                break;
            case 'I':
                style |= FONT_STYLE_ITALIC;
                break;
            case 'U':
                style |= FONT_STYLE_UNDERLINE;
                break;
            case 'S':
                style |= FONT_STYLE_STRIKEOUT;
                break;
            case 'N':
                // Ends the reading and drops the styles found so far: "BIN" is plain regular.
                return FONT_STYLE_REGULAR;
            default:
                break;
        }
    }
    return style;
}

// The buffer needs room for five letters and the terminator. Style 0 gives an empty text and the
// answer 0, by which SaveFontSetting knows to leave out the last comma.
int FormatFontStyleLetters(LPSTR out, DWORD style) {
    if (out == nullptr)
        return 0;
    static const struct {
        DWORD bit;
        char letter;
    } kLetters[] = {{FONT_STYLE_REGULAR, 'N'},
                    {FONT_STYLE_BOLD, 'B'},
                    {FONT_STYLE_ITALIC, 'I'},
                    {FONT_STYLE_UNDERLINE, 'U'},
                    {FONT_STYLE_STRIKEOUT, 'S'}};
    char* p = out;
    for (const auto& l : kLetters) {
        if (style & l.bit)
            *p++ = l.letter;
    }
    *p = '\0';
    return style == 0 ? 0 : 1;
}

// Builds a text for display, such as the face, the size and then the style names from the string
// resources. No length is passed, so the caller's buffer must have room for all of them.
int FormatFontDescription(LPSTR out, HFONT font) {
    FontDescriptor d{};
    if (out == nullptr || !DescribeFont(font, &d))
        return 0;
    std::sprintf(out, "%s %ld", d.face, static_cast<long>(d.size));
    if (d.style == 0 || d.style == FONT_STYLE_REGULAR) {
        AppendFontStyleName(out, IDS_FONT_STYLE_REGULAR);
        return 1;
    }
    if (d.style & FONT_STYLE_BOLD)
        AppendFontStyleName(out, IDS_FONT_STYLE_BOLD);
    if (d.style & FONT_STYLE_ITALIC)
        AppendFontStyleName(out, IDS_FONT_STYLE_ITALIC);
    if (d.style & FONT_STYLE_UNDERLINE)
        AppendFontStyleName(out, IDS_FONT_STYLE_UNDERLINE);
    if (d.style & FONT_STYLE_STRIKEOUT)
        AppendFontStyleName(out, IDS_FONT_STYLE_STRIKEOUT);
    return 1;
}

int AppendFontStyleName(LPSTR text, UINT stringId) {
    if (text == nullptr)
        return 0;
    // The name is loaded before the comma is appended, so a string that cannot be loaded leaves
    // the text without a dangling separator. The copy is a memory block that must be freed here.
    LPSTR name = LoadStringCopy(stringId);
    if (name == nullptr)
        return 0;
    AppendStringSafe(text, ", ");
    AppendStringSafe(text, name);
    FreeBlock(name);
    return 1;
}

int LoadScreenFontList(int) {
    Fonts& f = F();
    // An information context is enough, because the device is queried and nothing is drawn. The
    // old list is freed after this succeeds, so a failure keeps it.
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (ic == nullptr)
        return 0;
    FreeScreenFontList();
    f.screen.reserve(16);
    const int ok = BuildFontFaceList(ic, &f.screen);
    if (ok) {
        f.screen.shrink_to_fit();
        f.screenPixelsPerPoint = static_cast<float>(GetDeviceCaps(ic, LOGPIXELSY)) / 72.0f;
        f.screenBuilt = true;
    } else {
        FontFaceList().swap(f.screen);
    }
    DeleteDC(ic);
    return ok;
}

// Answers 1 even when there is no printer or no context for it. The list then stays unbuilt and
// GetActiveFontList falls back to the screen fonts.
int LoadPrinterFontList(int) {
    Fonts& f = F();
    if (IsPrinterMissing())
        return 1;
    FreePrinterFontList();
    f.printer.reserve(16);
    DrawingContext* ic = CreatePrinterContext(0);
    if (ic == nullptr)
        return 1;
    BuildFontFaceList(ic->dc, &f.printer);
    f.printerPixelsPerPoint = static_cast<float>(GetDeviceCaps(ic->dc, LOGPIXELSY)) / 72.0f;
    f.printerBuilt = true;
    DeletePrinterContext(ic);
    return 1;
}

int ReloadPrinterFontList(int) {
    // LoadPrinterFontList returns before freeing anything when the printer is missing, so the list
    // of the former printer has to go here.
    FreePrinterFontList();
    return LoadPrinterFontList();
}

int FreeScreenFontList() {
    FontFaceList().swap(F().screen);
    F().screenBuilt = false;
    return 1;
}

int FreePrinterFontList() {
    FontFaceList().swap(F().printer);
    F().printerBuilt = false;
    return 1;
}

FontFaceList* GetScreenFontList() {
    return &F().screen;
}
FontFaceList* GetPrinterFontList() {
    return &F().printer;
}

// Decides which fonts the face checks below and the parser see: those of the printer when WYSIWYG
// is on and its list has been built, otherwise those of the screen.
FontFaceList* GetActiveFontList() {
    Fonts& f = F();
    return (f.wysiwyg && f.printerBuilt) ? &f.printer : &f.screen;
}

// Null before the first AcquireFont and after DeleteAllFonts.
FontTable* GetFontTable() {
    return F().tableMade ? &F().table : nullptr;
}

int FindFontFace(LPCSTR face, FontFaceRecord* out) {
    const FontFaceRecord* r = FindFace(face);
    if (r == nullptr)
        return 0;
    if (out != nullptr)
        *out = *r;
    return 1;
}

bool IsFontFaceAvailable(LPCSTR face) {
    return FindFace(face) != nullptr;
}

bool IsFontSizeAvailable(LPCSTR face, LONG size) {
    const FontFaceRecord* r = FindFace(face);
    if (r == nullptr)
        return false;
    // A scalable face takes any size, even one that is not in its list.
    return r->scalable != 0 || std::find(r->sizes.begin(), r->sizes.end(), size) != r->sizes.end();
}

int GetFirstFontFace(LPSTR face) {
    const FontFaceList* list = GetActiveFontList();
    if (face == nullptr || list->empty())
        return 0;
    CopyStringN(face, list->front().face, 31);
    return 1;
}

// Makes face and size a pair that the active list can serve. The answer is 0 when Arial is missing
// too; the face has then already become Arial, while the size is unchanged.
int ValidateFontChoice(LPSTR face, LONG* size) {
    if (face == nullptr || face[0] == '\0' || size == nullptr)
        return 0;
    if (!IsFontFaceAvailable(face))
        CopyStringN(face, "Arial", 32);
    const FontFaceRecord* r = FindFace(face);
    if (r == nullptr)
        return 0;
    if (!r->scalable)
        SnapToAvailableSize(face, size);
    return 1;
}

// An unknown face leaves the size as it is, and the answer is still 1.
int SnapToAvailableSize(LPCSTR face, LONG* size) {
    if (size == nullptr)
        return 1;
    const FontFaceRecord* r = FindFace(face);
    if (r == nullptr)
        return 1;
    if (r->sizes.empty()) {
        // A face enumerated without sizes: the smallest readable size.
        *size = 8;
        return 1;
    }
    LONG best = r->sizes.front();
    LONG bestDistance = std::abs(best - *size);
    for (LONG s : r->sizes) {
        const LONG d = std::abs(s - *size);
        // A strict comparison lets the first of two equally near sizes win, which is the smaller
        // one in an ascending list: with 8 and 10 to choose from, 9 becomes 8.
        if (d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    *size = best;
    return 1;
}

int UseArialFallback(LPSTR face, LONG* size) {
    if (face != nullptr)
        CopyStringN(face, "Arial", 32);
    SnapToAvailableSize("Arial", size);
    return 1;
}

float GetScreenPixelsPerPoint() {
    return F().screenPixelsPerPoint;
}
float GetScreenPixelsPerPointB() {
    return F().screenPixelsPerPoint;
}
float GetPrinterPixelsPerPoint() {
    return F().printerPixelsPerPoint;
}
int GetWysiwygFlag() {
    return F().wysiwyg;
}
int GetWysiwygFlagB() {
    return F().wysiwyg;
}
int IsWysiwygOff() {
    return F().wysiwyg == 0 ? 1 : 0;
}
// Affects later lookups and fonts made later; fonts already in the table keep the character set
// and pitch they were made with.
void SetWysiwygFlag(int flag) {
    F().wysiwyg = flag != 0 ? 1 : 0;
}
void EnableWysiwyg() {
    F().wysiwyg = 1;
}
void DisableWysiwyg() {
    F().wysiwyg = 0;
}

int GetLastChosenFont(FontDescriptor* out) {
    if (out == nullptr)
        return 0;
    *out = F().lastChosen;
    return 1;
}

int BuildFontFaceList(HDC hdc, FontFaceList* list) {
    if (hdc == nullptr || list == nullptr)
        return 0;
    // Makes the font mapper consider just those raster fonts whose aspect ratio matches the
    // device.
    SetMapperFlags(hdc, 1);
    EnumFonts(hdc, nullptr, AddFontFaceCallback, reinterpret_cast<LPARAM>(list));
    list->shrink_to_fit();
    // A second pass, because the first enumeration gives the faces and this one the sizes of each.
    // The list no longer grows here, so the address of a face's sizes holds during its
    // enumeration.
    for (FontFaceRecord& face : *list) {
        face.sizes.reserve(kMaxSizes);
        EnumFonts(hdc, face.face, AddFontSizesCallback, reinterpret_cast<LPARAM>(&face.sizes));
        face.sizes.shrink_to_fit();
    }
    return 1;
}

int CALLBACK AddFontFaceCallback(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD type, LPARAM param) {
    auto* list = reinterpret_cast<FontFaceList*>(param);
    if (lf == nullptr || list == nullptr)
        return 1;
    // Finds the place that keeps the faces in lstrcmp order, so no sorting is needed afterwards
    // and GetFirstFontFace can take the front. A face already listed is skipped, and 1 asks for
    // the next font.
    auto place = list->begin();
    for (; place != list->end(); ++place) {
        const int order = lstrcmp(lf->lfFaceName, place->face);
        if (order == 0)
            return 1;
        if (order < 0)
            break;
    }
    FontFaceRecord r{};
    CopyStringN(r.face, lf->lfFaceName, 31);
    r.pitchAndFamily = lf->lfPitchAndFamily;
    r.charSet = lf->lfCharSet;
    r.scalable = (type & RASTER_FONTTYPE) ? 0 : 1;
    (void)tm;
    list->insert(place, std::move(r));
    return 1;
}

int CALLBACK AddFontSizesCallback(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD type, LPARAM param) {
    auto* sizes = reinterpret_cast<std::vector<LONG>*>(param);
    (void)lf;
    if (sizes == nullptr || sizes->size() >= kMaxSizes)
        return 0;
    // One call is enough for a face that scales: the ladder replaces whatever was collected, and 0
    // ends the enumeration.
    if (!(type & RASTER_FONTTYPE)) {
        sizes->assign(std::begin(kSizeLadder), std::end(kSizeLadder));
        return 0;
    }
    if (tm == nullptr)
        return 1;
    const LONG d = tm->tmDigitizedAspectY != 0 ? tm->tmDigitizedAspectY : 300;
    // Turns the character height in pixels into points, rounded to the nearest by working in
    // tenths. A height of 16 with a leading of 3 at 96 gives (13 * 720 + 480) / 960 = 10, for an
    // exact 9.75.
    const LONG points = ((tm->tmHeight - tm->tmInternalLeading) * 720 + 5 * d) / (10 * d);
    // Keeps the sizes ascending and free of duplicates, since several fonts of a face can round to
    // the same size.
    auto it = std::lower_bound(sizes->begin(), sizes->end(), points);
    if (it == sizes->end() || *it != points)
        sizes->insert(it, points);
    return 1;
}
