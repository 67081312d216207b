// Symbols: the record every drawn element of a diagram starts with, their creation from a
// class, handles and symbol ids, display state (hidden, selected, locked, shadowed), and the
// generic operations that call the symbol's class. Every operation checks its pointers and
// does nothing, or gives 0, for a missing symbol, class or operation.
#pragma once

#include <string>

#include "diagram/symbols/symbol_class.h"
#include "foundation/pointer_list.h"

struct GraphicObject;  // the model object a symbol shows, owned by the diagram model

struct SymbolInstance {
    SymbolInstance* parent;  // the group or graph listing it
    DWORD handle;            // 1-based pool handle; 0 for a graph
    DWORD classId;
    DWORD kind;
    SHORT classIndex;
    DWORD state;
    DWORD display;
    LONG symbolId;
    LogRect rect;  // for a two-point line, its two end points
    HPEN pen;
    HBRUSH brush;
    DWORD textColor;  // 0x00RRGGBB
    GraphicObject* object;
    DWORD objectId;
    PointerList* links;  // attached links, or none
    DWORD savedDisplay;
    LogRect savedBounds;
};

// Kind flags, low byte, then the second byte.
#define SYMBOL_KIND_LINE 0x01
#define SYMBOL_KIND_NEW 0x02
#define SYMBOL_KIND_POINT_LIST 0x04
#define SYMBOL_KIND_TEXT 0x08
#define SYMBOL_KIND_CHILDREN 0x10
#define SYMBOL_KIND_LINK 0x20
#define SYMBOL_KIND_CLOSED 0x40
#define SYMBOL_KIND_METAFILE 0x80
#define SYMBOL_KIND_BITMAP 0x100
#define SYMBOL_KIND_ARROW 0x200
#define SYMBOL_KIND_TABLE 0x800
#define SYMBOL_KIND_START_FIXED 0x1000
#define SYMBOL_KIND_END_FIXED 0x2000

#define SYMBOL_STATE_NEW 0x01
#define SYMBOL_STATE_MODIFIED 0x02
#define SYMBOL_STATE_DELETED 0x04
#define SYMBOL_STATE_UNDOABLE 0x08

#define SYMBOL_HIDDEN 0x01
#define SYMBOL_SELECTED 0x02
#define SYMBOL_LOCKED 0x04
#define SYMBOL_KEEP_PROPORTIONS 0x08
#define SYMBOL_SHADOWED 0x20
#define SYMBOL_CHAIN_MEMBER 0x40
#define SYMBOL_CHAIN_HEAD 0x80
#define SYMBOL_SECONDARY 0x200

// The shadow lies this far right of and below its symbol, in logical units.
#define SYMBOL_SHADOW_OFFSET 300

// Creation. A record taken from a pool starts zero-filled.
SymbolInstance* CreateSymbol(DWORD classId, const LogRect* rect);
SymbolInstance* AllocSymbolRecord(DWORD classId);
// 0 when the symbol-id counter is used up: ids never wrap to negative or repeat.
int InitSymbol(SymbolInstance* symbol, DWORD classId, const LogRect* rect);
SymbolInstance* CreateLineSymbol(const POINT* first, const POINT* second);
SymbolInstance* CreateRectangleSymbol(const LogRect* rect);
SymbolInstance* CreateEllipseSymbol(const LogRect* rect);
SymbolInstance* CreateOvalSymbol(const LogRect* rect, LONG cornerWidth, LONG cornerHeight);
SymbolInstance* CreateLinkOfClass(DWORD classId, SymbolInstance* source, SymbolInstance* target,
                                  const POINT* points, int count);

// Handles and ids.
SymbolInstance* SymbolFromHandle(DWORD handle);
int IsLiveSymbol(const void* address);
// Raises the counter to a stored id; a negative id is refused.
int AssignSymbolId(SymbolInstance* symbol, LONG id);
void ReleaseLastSymbolId();
LONG GetLastSymbolId();
// "Rectangle #12", or a link's "Symbole lien #40 between Texte #3 and Texte #7" (the
// connectives follow the edition); the ends are followed one level only.
int GetSymbolLabel(const SymbolInstance* symbol, std::string* out);

// State and display.
void MarkSymbolModified(SymbolInstance* symbol);
void ShowSymbol(ViewPort* view, SymbolInstance* symbol);
void HideSymbol(ViewPort* view, SymbolInstance* symbol);
void SelectSymbol(ViewPort* view, SymbolInstance* symbol);
void UnselectSymbol(ViewPort* view, SymbolInstance* symbol);
void LockSymbol(ViewPort* view, SymbolInstance* symbol);
void UnlockSymbol(ViewPort* view, SymbolInstance* symbol);
void SetSymbolKeepProportions(SymbolInstance* symbol, int on);
int IsSymbolShadowed(const SymbolInstance* symbol);
void AddSymbolShadow(ViewPort* view, SymbolInstance* symbol, int redraw);
void RemoveSymbolShadow(ViewPort* view, SymbolInstance* symbol, int redraw);

// Drawing.
void DrawSymbolZoomed(ViewPort* view, SymbolInstance* symbol);
void DrawSymbolIfVisible(ViewPort* view, SymbolInstance* symbol);
void RedrawSymbol(ViewPort* view, SymbolInstance* symbol);
void DrawSymbolInArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area);
void DrawSymbolMarksInArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area);
void ToggleSymbolMarks(ViewPort* view, SymbolInstance* symbol);

// Geometry.
void GetSymbolBounds(SymbolInstance* symbol, LogRect* out);
// The bounds, grown by half a handle mark plus 1 when marks are drawn around them.
void GetSymbolDeviceBounds(ViewPort* view, SymbolInstance* symbol, LogRect* out);
int HitTestSymbol(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle, SHORT* part,
                  int handles);
int LinkPointOnSymbol(ViewPort* view, SymbolInstance* symbol, SymbolInstance* link, const POINT* point);
int SymbolInsideArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area);
int SymbolMeetsArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area);
int IntersectSymbolOutline(SymbolInstance* symbol, const POINT* segment, POINT* out);
void MoveSymbolBy(ViewPort* view, SymbolInstance* symbol, LONG dx, LONG dy, int redraw);
void MoveSymbolCentreTo(ViewPort* view, SymbolInstance* symbol, const POINT* point, int redraw);
// A class that cannot rotate only has its centre moved by a rotation or shear.
void TransformSymbol(ViewPort* view, SymbolInstance* symbol, const Matrix2x3* matrix, int redraw);
void ScaleSymbolToRect(ViewPort* view, SymbolInstance* symbol, const LogRect* rect, int redraw);
void RotateSymbol(ViewPort* view, SymbolInstance* symbol, const POINT* centre, float angle, int redraw);
void ResizeSymbolToNaturalSize(ViewPort* view, SymbolInstance* symbol);
void FitSymbol(ViewPort* view, SymbolInstance* symbol, int flag);

// Deletion.
int DeleteSymbol(SymbolInstance* symbol);
int DeleteSymbolByHandle(DWORD handle);
void FreeSymbolClassData(SymbolInstance* symbol);
void ReleaseSymbolResources(SymbolInstance* symbol);
int FreeSymbolRecord(SymbolInstance* symbol);
int DeleteSymbolWithUndo(ViewPort* view, SymbolInstance* symbol, int withObject);
int RestoreDeletedSymbol(SymbolInstance* symbol, int flag);

namespace tq {

// The symbol-id counter back to 0.
void ResetSymbolState();

}  // namespace tq
