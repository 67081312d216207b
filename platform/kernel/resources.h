// The program's resources: strings, dialog templates, menus, accelerator tables,
// bitmaps, icons and custom resources, compiled from the resource scripts by tqrc.
//
// Every resources/*.rc is compiled into one set, linked through tq_resources; a test
// program can add sets of its own (tq_resource_library in tools/rc/CMakeLists.txt), which
// register themselves before main(). Lookups search the program's set first, then the
// others in the order they registered.
//
// Names: a resource is named by a 16-bit number (MAKEINTRESOURCE(n), or a string "#n"
// or any string that begins with a digit) or by a name, compared case-insensitively.
// Each type has its own id space. The module handle is ignored: there is one module.
//
// Text is Windows-1252. Types named TEXT and LONGSTRING that name a file hold that file
// converted from UTF-8; every other file is held byte for byte (BITMAP and ICON: the
// whole .bmp/.ico file). Inline data (BEGIN ... END) is held as the script gives it:
// numbers as 16-bit little-endian words (32-bit with an L suffix), strings unterminated.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "platform/win_types.h"

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_HTML MAKEINTRESOURCE(23)

// Copies string `id` into buffer: at most size-1 characters and a terminating NUL.
// Returns the number of characters copied; 0 when there is no such string (the buffer
// then holds an empty string) or when size is 0 or less (nothing is written).
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// The resource of `type` named `name`, or null.
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC FindResourceEx(HMODULE module, LPCSTR type, LPCSTR name, WORD language);
// The resource's handle for LockResource; never fails for a found resource.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The resource's bytes (read-only; they live as long as the program). For dialogs,
// menus and accelerator tables: the tq::res::DialogTemplate, MenuTemplate or
// AcceleratorTable below.
LPVOID LockResource(HGLOBAL resource);
// The number of bytes (0 for dialogs, menus and accelerator tables).
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Resources are never unloaded: FALSE, as on Windows.
BOOL FreeResource(HGLOBAL resource);

namespace tq::res {

struct DialogControl {
    const char* class_name;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX" or as written
    const char* text;        // caption; for icon controls the icon's name ("#n" when numbered)
    bool text_is_ordinal;    // text is "#n" written as a number
    int id;                  // IDC_STATIC is -1
    DWORD style;             // WS_CHILD | WS_VISIBLE and the statement's default styles included
    DWORD exstyle;
    DWORD help_id;
    SHORT x, y, cx, cy;  // dialog units
};

struct DialogTemplate {
    bool extended;  // DIALOGEX
    DWORD style;    // DS_SETFONT when a font is given, WS_CAPTION when a caption is
    DWORD exstyle;
    DWORD help_id;
    SHORT x, y, cx, cy;      // dialog units
    const char* caption;     // "" when none
    const char* class_name;  // "" for the standard dialog class
    const char* menu;        // "" when none; a name as FindResource takes it ("#n" for numbers)
    const char* font_name;   // "" when none
    WORD font_size;          // points
    WORD font_weight;
    BYTE font_italic;
    BYTE font_charset;
    const DialogControl* controls;
    UINT control_count;
};

// Menu item flags as Windows' MF_ values.
constexpr UINT kMenuGrayed = 0x0001;
constexpr UINT kMenuInactive = 0x0002;  // MF_DISABLED
constexpr UINT kMenuChecked = 0x0008;
constexpr UINT kMenuPopup = 0x0010;
constexpr UINT kMenuBarBreak = 0x0020;
constexpr UINT kMenuBreak = 0x0040;
constexpr UINT kMenuSeparator = 0x0800;
constexpr UINT kMenuHelp = 0x4000;  // MF_HELP: right-justified in a menu bar

struct MenuItem {
    const char* text;       // "&File\tCtrl+F" as written ("\t" a tab); "" for separators
    UINT id;                // 0 for pop-ups and separators
    UINT flags;             // kMenu... above
    const MenuItem* items;  // a pop-up's items
    UINT item_count;
};

struct MenuTemplate {
    const MenuItem* items;  // the menu bar's (or the pop-up menu's) items
    UINT item_count;
};

// Accelerator flags as Windows' F values.
constexpr BYTE kAccelVirtKey = 0x01;
constexpr BYTE kAccelNoInvert = 0x02;
constexpr BYTE kAccelShift = 0x04;
constexpr BYTE kAccelControl = 0x08;
constexpr BYTE kAccelAlt = 0x10;

struct Accelerator {
    BYTE fVirt;  // kAccel... above; without kAccelVirtKey, key is a character ("^C" is 3)
    WORD key;
    WORD cmd;
};

struct AcceleratorTable {
    const Accelerator* entries;
    UINT count;
};

// Typed look-ups; `name` as FindResource takes it. Null (or nothing) when missing.
const DialogTemplate* FindDialog(LPCSTR name);
const MenuTemplate* FindMenu(LPCSTR name);
const AcceleratorTable* FindAccelerators(LPCSTR name);
std::optional<std::string_view> FindString(UINT id);
// The bytes of a resource of any byte-valued type (BITMAP, ICON, RCDATA, custom types).
std::optional<std::span<const BYTE>> FindBytes(LPCSTR type, LPCSTR name);

// --- What the generated tables are made of (used by tqrc's output only) ---------------

struct Resource {
    WORD type_id;           // when type_name is null
    const char* type_name;  // upper case, or null for a numbered type
    WORD id;                // when name is null
    const char* name;       // upper case, or null for a numbered resource
    const void* object;     // DialogTemplate, MenuTemplate or AcceleratorTable, else null
    const void* data;       // bytes (NUL-terminated for convenience), else null
    DWORD size;
};

struct ResourceSet {
    const Resource* resources;
    std::size_t count;
};

// Adds a set to the look-ups; a test program's own sets call it before main().
void RegisterResourceSet(const ResourceSet* set);

struct ResourceSetRegistration {
    explicit ResourceSetRegistration(const ResourceSet* set) { RegisterResourceSet(set); }
};

}  // namespace tq::res

// The program's own set, generated from resources/*.rc.
extern const tq::res::ResourceSet tq_program_resource_set;
