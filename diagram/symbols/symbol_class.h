// Symbol classes: a record of default values and a table of 33 operations per class, kept in
// one process-wide registry of at most 32 classes. Generic symbol operations look up the
// symbol's class by the index stored in the symbol and call the operation, so symbol kinds
// differ only by their records. Each class's defaults can be overridden from the INI file.
#pragma once

#include "diagram/views/view_port.h"
#include "foundation/object_pool.h"

struct SymbolInstance;
struct GraphWindowDocument;  // the graph window's document, owned by the graph editor

// The operations, in table order; an empty entry means the class does not support it.
struct SymbolClassOps {
    void (*AfterLoad)(SymbolInstance* symbol);
    void (*FreeData)(SymbolInstance* symbol);
    int (*Delete)(SymbolInstance* symbol);
    void (*Show)(ViewPort* view, SymbolInstance* symbol);
    void (*Hide)(ViewPort* view, SymbolInstance* symbol);
    void (*DrawShape)(ViewPort* view, SymbolInstance* symbol);
    void (*DrawInArea)(ViewPort* view, SymbolInstance* symbol, const LogRect* area);
    int (*SetPen)(ViewPort* view, SymbolInstance* symbol, ULONG_PTR value, int what, int redraw);
    int (*SetBrush)(ViewPort* view, SymbolInstance* symbol, HBRUSH brush, int redraw);
    int (*SetFont)(ViewPort* view, SymbolInstance* symbol, HFONT font, int redraw);
    int (*SetTextColor)(ViewPort* view, SymbolInstance* symbol, DWORD color, int redraw);
    int (*ApplyClassSettings)(ViewPort* view, SymbolInstance* symbol);
    HFONT (*GetFont)(SymbolInstance* symbol);
    void (*DrawMarksInArea)(ViewPort* view, SymbolInstance* symbol, const LogRect* area);
    void (*Redraw)(ViewPort* view, SymbolInstance* symbol);
    void (*GetBounds)(SymbolInstance* symbol, LogRect* out);
    int (*HitTest)(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle, SHORT* part,
                   int handles);
    int (*LinkHitTest)(ViewPort* view, SymbolInstance* symbol, SymbolInstance* link, const POINT* point);
    int (*AreaTest)(ViewPort* view, SymbolInstance* symbol, const LogRect* area);
    void (*DrawSelectionMarks)(ViewPort* view, SymbolInstance* symbol);
    void (*MoveBy)(ViewPort* view, SymbolInstance* symbol, LONG dx, LONG dy, int redraw);
    void (*Transform)(ViewPort* view, SymbolInstance* symbol, const Matrix2x3* matrix, int redraw);
    void (*Rotate)(ViewPort* view, SymbolInstance* symbol, const POINT* centre, float angle, int redraw);
    int (*NaturalSize)(ViewPort* view, SymbolInstance* symbol, LogRect* rect);
    int (*SizeToFit)(ViewPort* view, SymbolInstance* symbol, LogRect* rect);
    void (*FitToContents)(ViewPort* view, SymbolInstance* symbol, int flag);
    int (*CrossOutline)(SymbolInstance* symbol, const POINT* segment, POINT* out);
    int (*SaveUndoState)(SymbolInstance* symbol, int undoCode);
    int (*UndoChange)(ViewPort* view, SymbolInstance* symbol, int undoCode, int redraw);
    void (*DropUndoState)(SymbolInstance* parent, SymbolInstance* symbol, int undoCode);
    SymbolInstance* (*CopyConstruct)(GraphWindowDocument* document, SymbolInstance* symbol,
                                     SymbolInstance* newSource, SymbolInstance* newTarget, int flag);
    int (*LinkStartPoint)(GraphWindowDocument* document, SymbolInstance* link, POINT* out);
    int (*LinkEndPoint)(GraphWindowDocument* document, SymbolInstance* link, POINT* out);
};

struct SymbolClassRecord {
    DWORD classId;
    char name[22];  // also the prefix of the class's INI keys
    WORD instanceSize;
    WORD instancesPerBlock;
    ObjectPool* pool;   // none until the class's first symbol
    LONG defaultWidth;  // as the settings keep it; 0: none
    LONG defaultHeight;
    LONG builtInWidth;  // as registered, before the settings
    LONG builtInHeight;
    DWORD penColor;  // 0x00RRGGBB
    DWORD backColor;
    DWORD textColor;
    DWORD canRotate;
    DWORD canMerge;
    DWORD canCopy;
    SymbolClassOps ops;
};

#define SYMBOL_CLASS_TABLE_SIZE 32

// The built-in class ids.
#define SYMBOL_CLASS_LINE 1
#define SYMBOL_CLASS_RECTANGLE 2
#define SYMBOL_CLASS_ELLIPSE 3
#define SYMBOL_CLASS_OVAL 4
#define SYMBOL_CLASS_TEXT 6
#define SYMBOL_CLASS_POLYLINE 7
#define SYMBOL_CLASS_POLYGON 8
#define SYMBOL_CLASS_BITMAP 10
#define SYMBOL_CLASS_METAFILE 11
#define SYMBOL_CLASS_GROUP 16
#define SYMBOL_CLASS_GRAPH 17
#define SYMBOL_CLASS_LINK 18
#define SYMBOL_CLASS_ARROW 19
#define SYMBOL_CLASS_TABLE 20

void InitSymbolClassDefaults(SymbolClassRecord* record);
int CopyBaseClassSlots(SymbolClassRecord* record, DWORD baseClassId);
// The record is copied; the caller may reuse it. A class id registered already succeeds
// and changes nothing; a 33rd class shows "Can't register symbol" and gives 0.
int RegisterSymbolClass(SymbolClassRecord* record);
SymbolClassRecord* FindSymbolClassRecord(DWORD classId);
int FindSymbolClassIndex(DWORD classId);
SymbolClassRecord* GetSymbolClassOfSymbol(const SymbolInstance* symbol);
SymbolClassRecord* GetSymbolClassAt(int index);
int GetSymbolClassCount();
int SaveSymbolClassSettings(const SymbolClassRecord* record);
int EnsureSymbolClassTable();
// Empties the registry; a later StartSymbolClasses registers the built-in classes again.
void FreeSymbolClassTable();
int RegisterBuiltInSymbolClasses();
// Once per start of the diagram library: display settings, then the built-in classes.
int StartSymbolClasses();
