// The division of a diagram into printed pages. The page rect is one page in logical units;
// pages share their edges, so a page steps by its width - 1 and height - 1. A page rect
// under 2 units either way has no step: both operations then answer 0.
#pragma once

#include "diagram/symbol.h"

// The whole pages of the grid that cover the selection (or the whole group), with the
// number of rows and columns when those outputs are given.
int GetPagesBounds(LogRect* out, LONG* rows, LONG* columns, const LogRect* page, SymbolInstance* group,
                   int selectedOnly);
// Page (row, column), both from 1, rows downwards, of the pages rectangle origin.
int GetPageRect(LogRect* out, const LogRect* origin, const LogRect* page, LONG row, LONG column);
