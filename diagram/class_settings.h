// The class settings list the diagram option dialogs edit: per symbol class its default
// size, colours and fonts, with the values at opening (for Cancel) and the built-in ones
// (for Default). The host builds the list from its classes and fonts and saves it after.
#pragma once

#include "foundation/dyn_array.h"
#include "platform/windows.h"

struct FontEntry {
    char name[32];
    HFONT font;         // being edited
    HFONT initialFont;  // restored by Cancel and Default
    DWORD changed;
};

struct ClassSettingsEntry {
    DWORD classId;
    char name[32];
    LONG width;
    LONG height;
    LONG savedWidth;
    LONG savedHeight;
    LONG builtInWidth;
    LONG builtInHeight;
    DynArray* fonts;  // of FontEntry
    DWORD penColour;
    DWORD backColour;
    DWORD textColour;
    DWORD penChanged;
    DWORD backChanged;
    DWORD textChanged;
    DWORD modified;
};

// A list of ClassSettingsEntry, destroyed by FreeClassSettingsList.
DynArray* CreateClassSettingsList();

// 0 without list or name string. An unregistered class gets sizes and colours 0.
BOOL AddClassSettingsEntry(DynArray* list, DWORD classId, UINT nameId, const FontEntry* fonts, int count);
BOOL SetFontEntry(FontEntry* fonts, int index, UINT nameId, HFONT font);
BOOL AnyClassSettingsModified(DynArray* list);
// Sizes and colours of modified, registered classes into their records and the INI file.
int SaveClassSettings(DynArray* list);
void FreeClassSettingsList(DynArray* list);
// Every changed font back to its initial one, sizes back to the saved ones, colours back to
// the class record's, flags cleared.
void CancelClassSettings(DynArray* list);
// Changed fonts back, built-in sizes, every entry marked modified.
void RestoreBuiltInClassSettings(DynArray* list);
