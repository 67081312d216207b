/*
 * Writes, rewrites and deletes a physical model as a shared model row plus one row of its own that
 * holds the ids of three long texts. The texts and that row depend on each other in both
 * directions: new texts are stored first because the row needs their ids, and old ids are read
 * before the row is changed or deleted. Each function stops at its first failing step and undoes
 * nothing, so a caller that gets 0 must roll back.
 */
#include "pdm/pdm_model.h"

#include <cstdint>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/long_texts.h"
#include "foundation/memory_block.h"
#include "pdm/four_gl_rows.h"
#include "platform/kernel/memory.h"
#include "repository/class_engine/model_header.h"
#include "repository/db_statement.h"
#include "repository/models.h"
#include "resources/pdm_run_ids.h"

using tq::Statement;

namespace {

// Header, footer and options are all stored with this one type, so only the column an id sits in
// tells which text it is.
constexpr std::int16_t kTextType = 1;

// Each class table finds its rows through the model's OBJT rows, so all of them run
// before the model's own deletion takes those. Column couples have no table.
constexpr tq::ModelEmptyingStep kEmptyingSteps[] = {
    {IDS_PDM_DELETING_DOMAINS, IDS_SQL_PDM_MODEL_DELETE_DOMAINS},
    {IDS_PDM_DELETING_TABLES, IDS_SQL_PDM_MODEL_DELETE_TABLES},
    {IDS_PDM_DELETING_COLUMNS, IDS_SQL_PDM_MODEL_DELETE_COLUMNS},
    {IDS_PDM_DELETING_REFERENCES, IDS_SQL_PDM_MODEL_DELETE_REFERENCES},
    {IDS_PDM_DELETING_REFERENCE_COUPLES, IDS_SQL_PDM_MODEL_DELETE_REFERENCE_COUPLES},
    {IDS_PDM_DELETING_INDEXES, IDS_SQL_PDM_MODEL_DELETE_INDEXES},
    {IDS_PDM_DELETING_INDEX_COLUMNS, IDS_SQL_PDM_MODEL_DELETE_INDEX_COLUMNS},
    {IDS_PDM_DELETING_ALTERNATE_KEYS, IDS_SQL_PDM_MODEL_DELETE_ALTERNATE_KEYS},
    {IDS_PDM_DELETING_KEY_COLUMNS, IDS_SQL_PDM_MODEL_DELETE_KEY_COLUMNS},
    {IDS_PDM_DELETING_TRIGGERS, IDS_SQL_PDM_MODEL_DELETE_TRIGGERS},
    {IDS_PDM_DELETING_PROCEDURES, IDS_SQL_PDM_MODEL_DELETE_PROCEDURES},
    {IDS_PDM_DELETING_VIEWS, IDS_SQL_PDM_MODEL_DELETE_VIEWS},
    {IDS_PDM_DELETING_RULES, IDS_SQL_PDM_MODEL_DELETE_RULES},
    {IDS_PDM_DELETING_TABLESPACES, IDS_SQL_PDM_MODEL_DELETE_TABLESPACES},
    {IDS_PDM_DELETING_STORAGES, IDS_SQL_PDM_MODEL_DELETE_STORAGES},
};

// A null handle, a block that cannot be locked and a text that starts with its terminator all
// count as empty. The unlock runs only after a successful lock, which keeps the lock count
// balanced.
bool IsEmptyText(HGLOBAL h) {
    const char* text = h ? static_cast<const char*>(GlobalLock(h)) : nullptr;
    const bool empty = text == nullptr || text[0] == '\0';
    if (text) {
        GlobalUnlock(h);
    }
    return empty;
}

// 0 for no text; false when a text could not be stored.
bool StoreText(HWND hwnd, LONG modelId, HGLOBAL text, LONG* id) {
    *id = 0;
    // Returning true with the id still 0 means "no text", while 0 with false means the store
    // failed. Callers have to test the result, not the id.
    if (IsEmptyText(text)) {
        return true;
    }
    *id = WriteBlob(hwnd, modelId, kTextType, text, 0);
    return *id != 0;
}

// The model's text ids as its MPDMODL row holds them: no row gives three 0s; false on an
// error.
bool ReadTextIds(HWND hwnd, UINT sql, LONG modelId, std::int32_t (&ids)[3]) {
    // The result columns are bound straight to the caller's array, so the fetch below fills it
    // without a copy.
    Statement find(hwnd, sql);
    std::int32_t model = modelId;
    DbCursor c = find.get();
    if (!(find && BindParamLong(c, 1, &model) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &ids[0]) &&
          BindColumnLong(c, 2, &ids[1]) && BindColumnLong(c, 3, &ids[2]))) {
        return false;
    }
    // A fetch without a row is either no row, status 1, or an error. The zeros make DeleteTexts
    // pass over a model that has no row.
    if (!FetchCursor(hwnd, c)) {
        ids[0] = ids[1] = ids[2] = 0;
        return GetLastDbStatus() == 1;
    }
    return true;
}

// Ids of 0 are skipped: {12, 0, 15} deletes 12 and 15. If deleting 12 fails, 15 is not tried.
bool DeleteTexts(HWND hwnd, const std::int32_t (&ids)[3]) {
    for (std::int32_t id : ids) {
        if (id > 0 && !DeleteBlob(hwnd, id)) {
            return false;
        }
    }
    return true;
}

// The casts are unchecked, so the header handed in must be the start of a PdmModelRecord; one of
// another class would have foreign memory read as text handles.
PdmModelRecord* AsPdmModel(ObjectHeader* model) {
    return static_cast<PdmModelRecord*>(static_cast<ModelFileHeader*>(model));
}

}  // namespace

