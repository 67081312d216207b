// The resource numbers of one model file turned into dictionary ids: filled while the
// file's fonts, pens and brushes are read, looked up by its symbols, and emptied when the
// file's graphic sections are done.
#pragma once

#include "platform/win_types.h"

enum ResourceKind : LONG { kResourceFont = 1, kResourcePen = 2, kResourceBrush = 3 };

bool AddResourceIdMapping(HWND hwnd, LONG kind, LONG fileId, LONG dictionaryId);
// The first mapping of that kind and number, or -1 when the file never defined it.
LONG FindResourceIdMapping(HWND hwnd, LONG kind, LONG fileId);
void ClearResourceIdMap();

namespace tq {
void ResetResourceIdMapState();
}  // namespace tq
