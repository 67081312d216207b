// Shared fonts: one font per description (face, point size, style) held by reference count,
// the display's and the printer's font-name lists with their sizes, the WYSIWYG choice
// between them, zoomed copies for drawing contexts, and font descriptors in INI files.
#pragma once

#include <vector>

#include "platform/gdi/gdi_types.h"

// Style bits; INI letters N, B, I, U, S.
#define FONT_STYLE_REGULAR 1
#define FONT_STYLE_BOLD 2
#define FONT_STYLE_ITALIC 4
#define FONT_STYLE_UNDERLINE 8
#define FONT_STYLE_STRIKEOUT 16

struct FontDescriptor {
    char face[36];
    LONG size;  // points
    DWORD style;
};

struct FontRecord {
    FontDescriptor desc;
    HFONT font;
    LONG id;
    LONG fileId;  // -1: none
    LONG references;
};

struct FontFaceRecord {
    char face[32];
    WORD pitchAndFamily;
    WORD charSet;
    DWORD scalable;
    std::vector<LONG> sizes;  // ascending, at most 128
};

using FontFaceList = std::vector<FontFaceRecord>;
using FontTable = std::vector<FontRecord>;

// Pairs {table font, zoomed copy}, owned by one drawing context.
struct ZoomedFont {
    HFONT font;
    HFONT zoomed;
};
using ZoomedFontList = std::vector<ZoomedFont>;

int InitFontTables(int unused = 0);
int FreeFontTables();
HFONT AcquireFont(const FontDescriptor* desc);  // adds no reference
int AddFontReference(HFONT font);
int ReleaseFont(HFONT font);
HFONT ReplaceFontReference(HFONT oldFont, HFONT newFont);
int DescribeFont(HFONT font, FontDescriptor* out);
LONG GetFontId(HFONT font);
int SetFontFileId(HFONT font, LONG fileId);
void ClearFontFileIds();
HFONT FindFontByFileId(LONG fileId);
int DeleteAllFonts();
HFONT CreateFontFromDescriptor(const FontDescriptor* desc);
HFONT CreateZoomedFont(HFONT font, float zoom);

ZoomedFontList* CreateZoomedFontList();
int DestroyZoomedFontList(ZoomedFontList* list);
int DeleteFontList(ZoomedFontList* list);
HFONT GetZoomedFont(ZoomedFontList* list, HFONT font, float zoom);
HFONT AddZoomedFont(ZoomedFontList* list, HFONT font, float zoom);

HFONT GetDefaultTextFont();
int GetDefaultTextFontDescriptor(FontDescriptor* out);
HFONT ReplaceDefaultTextFont(const FontDescriptor* desc);

// `face` holds at least 33 characters.
int LoadFontSetting(LPCSTR key, LPSTR face, LONG* size, DWORD* style);
int SaveFontSetting(LPCSTR key, HFONT font);
int ParseFontDescriptor(LPSTR face, LONG* size, DWORD* style, LPCSTR text, int halve);
DWORD ParseFontStyleLetters(LPSTR letters);
int FormatFontStyleLetters(LPSTR out, DWORD style);
int FormatFontDescription(LPSTR out, HFONT font);
int AppendFontStyleName(LPSTR text, UINT stringId);

int LoadScreenFontList(int unused = 0);
int LoadPrinterFontList(int unused = 0);
int ReloadPrinterFontList(int unused = 0);
int FreeScreenFontList();
int FreePrinterFontList();
FontFaceList* GetScreenFontList();
FontFaceList* GetPrinterFontList();
FontFaceList* GetActiveFontList();
FontTable* GetFontTable();
int FindFontFace(LPCSTR face, FontFaceRecord* out);
bool IsFontFaceAvailable(LPCSTR face);
bool IsFontSizeAvailable(LPCSTR face, LONG size);
int GetFirstFontFace(LPSTR face);
// `face` holds at least 33 characters.
int ValidateFontChoice(LPSTR face, LONG* size);
int SnapToAvailableSize(LPCSTR face, LONG* size);
int UseArialFallback(LPSTR face, LONG* size);

float GetScreenPixelsPerPoint();
float GetScreenPixelsPerPointB();
float GetPrinterPixelsPerPoint();
int GetWysiwygFlag();
int GetWysiwygFlagB();
int IsWysiwygOff();
void SetWysiwygFlag(int flag);
void EnableWysiwyg();
void DisableWysiwyg();
int GetLastChosenFont(FontDescriptor* out);

int BuildFontFaceList(HDC hdc, FontFaceList* list);
int CALLBACK AddFontFaceCallback(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD type, LPARAM list);
int CALLBACK AddFontSizesCallback(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD type, LPARAM sizes);

namespace tq {

// Records the font chooser's last choice (the chooser itself, and tests).
void SetLastChosenFont(const FontDescriptor& desc);

}  // namespace tq
