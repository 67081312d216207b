/*
 * Writes, reads and deletes a conceptual model as a whole. Insert, update and read pass straight
 * to the shared model-header functions, while deletion first runs the emptying steps, one per
 * class table, and then hands the model to DeleteModel. Nothing here commits or rolls back.
 */
#include "cdm/cdm_model.h"

#include "foundation/status_bar.h"
#include "repository/class_engine/model_header.h"
#include "repository/models.h"
#include "resources/cdm_ids.h"

namespace {

// Each class table finds its rows through the model's OBJT rows, so all of them run
// before the model's own deletion takes those.
constexpr tq::ModelEmptyingStep kEmptyingSteps[] = {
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
    return tq::InsertModelHeaderRow(hwnd, model);
}

BOOL UpdateCdmModel(HWND hwnd, ObjectHeader* model) {
    return tq::UpdateModelHeaderRow(hwnd, model);
}

BOOL DeleteCdmModel(HWND hwnd, LONG modelId) {
    if (modelId == 0) {
        return FALSE;
    }
    const int emptied = tq::EmptyModelTables(hwnd, modelId, kEmptyingSteps);
    // Clears the status line whether or not the emptying succeeded, so no progress text stays
    // behind after a failure.
    SetStatusBarText(GetStatusBarWindow(), "", FALSE);
    // The && keeps DeleteModel from running after a failed step: the OBJT rows must survive while
    // class rows that are found through them may remain.
    return emptied && DeleteModel(hwnd, modelId) ? TRUE : FALSE;
}

int ReadCdmModelRow(HWND hwnd, LONG modelId, CdmModelRecord* model) {
    return tq::ReadModelHeaderRow(hwnd, modelId, model);
}
