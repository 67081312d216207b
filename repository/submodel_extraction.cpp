/*
 * Reads a model's sub-models and memberships from the dictionary through open, fetch and close
 * calls, and fills comparison rows for sub-models. The cursors write into buffers kept in one
 * static state, from which each fetch copies to the caller, so the lists must not be interleaved
 * with another of their kind. Comparison rows reuse the same sub-model cursor, either for one row
 * or to read a whole model ahead while a look-up scope lives. Long texts are owned handles that
 * pass from the fetched record to the held rows or to the comparison row.
 */
#include "repository/submodel_extraction.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "dictionary_db/db_connection.h"
#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "repository/model_lookups.h"
#include "repository/stored_texts.h"
#include "resources/repository_ids.h"

namespace {

// What the sub-model cursor fetches into: the record's own fields and the row's others.
struct ExtractionRow {
    SubmodelRecord record{};
    std::int32_t model = 0, description = 0, annotation = 0, creator = 0;
    DbTimestamp created{}, modified{};
};
struct MembershipRow {
    std::int32_t model = 0, submodel = 0, object = 0, numr = 0;
};
struct SubmodelExtractionState {
    std::unique_ptr<ExtractionRow> row;
    std::map<std::int32_t, std::string> creators;  // the names read for the list, by user
    MembershipRow membership;
    bool endedInError = false;  // the last list ended at an error, not at its end
};
SubmodelExtractionState& State() {
    static SubmodelExtractionState state;
    return state;
}

enum ComparisonColumn {
    kName,
    kCode,
    kLabel,
    kDescription,
    kAnnotation,
    kUser,
    kVersion,
    kPrivate,
    kColumnCount
};

// The text handles go into the cells as they are, so the row and the record then refer to the same
// memory and only one of them may free it.
void FillComparisonRow(TableRecord* row, const SubmodelRecord& r) {
    ResetRecordCells(row);
    SetRecordCellFromText(row, kName, r.name);
    SetRecordCellFromText(row, kCode, r.code);
    SetRecordCellFromText(row, kLabel, r.label);
    tq::SetRecordCellHandle(row, kDescription, r.description);
    tq::SetRecordCellHandle(row, kAnnotation, r.annotation);
    SetRecordCellFromText(row, kUser, r.author);
    SetRecordCellFromText(row, kVersion, r.version);
    SetRecordCellBool(row, kPrivate, r.priv != 0);
}

// A comparison shows each sub-model of the file beside its dictionary row: while its
// look-ups live the model's sub-models are read once, each handed out once with its texts;
// a second ask reads the row alone.
struct HeldSubmodels {
    std::uint64_t scope = 0;
    LONG model = 0;
    std::map<LONG, SubmodelRecord> rows;
};
HeldSubmodels& Held() {
    static HeldSubmodels held;
    return held;
}

// Frees the texts of the rows nobody asked for; those handed out have already left the map.
void ForgetHeldSubmodels() {
    for (auto& [id, record] : Held().rows) {
        tq::FreeRecordTexts(&record.description, &record.annotation);
    }
    Held() = HeldSubmodels{};
}

}  // namespace

DbCursor OpenSubmodelsForExtraction(HWND hwnd, LONG modelId, LONG submodelId);
int FetchSubmodelForExtraction(HWND hwnd, DbCursor cursor, SubmodelRecord* record);

namespace {

// Gives out a sub-model from the rows read ahead, and reads them anew when the look-up scope or
// the model changes. False means that the caller must read the row itself: no scope is live, the
// id is not there, or it was handed out before.
bool TakeHeldSubmodel(HWND hwnd, LONG modelId, LONG submodelId, SubmodelRecord* out) {
    const std::uint64_t scope = tq::ReadOnlyModelLookupScope();
    if (scope != Held().scope || modelId != Held().model) {
        ForgetHeldSubmodels();
        if (scope == 0) {
            return false;
        }
        // Set before the reading, so that a model whose list cannot be opened is not tried again
        // for each sub-model in the same scope.
        Held().scope = scope;
        Held().model = modelId;
        if (DbCursor c = OpenSubmodelsForExtraction(hwnd, modelId, 0)) {
            SubmodelRecord record{};
            while (FetchSubmodelForExtraction(hwnd, c, &record)) {
                Held().rows.emplace(record.id, record);
                // The map now owns these texts. Without the clearing, the next fetch would free
                // them, as it frees whatever texts the record still holds.
                record.description = record.annotation = nullptr;
            }
        }
    }
    const auto it = Held().rows.find(submodelId);
    if (it == Held().rows.end()) {
        return false;
    }
    *out = it->second;
    // The caller now owns the texts; leaving the entry would let ForgetHeldSubmodels free them a
    // second time.
    Held().rows.erase(it);
    return true;
}

}  // namespace

