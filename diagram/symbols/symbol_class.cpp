/*
 * Keeps the process-wide registry of symbol classes in one table filled from the front. A class
 * starts from InitSymbolClassDefaults or a base class's operations, gets its own values, and is
 * copied into the table by RegisterSymbolClass, which then lays the INI settings over the copy.
 * Symbols refer to their class by table index, so entries are never moved or removed singly; the
 * whole table goes at once in FreeSymbolClassTable.
 */
#include "diagram/symbols/symbol_class.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "diagram/arrow_symbols.h"
#include "diagram/symbol.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_defaults.h"
#include "diagram/undo.h"
#include "foundation/colors.h"
#include "foundation/ini_profile.h"
#include "foundation/memory_block.h"
#include "platform/windows.h"

namespace {

// Entries from 0 to count - 1 are valid. The table never grows or moves, so record pointers handed
// out hold until it is freed.
struct SymbolClassState {
    SymbolClassRecord* table = nullptr;
    SHORT count = 0;
    bool started = false;
};
SymbolClassState gClasses;

// Joins name and suffix directly: a class named "Box" reads its width from "BoxWidth".
std::string KeyOf(const SymbolClassRecord& record, const char* suffix) {
    return std::string(record.name) + suffix;
}

// The class's INI keys, where present, override what it was registered with.
void ApplyClassSettings(SymbolClassRecord& record) {
    // Zero doubles as the mark for a missing key, so a 0 in the INI file can't override a
    // registered size.
    if (const LONG width = GetAppIniLong(KeyOf(record, "Width").c_str(), 0); width != 0)
        record.defaultWidth = width;
    if (const LONG height = GetAppIniLong(KeyOf(record, "Height").c_str(), 0); height != 0)
        record.defaultHeight = height;
    struct Color {
        const char* suffix;
        DWORD* value;
    };
    for (const Color& c : {Color{"Pen", &record.penColor}, Color{"Back", &record.backColor},
                           Color{"Text", &record.textColor}}) {
        char text[21] = {};
        // The buffer holds 20 characters and the terminator. An empty result means no setting, and
        // the registered colour stays.
        GetAppIniString(KeyOf(record, c.suffix).c_str(), text, sizeof text, "");
        if (text[0] != '\0')
            *c.value = ParseColorText(text);
    }
}

}  // namespace

// Clears the whole record first, so call it before setting id, name or sizes. Operations not
// assigned below, such as SizeToFit, CopyConstruct and ApplyClassSettings, stay null and count as
// unsupported until the class fills them in.
void InitSymbolClassDefaults(SymbolClassRecord* record) {
    if (record == nullptr)
        return;
    *record = SymbolClassRecord{};
    record->instanceSize = sizeof(SymbolInstance);
    record->instancesPerBlock = 10;
    record->penColor = 0x0000FF;
    record->backColor = 0xFFFFFF;
    SymbolClassOps& ops = record->ops;
    ops.Delete = DeleteSymbolDefault;
    ops.Show = SymbolDefaultShow;
    ops.Hide = SymbolDefaultHide;
    ops.DrawShape = SymbolDefaultDrawShape;
    ops.DrawInArea = SymbolDefaultDrawInArea;
    ops.SetPen = SymbolDefaultSetPen;
    ops.SetBrush = SymbolDefaultSetBrush;
    ops.SetFont = SymbolDefaultSetFont;
    ops.SetTextColor = SymbolDefaultSetTextColor;
    ops.GetFont = SymbolDefaultGetFont;
    ops.DrawMarksInArea = SymbolDefaultDrawMarksInArea;
    ops.Redraw = SymbolDefaultRedraw;
    ops.GetBounds = SymbolDefaultGetBounds;
    ops.HitTest = SymbolDefaultHitTest;
    ops.AreaTest = SymbolDefaultAreaTest;
    ops.DrawSelectionMarks = SymbolDefaultDrawSelectionMarks;
    ops.MoveBy = SymbolDefaultMoveBy;
    ops.Transform = SymbolDefaultTransform;
    ops.Rotate = SymbolDefaultRotate;
    ops.FitToContents = SymbolDefaultFitToContents;
    ops.CrossOutline = SymbolDefaultCrossOutline;
    ops.SaveUndoState = SymbolDefaultSaveUndoState;
    ops.UndoChange = SymbolDefaultUndoChange;
    ops.DropUndoState = SymbolDefaultDropUndoState;
}

