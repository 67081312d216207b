// Laying out the selection: aligning and sizing, centring symbols between their linked
// neighbours, straightening links and putting their ends back on their symbols, making
// lines horizontal or vertical, and turning a line into a polyline.
#pragma once

#include "diagram/group_symbol.h"

// Horizontal part (mode & 0x0F).
#define ALIGN_LEFT 1
#define ALIGN_RIGHT 2
#define ALIGN_CENTRE 3
#define ALIGN_CENTRE_AND_WIDTH 4
// Vertical part (mode & 0xF0), with y upward.
#define ALIGN_TOP 16
#define ALIGN_BOTTOM 32
#define ALIGN_MIDDLE 48
#define ALIGN_MIDDLE_AND_HEIGHT 64

// Links are never moved; centring straightens the selected ones.
void AlignSelection(ViewPort* view, SymbolInstance* group, int mode);
// A symbol with fewer than two linked neighbours stays where it is.
void CentreOnLinkedSymbols(ViewPort* view, SymbolInstance* group);
void StraightenSelectedLinks(ViewPort* view, SymbolInstance* group);
// 1 when an end moved onto its symbol's anchor.
int UpdateLinkEnds(GraphWindowDocument* document, ViewPort* view, SymbolInstance* link, int force,
                   int redraw);
void UpdateAllLinkEnds(GraphWindowDocument* document, ViewPort* view, SymbolInstance* group, int selectedOnly,
                       int force, int redraw);
void MakeLinesHorizontal(ViewPort* view, SymbolInstance* group);
void MakeLinesVertical(ViewPort* view, SymbolInstance* group);
// The new polyline, or the argument when it is no line or the polyline cannot be made.
SymbolInstance* ConvertLineToPolyline(SymbolInstance* line, SymbolInstance* group);
