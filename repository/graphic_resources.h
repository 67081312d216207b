// The graphic resources of a model in the dictionary: its fonts, pens, brushes and
// properties (tables FONT, PENS, BRSH and PROP).
#pragma once

#include "platform/win_types.h"

// Deletes them all, in that order, with "Deleting the resources" in the status bar; 1
// when every deletion ran, 0 at the first that failed.
int DeleteModelResources(HWND hwnd, LONG modelId);