DbCursor OpenSubmodelsForExtraction(HWND hwnd, LONG modelId, LONG submodelId) {
    // The cursor is bound to addresses inside this buffer, so it must stay in place until the
    // cursor is closed. A second open replaces it, which is why one list has to be finished before
    // the next begins.
    State().row = std::make_unique<ExtractionRow>();
    State().endedInError = false;
    State().creators.clear();
    ExtractionRow& r = *State().row;
    SubmodelRecord& s = r.record;
    r.model = modelId;
    // Only a number goes into the statement's text; everything else is a parameter.
    char clause[32] = {};
    if (submodelId != 0) {
        // Id 7 gives "SUBM=7"; for id 0 no clause is passed and all sub-models of the model are
        // listed.
        std::snprintf(clause, sizeof clause, "SUBM=%ld", static_cast<long>(submodelId));
    }
    DbCursor c = AllocateCursor(hwnd);
    if (c != 0 && PrepareCursorWithClause(c, IDS_SQL_SUBM_EXTRACT, submodelId != 0 ? clause : nullptr) &&
        BindParamLong(c, 1, &r.model) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &s.id) &&
        BindColumnString(c, 2, s.name, sizeof s.name) && BindColumnString(c, 3, s.code, sizeof s.code) &&
        BindColumnLong(c, 4, &s.smid) && BindColumnString(c, 5, s.version, sizeof s.version) &&
        BindColumnLong(c, 6, &r.description) && BindColumnLong(c, 7, &r.annotation) &&
        BindColumnString(c, 8, s.label, sizeof s.label) && BindColumnTimestamp(c, 9, &r.created) &&
        BindColumnLong(c, 10, &r.creator) && BindColumnTimestamp(c, 11, &r.modified) &&
        BindColumnShort(c, 12, &s.priv)) {
        return c;
    }
    // Any failed step ends here, even with no cursor allocated: the close skips a cursor of 0 and
    // still drops the row buffer.
    CloseSubmodelsForExtraction(hwnd, c);
    return 0;
}

int FetchSubmodelForExtraction(HWND hwnd, DbCursor cursor, SubmodelRecord* record) {
    if (cursor == 0 || record == nullptr || !State().row) {
        return 0;
    }
    if (!FetchCursor(hwnd, cursor)) {
        // Status 1 counts as the plain end of the rows, anything else as an error. It is read
        // before the close, which might change the last status.
        State().endedInError = GetLastDbStatus() != 1;
        CloseSubmodelsForExtraction(hwnd, cursor);
        return 0;
    }
    ExtractionRow& r = *State().row;
    // The record must come in zeroed or holding texts it owns, since they are freed here. It has
    // to happen before the assignment below, which overwrites both handles; the row's own are null
    // because the cursor fetches only text ids.
    tq::FreeRecordTexts(&record->description, &record->annotation);
    *record = r.record;
    // A sub-model from the dictionary has its dictionary id for file number too.
    record->fileNumber = r.record.id;
    record->creationDate = DbTimestampToTime(&r.created);
    record->modificationDate = DbTimestampToTime(&r.modified);
    // The sub-models of a model have few creators: each name is read once for the list.
    if (const auto known = State().creators.find(r.creator); known != State().creators.end()) {
        CopyStringN(record->author, known->second.c_str(), 30);
    } else if (tq::ReadUserName(hwnd, r.creator, record->author)) {
        State().creators.emplace(r.creator, record->author);
    } else {
        // An unreadable name becomes empty instead of keeping the previous row's author. It is not
        // remembered, so the next row of this creator tries again.
        record->author[0] = '\0';
    }
    record->description = tq::ReadModelText(hwnd, r.description);
    record->annotation = tq::ReadModelText(hwnd, r.annotation);
    return 1;
}

// A fetch that returns 0 at the end has already called this, so callers close only a list they
// leave early; a second call would close the same cursor twice.
void CloseSubmodelsForExtraction(HWND, DbCursor cursor) {
    if (cursor != 0) {
        CloseCursor(cursor);
    }
    State().row.reset();
}