// The texts are stored under model->id, so the id must be set before the call. If the footer fails
// after a header stored as 12, the ids come back as 12, 0, 0.
int StorePdmModelTexts(HWND hwnd, PdmModelRecord* model, LONG* headerId, LONG* footerId, LONG* optionsId) {
    if (model == nullptr || headerId == nullptr || footerId == nullptr || optionsId == nullptr) {
        return 0;
    }
    *headerId = *footerId = *optionsId = 0;
    return StoreText(hwnd, model->id, model->HEAD, headerId) &&
                   StoreText(hwnd, model->id, model->FOOT, footerId) &&
                   StoreText(hwnd, model->id, model->OPTS, optionsId)
               ? 1
               : 0;
}

int InsertPdmModelRow(HWND hwnd, PdmModelRecord* model, LONG headerId, LONG footerId, LONG optionsId) {
    if (model == nullptr) {
        return 0;
    }
    // Binding takes addresses, so the ids and the two names are copied into locals that live until
    // the statement has run.
    Statement insert(hwnd, IDS_SQL_PDM_MODEL_INSERT);
    std::int32_t id = model->id, head = headerId, foot = footerId, opts = optionsId;
    tq::Text30 dbms(model->DBMS), file(model->FILE);
    DbCursor c = insert.get();
    return insert && BindParamLong(c, 1, &id) && BindParamString(c, 2, dbms.value, 30) &&
                   BindParamString(c, 3, file.value, 30) && BindParamLong(c, 4, &head) &&
                   BindParamLong(c, 5, &foot) && BindParamLong(c, 6, &opts) && ExecuteCursor(hwnd, c)
               ? 1
               : 0;
}

// InsertModel goes first because it gives the record the id under which the texts and the second
// row are then written.
BOOL InsertPdmModel(HWND hwnd, ObjectHeader* object) {
    if (object == nullptr) {
        return FALSE;
    }
    PdmModelRecord* model = AsPdmModel(object);
    LONG head = 0, foot = 0, opts = 0;
    return InsertModel(hwnd, model) && StorePdmModelTexts(hwnd, model, &head, &foot, &opts) &&
                   InsertPdmModelRow(hwnd, model, head, foot, opts)
               ? TRUE
               : FALSE;
}

BOOL UpdatePdmModel(HWND hwnd, ObjectHeader* object) {
    if (object == nullptr) {
        return FALSE;
    }
    PdmModelRecord* model = AsPdmModel(object);
    std::int32_t old[3] = {};
    LONG head = 0, foot = 0, opts = 0;
    // The old text ids must be read before the UPDATE overwrites them, otherwise the old texts
    // could no longer be found. They are replaced even when their content is unchanged, so the ids
    // change with each update.
    if (!UpdateModel(hwnd, model, TRUE) ||
        !ReadTextIds(hwnd, IDS_SQL_PDM_MODEL_TEXTS_UPDATE, model->id, old) || !DeleteTexts(hwnd, old) ||
        !StorePdmModelTexts(hwnd, model, &head, &foot, &opts)) {
        return FALSE;
    }
    // The inner block closes the update statement before the fallback insert opens its own; only
    // the row count outlives it.
    bool changedOne = false;
    {
        Statement update(hwnd, IDS_SQL_PDM_MODEL_UPDATE);
        std::int32_t id = model->id, h = head, f = foot, o = opts;
        tq::Text30 dbms(model->DBMS), file(model->FILE);
        DbCursor c = update.get();
        if (!(update && BindParamString(c, 1, dbms.value, 30) && BindParamString(c, 2, file.value, 30) &&
              BindParamLong(c, 3, &h) && BindParamLong(c, 4, &f) && BindParamLong(c, 5, &o) &&
              BindParamLong(c, 6, &id) && ExecuteCursor(hwnd, c))) {
            return FALSE;
        }
        changedOne = GetCursorRowCount(hwnd, c) == 1;
    }
    // A model written without its physical row gets one now.
    return changedOne || InsertPdmModelRow(hwnd, model, head, foot, opts) ? TRUE : FALSE;
}

// The text ids are known only from the model's own row, so they are read before it goes.
// DeleteModel comes last because the class tables find their rows through the shared rows it
// removes.
BOOL DeletePdmModel(HWND hwnd, LONG modelId) {
    if (modelId == 0) {
        return FALSE;
    }
    std::int32_t texts[3] = {};
    if (!ReadTextIds(hwnd, IDS_SQL_PDM_MODEL_TEXTS_DELETE, modelId, texts) || !DeleteTexts(hwnd, texts) ||
        !tq::RunStatementsForId(hwnd, {IDS_SQL_PDM_MODEL_DELETE}, modelId) ||
        !DeletePdmModelObjects(hwnd, modelId)) {
        return FALSE;
    }
    return DeleteModel(hwnd, modelId) ? TRUE : FALSE;
}

// The 4GL rows are deleted only once every class table has been emptied without a failure.
int DeletePdmModelObjects(HWND hwnd, LONG modelId) {
    return tq::EmptyModelTables(hwnd, modelId, kEmptyingSteps) && DeleteModelFourGlRows(hwnd, modelId) ? 1
                                                                                                       : 0;
}

namespace tq {

// The loop runs over the addresses of the fields, so clearing reaches the record itself and a
// second call finds nothing to free. The record must be a PdmModelRecord and is not freed here.
void FreePdmModelTexts(ModelFileHeader* model) {
    auto* pdm = static_cast<PdmModelRecord*>(model);
    for (HGLOBAL* text : {&pdm->description, &pdm->annotation, &pdm->OPTS, &pdm->HEAD, &pdm->FOOT}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

}  // namespace tq
