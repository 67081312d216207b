// Commands work on sets of symbols: the children of a graph or group, the selected ones, the
// ones in an area. One walker applies a numbered operation to every child that passes a
// numbered filter; the rest of this header tests, bounds and gathers the selection.
#pragma once

#include "diagram/group_symbol.h"

// Filter codes: which children a walk takes. The filter value is a LogRect* for the area
// filters and a class id for the class filter.
#define FILTER_ALL 1
#define FILTER_SELECTED 2
#define FILTER_VISIBLE_MEETS 3
#define FILTER_VISIBLE_INSIDE 4
#define FILTER_HIDDEN 5
#define FILTER_LOCKED 6
#define FILTER_SELECTED_MEETS 7
#define FILTER_SELECTED_INSIDE 8
#define FILTER_CLASS 9

// Operation codes. The argument is a LogRect* for painting in an area (5), a POINT* offset
// for a move (16) and a group for gathering (17).
#define OPERATION_SELECT 1
#define OPERATION_UNSELECT 2
#define OPERATION_PAINT 3
#define OPERATION_REPAINT 4
#define OPERATION_PAINT_IN_AREA 5
#define OPERATION_TOGGLE_MARKS 6
#define OPERATION_HIDE 7
#define OPERATION_SHOW 8
#define OPERATION_LOCK 9
#define OPERATION_UNLOCK 10
#define OPERATION_DELETE 11
#define OPERATION_FLIP_VERTICAL 12
#define OPERATION_FLIP_HORIZONTAL 13
#define OPERATION_MOVE 16
#define OPERATION_GATHER 17
#define OPERATION_NATURAL_SIZE 18
#define OPERATION_FIT 19
#define OPERATION_ADD_SHADOW 20
#define OPERATION_REMOVE_SHADOW 21

int SymbolPassesFilter(SymbolInstance* group, ViewPort* view, SymbolInstance* child, int filter,
                       ULONG_PTR filterValue);
// 1 for a known operation code.
int ApplyOperationToSymbol(SymbolInstance* group, ViewPort* view, SymbolInstance* child, int operation,
                           void* argument);
// In list order; an operation may delete the child it is given without the walk skipping the next.
int ApplyOperationToObjects(SymbolInstance* group, ViewPort* view, int filter, int operation,
                            ULONG_PTR filterValue, void* argument);

// The topmost selected child hit, else the topmost other one.
SymbolInstance* HitTestGroup(ViewPort* view, SymbolInstance* group, const POINT* point, SHORT* handle,
                             SHORT* part, int handles);
int GetSelectionBounds(SymbolInstance* group, LogRect* out);
// A temporary group listing the selected children (which keep their parent), or none.
SymbolInstance* MakeSelectionGroup(SymbolInstance* group);
// A metafile picture of the selected (or visible) children. With a clip rectangle the
// picture is framed on it and clipped to it: each printed page gets its part of every
// symbol that crosses its border, all at one scale.
HGLOBAL MakeSelectionPicture(ViewPort* view, SymbolInstance* group, int selectedOnly, const LogRect* clip);

namespace tq {

// A metafile picture of one symbol of any kind, a bitmap included, framed on its bounds; none
// when it cannot be recorded.
HGLOBAL MakeSymbolPicture(ViewPort* view, SymbolInstance* symbol);

}  // namespace tq