DbCursor OpenModelMembershipCursor(HWND hwnd, LONG modelId) {
    MembershipRow& r = State().membership;
    // Clears the last list's values first; the model id is set afterwards, as it is the bound
    // parameter.
    r = MembershipRow{};
    State().endedInError = false;
    r.model = modelId;
    DbCursor c = OpenStatementCursor(hwnd, IDS_SQL_SUBO_LIST_MODEL);
    if (c != 0 && BindParamLong(c, 1, &r.model) && ExecuteCursor(hwnd, c) &&
        BindColumnLong(c, 1, &r.submodel) && BindColumnLong(c, 2, &r.object) &&
        BindColumnLong(c, 3, &r.numr)) {
        return c;
    }
    CloseModelMembershipCursor(hwnd, c);
    return 0;
}

// The outputs are written only when a row was fetched; on 0 they keep their former values, and the
// cursor is closed.
int FetchModelMembership(HWND hwnd, DbCursor cursor, LONG* submodelId, LONG* objectId) {
    if (cursor == 0 || submodelId == nullptr || objectId == nullptr) {
        return 0;
    }
    if (!FetchCursor(hwnd, cursor)) {
        State().endedInError = GetLastDbStatus() != 1;
        CloseModelMembershipCursor(hwnd, cursor);
        return 0;
    }
    *submodelId = State().membership.submodel;
    *objectId = State().membership.object;
    return 1;
}

void CloseModelMembershipCursor(HWND, DbCursor cursor) {
    if (cursor != 0) {
        CloseCursor(cursor);
    }
}

RecordTable* DescribeSubmodelComparisonColumns() {
    struct Column {
        UINT label;
        int type;
        int width;
    };
    // In the order of ComparisonColumn, because FillComparisonRow writes the cells by those
    // indexes.
    static const Column kColumns[kColumnCount] = {
        {IDS_COLUMN_NAME, CELL_TEXT, 30},          {IDS_COLUMN_CODE, CELL_TEXT, 30},
        {IDS_COLUMN_LABEL, CELL_TEXT, 80},         {IDS_COLUMN_DESCRIPTION, CELL_LONGTEXT, 0},
        {IDS_COLUMN_ANNOTATION, CELL_LONGTEXT, 0}, {IDS_COLUMN_USER, CELL_TEXT, 30},
        {IDS_COLUMN_VERSION, CELL_TEXT, 8},        {IDS_COLUMN_PRIVATE, CELL_BOOL, 0},
    };
    ColumnDef defs[kColumnCount] = {};
    for (int i = 0; i < kColumnCount; ++i) {
        char* label = LoadStringCopy(kColumns[i].label);
        // A heading that cannot be loaded becomes an empty one and does not fail the table.
        const bool ok = InitColumnDefEntry(defs, i, label ? label : "", kColumns[i].type, kColumns[i].width);
        if (label != nullptr) {
            FreeBlock(label);
        }
        if (!ok) {
            return nullptr;
        }
    }
    return CreateRecordTable(defs, kColumnCount);
}

// Tries the rows read ahead, then a cursor for this one sub-model. Both ways use the shared row
// buffer, so do not call this between the fetches of a sub-model list.
BOOL LoadSubmodelComparisonRowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG submodelId) {
    // Id 0 is refused because the open below would take it as "all" and return the model's first
    // sub-model.
    if (row == nullptr || submodelId == 0) {
        return FALSE;
    }
    SubmodelRecord held{};
    if (TakeHeldSubmodel(hwnd, modelId, submodelId, &held)) {
        FillComparisonRow(row, held);
        return TRUE;
    }
    DbCursor c = OpenSubmodelsForExtraction(hwnd, modelId, submodelId);
    if (c == 0) {
        return FALSE;
    }
    SubmodelRecord record{};
    const bool found = FetchSubmodelForExtraction(hwnd, c, &record) != 0;
    if (found) {
        // Only after a successful fetch: a failed one has closed the cursor itself.
        CloseSubmodelsForExtraction(hwnd, c);
        // The row takes the texts; the caller frees them with the row's blocks.
        FillComparisonRow(row, record);
    }
    return found ? TRUE : FALSE;
}

BOOL LoadSubmodelComparisonRowFromObject(HWND, TableRecord* row, ObjectHeader* submodel, LONG, LONG, LONG) {
    if (row == nullptr || submodel == nullptr) {
        return FALSE;
    }
    // The object must really be a SubmodelRecord, as the cast does not check it. The row borrows
    // its texts, so the record has to outlive their use.
    FillComparisonRow(row, *static_cast<SubmodelRecord*>(submodel));
    return TRUE;
}

namespace tq {

// Ask before opening another list, as each open clears the flag. A list that could not be opened
// also leaves it false, so the cursor has to be checked separately.
bool ExtractionListEndedInError() {
    return State().endedInError;
}

}  // namespace tq
