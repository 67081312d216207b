/*
 * Reads projects and models from the dictionary into a combo or list box and, on request, into one
 * of two caches that tie a name to its id and code. A fill empties its cache and the control,
 * makes sure of the connection, then walks a cursor and adds row after row. A name picked later
 * can be found in the cache without reading the dictionary again. The other helpers turn a type
 * text into a model class and let the user choose a file with a matching filter.
 */
#include "shell/model_lists.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/application.h"
#include "foundation/files/file_dialogs.h"
#include "foundation/files/file_io.h"
#include "foundation/status_bar.h"
#include "foundation/string_utils.h"
#include "platform/windows.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "resources/run_dialogs_ids.h"
#include "shell/dictionary_connection.h"

namespace {

struct ModelListsState {
    std::vector<tq::PickCacheEntry> projects;
    std::vector<tq::PickCacheEntry> models;
};
// One pair of caches serves the whole program, so a fill from one dialog replaces what an earlier
// dialog had kept.
ModelListsState& State() {
    static ModelListsState state;
    return state;
}

std::vector<tq::PickCacheEntry>& Cache(tq::PickCache cache) {
    return cache == tq::PickCache::Projects ? State().projects : State().models;
}

// The control's own messages, so that one fill serves combo and list boxes.
struct ListMessages {
    UINT reset, add, select;
};
ListMessages MessagesFor(BOOL isCombo) {
    if (isCombo) {
        return {CB_RESETCONTENT, CB_ADDSTRING, CB_SETCURSEL};
    }
    return {LB_RESETCONTENT, LB_ADDSTRING, LB_SETCURSEL};
}

void AddName(HWND window, int controlId, const ListMessages& m, const char* name) {
    SendDlgItemMessage(window, controlId, m.add, 0, reinterpret_cast<LPARAM>(name));
}

void KeepEntry(std::vector<tq::PickCacheEntry>& cache, LONG id, const char* name, const char* code) {
    tq::PickCacheEntry e{};
    e.id = id;
    CopyStringN(e.NAME, name, 30);
    CopyStringN(e.CODE, code, 30);
    cache.push_back(e);
}

// Status text and wait cursor while the dictionary is read; both go back at the end.
class Enumerating {
public:
    explicit Enumerating(UINT textId) : cursor_(SetWaitCursor()) {
        SetStatusBarTextById(GetStatusBarWindow(), textId, FALSE);
    }
    ~Enumerating() {
        SetStatusBarText(GetStatusBarWindow(), "", FALSE);
        RestoreCursor(cursor_);
    }
    Enumerating(const Enumerating&) = delete;
    Enumerating& operator=(const Enumerating&) = delete;

private:
    HCURSOR cursor_;
};

int ListProjects(HWND window, int controlId, const ListMessages& m, BOOL keepCache) {
    // Made before the cursor is opened, so the status text and mouse cursor go back on the early
    // return as well.
    Enumerating busy(IDS_ENUMERATING_PROJECTS);
    DbCursor c = OpenProjectsCursor(window);
    if (c == 0) {
        return 0;
    }
    ProjectRecord p{};
    while (FetchProject(window, c, &p, 0)) {
        AddName(window, controlId, m, p.name);
        if (keepCache) {
            KeepEntry(State().projects, p.id, p.name, p.code);
        }
    }
    // Says that the cursor opened, not that a row was found: a dictionary without projects also
    // gives 1.
    return 1;
}

int ListModels(HWND window, int controlId, const ListMessages& m, const char* projectName, LONG modelClass,
               BOOL keepCache) {
    Enumerating busy(IDS_ENUMERATING_MODELS);
    DbCursor c = OpenProjectModelsCursor(window, projectName);
    if (c == 0) {
        return 0;
    }
    ModelFileHeader model{};
    while (FetchProjectModel(window, c, &model, 0)) {
        // Class 0 lets models of any class through. Otherwise a model of another class is left out
        // of both the control and the cache, which keeps the two in step.
        if (modelClass != 0 && model.classId != modelClass) {
            continue;
        }
        AddName(window, controlId, m, model.name);
        if (keepCache) {
            KeepEntry(State().models, model.id, model.name, model.code);
        }
    }
    return 1;
}

}  // namespace

