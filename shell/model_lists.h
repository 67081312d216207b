// The pick lists of the dictionary's projects, models and model types that the run dialogs
// and the list dialogs fill, with the caches that let a picker turn a chosen name back into
// its id and code, and the choice of a model file of a given type.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// Each fill empties the control, lists the names (models of a type only when the type is
// "CDM" or "PDM"), selects the first item and answers 1 when the dictionary could be read.
// Reading may open the connection first (the connect dialog). With keepCache, the rows'
// id, name and code are kept for the picker that follows.
int FillProjectList(HWND window, int controlId, BOOL isCombo, BOOL keepCache);
int FillModelList(HWND window, int controlId, const char* projectName, const char* typeText, BOOL isCombo,
                  BOOL keepCache);
// 1 for "CDM", 33 for "PDM" (any case), 0 for anything else or no text.
LONG ModelClassFromType(const char* typeText);
// "CDM" and "PDM" in that order, the first selected.
void FillModelTypeList(HWND window, int comboId);
// The open-file dialog for a model file of the type; path (tq::kPathChars) starts as the
// suggestion and becomes the choice. True when a file was chosen.
bool BrowseModelFile(HWND window, char* path, const char* typeText);

namespace tq {

struct PickCacheEntry {
    LONG id;
    char NAME[31];
    char CODE[31];
};

enum class PickCache { Projects, Models };

// The first cached entry of that exact name, or null.
const PickCacheEntry* FindPickCacheEntry(PickCache cache, const char* name);
int CountPickCacheEntries(PickCache cache);
void ClearPickCache(PickCache cache);

}  // namespace tq
