#include "cdm/cdm_model.h"

#include <cstdint>

#include "dictionary_db/cursor.h"
#include "foundation/memory_block.h"
#include "foundation/status_bar.h"
#include "foundation/string_utils.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "resources/cdm_ids.h"

namespace {

struct EmptyingStep {
    UINT status;
    UINT sql;
};

// Each class table finds its rows through the model's OBJT rows, so all of them run
// before the model's own deletion takes those.
constexpr EmptyingStep kEmptyingSteps[] = {
    {IDS_CDM_DELETING_DOMAINS, IDS_SQL_CDM_MODEL_DELETE_DOMAINS},
    {IDS_CDM_DELETING_DATA_ITEMS, IDS_SQL_CDM_MODEL_DELETE_DATA_ITEMS},
    {IDS_CDM_DELETING_ENTITIES, IDS_SQL_CDM_MODEL_DELETE_ENTITIES},
    {IDS_CDM_DELETING_RELATIONS, IDS_SQL_CDM_MODEL_DELETE_RELATIONSHIPS},
    {IDS_CDM_DELETING_ASSOCIATIONS, IDS_SQL_CDM_MODEL_DELETE_ASSOCIATIONS},
    {IDS_CDM_DELETING_LINKS, IDS_SQL_CDM_MODEL_DELETE_LINKS},
    {IDS_CDM_DELETING_ENTITY_PROPERTIES, IDS_SQL_CDM_MODEL_DELETE_ENTITY_PROPERTIES},
    {IDS_CDM_DELETING_ASSOCIATION_PROPERTIES, IDS_SQL_CDM_MODEL_DELETE_ASSOCIATION_PROPERTIES},
    {IDS_CDM_DELETING_INHERITANCES, IDS_SQL_CDM_MODEL_DELETE_INHERITANCES},
    {IDS_CDM_DELETING_INHERITANCE_LINKS, IDS_SQL_CDM_MODEL_DELETE_INHERITANCE_LINKS},
    {IDS_CDM_DELETING_RULES, IDS_SQL_CDM_MODEL_DELETE_RULES},
};

}  // namespace

BOOL InsertCdmModel(HWND hwnd, ObjectHeader* model) {
    return model ? InsertModel(hwnd, static_cast<ModelFileHeader*>(model)) : FALSE;
}

BOOL UpdateCdmModel(HWND hwnd, ObjectHeader* model) {
    return model ? UpdateModel(hwnd, static_cast<ModelFileHeader*>(model), TRUE) : FALSE;
}

BOOL DeleteCdmModel(HWND hwnd, LONG modelId) {
    if (modelId == 0) {
        return FALSE;
    }
    DbCursor cursor = AllocateCursor(hwnd);
    if (cursor == 0) {
        return FALSE;
    }
    std::int32_t id = modelId;
    HWND bar = GetStatusBarWindow();
    for (const EmptyingStep& step : kEmptyingSteps) {
        SetStatusBarTextById(bar, step.status, FALSE);
        if (!PrepareCursorById(cursor, step.sql) || !BindParamLong(cursor, 1, &id) ||
            !ExecuteCursor(hwnd, cursor)) {
            SetStatusBarText(bar, "", FALSE);
            CloseCursor(cursor);
            return FALSE;
        }
    }
    SetStatusBarText(bar, "", FALSE);
    CloseCursor(cursor);
    return DeleteModel(hwnd, modelId) ? TRUE : FALSE;
}

int ReadCdmModelRow(HWND hwnd, LONG modelId, CdmModelRecord* model) {
    if (model == nullptr || !ReadModel(hwnd, modelId, model, 1)) {
        return 0;
    }
    ProjectRecord project{};
    if (!ReadProject(hwnd, model->projectId, &project, 0)) {
        FreeGlobalHandle(model->description);
        FreeGlobalHandle(model->annotation);
        model->description = nullptr;
        model->annotation = nullptr;
        return 0;
    }
    CopyStringN(model->projectName, project.name, 30);
    CopyStringN(model->projectCode, project.code, 30);
    return 1;
}
