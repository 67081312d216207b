// The class settings list owns nothing but its entries' font lists: fonts are the host's, and
// a font changed in the dialog is given back to the font table when it is undone.
#include "diagram/class_settings.h"

#include <cstdio>
#include <cstring>

#include "diagram/symbols/symbol_class.h"
#include "foundation/font_table.h"
#include "foundation/memory_block.h"
#include "foundation/string_resources.h"

namespace {

// The list stores entries by value, so a change made through this pointer changes the list itself.
ClassSettingsEntry* EntryAt(DynArray* list, LONG index) {
    return static_cast<ClassSettingsEntry*>(GetArrayElement(list, index));
}

FontEntry* FontAt(DynArray* fonts, LONG index) {
    return static_cast<FontEntry*>(GetArrayElement(fonts, index));
}

// Id 0 or a string that cannot be loaded gives false and leaves out untouched. Longer text is cut
// to fit and still terminated, and the loaded copy is freed here.
bool CopyStringResource(char* out, size_t size, UINT id) {
    LPSTR text = id != 0 ? LoadStringCopy(id) : nullptr;
    if (text == nullptr)
        return false;
    std::snprintf(out, size, "%s", text);
    FreeBlock(text);
    return true;
}

// Every changed font of the entry back to its initial one.
void RestoreFonts(ClassSettingsEntry* entry, bool clearChanged) {
    for (LONG i = 0; i < GetArrayCount(entry->fonts); ++i) {
        FontEntry* font = FontAt(entry->fonts, i);
        if (!font->changed)
            continue;
        // Only a replacement font is released, since the initial one belongs to the host. Once
        // font equals initialFont again, a second restore releases nothing, even if changed is
        // still set.
        if (font->font != font->initialFont)
            ReleaseFont(font->font);
        font->font = font->initialFont;
        if (clearChanged)
            font->changed = 0;
    }
}

}  // namespace

DynArray* CreateClassSettingsList() {
    return CreateArray(sizeof(ClassSettingsEntry), 8, 8);
}

// The name is loaded before the font list is created, so an early failure leaves nothing to free.
// After a successful append the list's entry holds the font list, and FreeClassSettingsList
// destroys it.
BOOL AddClassSettingsEntry(DynArray* list, DWORD classId, UINT nameId, const FontEntry* fonts, int count) {
    if (list == nullptr || nameId == 0)
        return FALSE;
    // Zeroed so that modified and the colour change flags start clear.
    ClassSettingsEntry entry{};
    if (!CopyStringResource(entry.name, sizeof entry.name, nameId))
        return FALSE;
    entry.classId = classId;
    // An unregistered class has no size and colours 0: nothing to show or save for it.
    if (const SymbolClassRecord* record = FindSymbolClassRecord(classId)) {
        // The saved size is what CancelClassSettings goes back to; the built-in size is what
        // RestoreBuiltInClassSettings uses.
        entry.width = entry.savedWidth = record->defaultWidth;
        entry.height = entry.savedHeight = record->defaultHeight;
        entry.builtInWidth = record->builtInWidth;
        entry.builtInHeight = record->builtInHeight;
        entry.penColour = record->penColor;
        entry.backColour = record->backColor;
        entry.textColour = record->textColor;
    }
    // A count of 0 still creates a list, so the entry always has one, if only an empty one.
    entry.fonts = CreateArray(sizeof(FontEntry), count > 0 ? count : 1, 4);
    if (entry.fonts == nullptr)
        return FALSE;
    for (int i = 0; fonts != nullptr && i < count; ++i)
        AppendArrayElement(entry.fonts, &fonts[i]);
    if (!AppendArrayElement(list, &entry)) {
        DestroyArray(entry.fonts);
        return FALSE;
    }
    return TRUE;
}

// Fills one element of the caller's array, whose length is not known here: the index must lie
// within it. The name comes first, so a failed load leaves the font fields as they were.
BOOL SetFontEntry(FontEntry* fonts, int index, UINT nameId, HFONT font) {
    if (fonts == nullptr || index < 0)
        return FALSE;
    FontEntry& entry = fonts[index];
    if (!CopyStringResource(entry.name, sizeof entry.name, nameId))
        return FALSE;
    entry.font = entry.initialFont = font;
    entry.changed = 0;
    return TRUE;
}

BOOL AnyClassSettingsModified(DynArray* list) {
    for (LONG i = 0; i < GetArrayCount(list); ++i)
        if (EntryAt(list, i)->modified)
            return TRUE;
    return FALSE;
}

// Writes modified entries into their class records and saves each record. Fonts are not handled
// here, and modified stays set afterwards.
int SaveClassSettings(DynArray* list) {
    for (LONG i = 0; i < GetArrayCount(list); ++i) {
        const ClassSettingsEntry* entry = EntryAt(list, i);
        SymbolClassRecord* record = entry->modified ? FindSymbolClassRecord(entry->classId) : nullptr;
        if (record == nullptr)
            continue;
        record->defaultWidth = entry->width;
        record->defaultHeight = entry->height;
        record->penColor = entry->penColour;
        record->backColor = entry->backColour;
        record->textColor = entry->textColour;
        SaveSymbolClassSettings(record);
    }
    return 1;
}

// The font lists go first because their pointers live in the list's own elements. Fonts are not
// released here, so a cancel has to come before this call.
void FreeClassSettingsList(DynArray* list) {
    for (LONG i = 0; i < GetArrayCount(list); ++i)
        DestroyArray(EntryAt(list, i)->fonts);
    DestroyArray(list);
}

// Puts every entry back, modified or not, and clears its flags so that a later save skips it.
void CancelClassSettings(DynArray* list) {
    for (LONG i = 0; i < GetArrayCount(list); ++i) {
        ClassSettingsEntry* entry = EntryAt(list, i);
        RestoreFonts(entry, true);
        entry->width = entry->savedWidth;
        entry->height = entry->savedHeight;
        // The class record still holds the colours the dialog started from: a colour left
        // changed but unflagged would be saved with the entry's next change.
        const SymbolClassRecord* record = FindSymbolClassRecord(entry->classId);
        // An unregistered class gets 0, the value AddClassSettingsEntry left it with.
        entry->penColour = record != nullptr ? record->penColor : 0;
        entry->backColour = record != nullptr ? record->backColor : 0;
        entry->textColour = record != nullptr ? record->textColor : 0;
        entry->penChanged = entry->backChanged = entry->textChanged = 0;
        entry->modified = 0;
    }
}

// Resets sizes and fonts but not colours. The saved size is kept: with a saved width of 80 and a
// built-in width of 60, the entry shows 60 and a later cancel returns it to 80.
void RestoreBuiltInClassSettings(DynArray* list) {
    for (LONG i = 0; i < GetArrayCount(list); ++i) {
        ClassSettingsEntry* entry = EntryAt(list, i);
        // The changed flags stay set, so the return to the initial font still shows as a change.
        RestoreFonts(entry, false);
        entry->width = entry->builtInWidth;
        entry->height = entry->builtInHeight;
        entry->modified = 1;
    }
}
