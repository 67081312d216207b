// Links and the symbols at their ends. Every symbol may carry a list of the links attached
// to it (a self-link is listed once); a link names its ends by handle, so an end deleted
// meanwhile simply no longer resolves and the link counts as detached. Moves and transforms
// of a symbol carry the link points at it along. Every operation gives 0 for a missing
// argument, and those taking a link give 0 for a symbol that is not one.
#pragma once

#include "diagram/point_list_symbol.h"

int AttachLinkEnds(SymbolInstance* link, SymbolInstance* source, SymbolInstance* target);
// Ends that no longer resolve are skipped; nothing is redrawn.
int DetachLinkEnds(SymbolInstance* link);
int AddLinkToSymbol(SymbolInstance* symbol, SymbolInstance* link);
int RemoveLinkFromSymbol(ViewPort* view, SymbolInstance* symbol, SymbolInstance* link, int hide);
int DeleteAttachedLinks(ViewPort* view, SymbolInstance* symbol, int redraw);
int DeleteAttachedLinksWithUndo(ViewPort* view, SymbolInstance* symbol, int keep);
int EraseAttachedLinks(ViewPort* view, SymbolInstance* symbol);
// Only links whose other end resolves and is visible come back.
int ShowAttachedLinks(ViewPort* view, SymbolInstance* symbol);

DWORD GetLinkStartHandle(const SymbolInstance* link);
DWORD GetLinkEndHandle(const SymbolInstance* link);
DWORD GetLinkOtherEnd(const SymbolInstance* link, const SymbolInstance* symbol);
int GetLinkFirstPoint(SymbolInstance* link, POINT* out);
int GetLinkLastPoint(SymbolInstance* link, POINT* out);
int SetLinkFirstPoint(SymbolInstance* link, const POINT* point);
int SetLinkLastPoint(SymbolInstance* link, const POINT* point);
// The first point for the source (also of a self-link), the last for the target.
int GetLinkPointAtSymbol(SymbolInstance* link, const SymbolInstance* symbol, POINT* out);
int SetLinkPointAtSymbol(SymbolInstance* link, const SymbolInstance* symbol, const POINT* point);
// A dragged end that the end symbol accepts replaces the first (last) point of the array.
int SnapLinkFirstPoint(ViewPort* view, POINT* points, int count, SymbolInstance* link, const POINT* point);
int SnapLinkLastPoint(ViewPort* view, POINT* points, int count, SymbolInstance* link, const POINT* point);
// New arrays (DestroyArray frees them), or none.
PointArray* GetLinkPathFromSymbol(SymbolInstance* link, const SymbolInstance* symbol, SymbolInstance* other);
PointArray* JoinLinkPaths(SymbolInstance* firstLink, SymbolInstance* secondLink, const SymbolInstance* first,
                          const SymbolInstance* second, SymbolInstance* middle);

void FollowSymbolMove(ViewPort* view, SymbolInstance* symbol, LONG dx, LONG dy, int redraw);
void FollowSymbolTransform(ViewPort* view, SymbolInstance* symbol, const Matrix2x3* matrix, int redraw);
