// The class operations of groups and graphs: each works through the children, in list order.
#pragma once

#include "diagram/group_symbol.h"

void GroupShow(ViewPort* view, SymbolInstance* group);
void GroupHide(ViewPort* view, SymbolInstance* group);
void GroupDrawShape(ViewPort* view, SymbolInstance* group);
void GroupDrawInArea(ViewPort* view, SymbolInstance* group, const LogRect* area);
// The union of the visible children's bounds; all 0 when no child counts.
void GetGroupBounds(SymbolInstance* group, LogRect* out);
int GroupAreaTest(ViewPort* view, SymbolInstance* group, const LogRect* area);
// 1 when any child changed; with a view and redraw the group is repainted once.
int GroupSetPen(ViewPort* view, SymbolInstance* group, ULONG_PTR value, int what, int redraw);
int GroupSetBrush(ViewPort* view, SymbolInstance* group, HBRUSH brush, int redraw);
int GroupSetFont(ViewPort* view, SymbolInstance* group, HFONT font, int redraw);
int GroupSetTextColor(ViewPort* view, SymbolInstance* group, DWORD color, int redraw);
// Lines inside the moved tree are routed once, after every child moved.
void GroupMoveBy(ViewPort* view, SymbolInstance* group, LONG dx, LONG dy, int redraw);
void GroupTransform(ViewPort* view, SymbolInstance* group, const Matrix2x3* matrix, int redraw);
int GraphApplyClassSettings(ViewPort* view, SymbolInstance* graph);
// Links between copied children join the copies; a link to a symbol outside the group stays
// on that symbol. Copies are found through load-id map 3, which the caller creates.
SymbolInstance* CopyGroupSymbol(GraphWindowDocument* document, SymbolInstance* group,
                                SymbolInstance* newSource, SymbolInstance* newTarget, int flag);

namespace tq {

// The nesting counter of group moves back to its start.
void ResetGroupMoveState();

}  // namespace tq