// Replaces the complete operation table, so a derived class must call this before assigning its
// own operations. The base has to be registered already; sizes, colours and flags are not taken
// over.
int CopyBaseClassSlots(SymbolClassRecord* record, DWORD baseClassId) {
    const SymbolClassRecord* base = FindSymbolClassRecord(baseClassId);
    if (record == nullptr || base == nullptr)
        return 0;
    record->ops = base->ops;
    return 1;
}

int EnsureSymbolClassTable() {
    if (gClasses.table != nullptr)
        return 1;
    gClasses.table =
        static_cast<SymbolClassRecord*>(AllocBlock(sizeof(SymbolClassRecord) * SYMBOL_CLASS_TABLE_SIZE));
    return gClasses.table != nullptr ? 1 : 0;
}

int RegisterSymbolClass(SymbolClassRecord* record) {
    if (record == nullptr || !EnsureSymbolClassTable())
        return 0;
    // Tested before the size limit, so registering a known id again succeeds even when the table
    // is full.
    if (FindSymbolClassRecord(record->classId) != nullptr)
        return 1;
    if (gClasses.count >= SYMBOL_CLASS_TABLE_SIZE) {
        MessageBox(nullptr, "Can't register symbol", "", MB_OK);
        return 0;
    }
    // Saved before the INI settings are applied, and in the caller's record too, so the registered
    // size stays known. With 100 registered and 150 in the INI file, builtInWidth is 100 and
    // defaultWidth 150.
    record->builtInWidth = record->defaultWidth;
    record->builtInHeight = record->defaultHeight;
    SymbolClassRecord& entry = gClasses.table[gClasses.count];
    entry = *record;
    entry.name[sizeof entry.name - 1] = '\0';
    // Without a name the keys would be plain "Width" or "Pen", shared by all unnamed classes, so
    // such a class keeps its registered values.
    if (entry.name[0] != '\0')
        ApplyClassSettings(entry);
    // Counted last, so lookups can't find the entry until it is complete.
    ++gClasses.count;
    return 1;
}

SymbolClassRecord* FindSymbolClassRecord(DWORD classId) {
    const int index = FindSymbolClassIndex(classId);
    return index >= 0 ? &gClasses.table[index] : nullptr;
}

int FindSymbolClassIndex(DWORD classId) {
    if (gClasses.table == nullptr)
        return -1;
    for (int i = 0; i < gClasses.count; ++i) {
        if (gClasses.table[i].classId == classId)
            return i;
    }
    return -1;
}

// The range check also covers an index read from a symbol: one outside the registered classes
// gives nullptr rather than an entry beyond the table's used part.
SymbolClassRecord* GetSymbolClassAt(int index) {
    if (gClasses.table == nullptr || index < 0 || index >= gClasses.count)
        return nullptr;
    return &gClasses.table[index];
}

int GetSymbolClassCount() {
    return gClasses.count;
}

SymbolClassRecord* GetSymbolClassOfSymbol(const SymbolInstance* symbol) {
    return symbol != nullptr ? GetSymbolClassAt(symbol->classIndex) : nullptr;
}

// Writes the same keys that registration reads. A zero size is skipped, so a size already in the
// INI file stays there; colours are written in every case.
int SaveSymbolClassSettings(const SymbolClassRecord* record) {
    if (record == nullptr)
        return 0;
    if (record->defaultWidth != 0)
        WriteAppIniLong(KeyOf(*record, "Width").c_str(), record->defaultWidth);
    if (record->defaultHeight != 0)
        WriteAppIniLong(KeyOf(*record, "Height").c_str(), record->defaultHeight);
    WriteColorSetting(KeyOf(*record, "Pen").c_str(), record->penColor);
    WriteColorSetting(KeyOf(*record, "Back").c_str(), record->backColor);
    WriteColorSetting(KeyOf(*record, "Text").c_str(), record->textColor);
    return 1;
}

void FreeSymbolClassTable() {
    // The shared arrow shapes are symbols of these classes.
    FreeArrowShapes();
    if (gClasses.table != nullptr)
        FreeBlock(gClasses.table);
    // The next start of the library registers the built-in classes again.
    gClasses = SymbolClassState{};
}

int StartSymbolClasses() {
    if (gClasses.started)
        return 1;
    // Resetting this flag is what lets FreeSymbolClassTable be followed by a full new start.
    gClasses.started = true;
    LoadDisplaySettings();
    return RegisterBuiltInSymbolClasses();
}