int FillProjectList(HWND window, int controlId, BOOL isCombo, BOOL keepCache) {
    // Emptied even when nothing is to be kept or the connection fails, so no entry from an earlier
    // fill can be found afterwards.
    State().projects.clear();
    const ListMessages m = MessagesFor(isCombo);
    SendDlgItemMessage(window, controlId, m.reset, 0, 0);
    int listed = 0;
    if (EnsureConnected(window, FALSE, TRUE)) {
        listed = ListProjects(window, controlId, m, keepCache);
    }
    // In an empty control this selects nothing, so callers must be ready for a list without a
    // selection.
    SendDlgItemMessage(window, controlId, m.select, 0, 0);
    return listed;
}

int FillModelList(HWND window, int controlId, const char* projectName, const char* typeText, BOOL isCombo,
                  BOOL keepCache) {
    const LONG modelClass = ModelClassFromType(typeText);
    State().models.clear();
    const ListMessages m = MessagesFor(isCombo);
    SendDlgItemMessage(window, controlId, m.reset, 0, 0);
    int listed = 0;
    // Without a project name the list just stays empty, and no connection is asked for.
    if (projectName != nullptr && projectName[0] != '\0' && EnsureConnected(window, FALSE, TRUE)) {
        listed = ListModels(window, controlId, m, projectName, modelClass, keepCache);
    }
    SendDlgItemMessage(window, controlId, m.select, 0, 0);
    return listed;
}

// Case does not matter, so "cdm" works like "CDM". Null or any other text gives 0, which
// ListModels takes as no filter.
LONG ModelClassFromType(const char* typeText) {
    if (typeText == nullptr) {
        return 0;
    }
    if (strcasecmp(typeText, "CDM") == 0) {
        return kConceptualModelClass;
    }
    if (strcasecmp(typeText, "PDM") == 0) {
        return kPhysicalModelClass;
    }
    return 0;
}

// The box is not emptied first, so this is meant for one call per dialog; a second would add both
// types again.
void FillModelTypeList(HWND window, int comboId) {
    for (const char* type : {"CDM", "PDM"}) {
        SendDlgItemMessage(window, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type));
    }
    SendDlgItemMessage(window, comboId, CB_SETCURSEL, 0, 0);
}

bool BrowseModelFile(HWND window, char* path, const char* typeText) {
    if (path == nullptr) {
        return false;
    }
    std::string filter = "*.*|*.*|";
    if (typeText != nullptr && typeText[0] != '\0') {
        // A known type takes its filter from the resources. An unknown type, or a string that
        // cannot be loaded, falls back to any file, as does a call without a type text.
        const UINT id = ModelClassFromType(typeText) == kConceptualModelClass ? IDS_CDM_FILE_FILTER
                        : ModelClassFromType(typeText) == kPhysicalModelClass ? IDS_PDM_FILE_FILTER
                                                                              : 0;
        char loaded[256] = "";
        if (id != 0 && LoadString(GetAppInstance(), id, loaded, sizeof loaded) > 0) {
            filter = loaded;
        } else {
            filter = "(*.*)|*.*|";
        }
    }
    // Success needs both a confirmed dialog and a path that is not empty.
    return RunFileDialog(window, IDS_CHOOSE_FILE_NAME, filter.c_str(), path) != 0 && path[0] != '\0';
}

namespace tq {

// The result points into the cache itself, so it holds only until that cache is next filled or
// cleared. Names must match exactly, case included, and of two equal names the first one read
// wins.
const PickCacheEntry* FindPickCacheEntry(PickCache cache, const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (const PickCacheEntry& e : Cache(cache)) {
        if (std::strcmp(e.NAME, name) == 0) {
            return &e;
        }
    }
    return nullptr;
}

int CountPickCacheEntries(PickCache cache) {
    return static_cast<int>(Cache(cache).size());
}

void ClearPickCache(PickCache cache) {
    Cache(cache).clear();
}

}  // namespace tq
