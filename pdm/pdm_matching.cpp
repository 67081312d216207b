#include "pdm/pdm_matching.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "pdm/pdm_records.h"
#include "repository/change_report.h"
#include "repository/db_statement.h"
#include "repository/id_maps.h"
#include "repository/model_lookups.h"
#include "repository/object_designation.h"
#include "repository/run_questions.h"
#include "resources/pdm_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

// The run's entry of a parent it has read and not skipped, or skipped where an object that
// hangs on it is looked up all the same.
const IdMapEntry* ResolvedParent(LONG id, std::uint32_t classId) {
    const IdMapEntry* entry = FindIdMappingByDictId(id, static_cast<std::int32_t>(classId));
    return entry != nullptr && (entry->status != OBJECT_STATUS_SKIPPED || InSkippedParentsScope()) ? entry
                                                                                                   : nullptr;
}

// The row a statement found: its id, another id and a name or code, as far as it
// selects them.
struct FoundRow {
    std::int32_t id = 0;
    std::int32_t other = 0;
    char text[31] = {};
};

enum class Lookup { Failed, None, Found };

// A parameter of a lookup: a text of 30 characters when text is set, else the id.
struct Param {
    LONG id = 0;
    const char* text = nullptr;
};

// Runs the statement with its parameters bound in marker order and fetches the first row
// as the shape says: L an id (the first, then the other), S the text.
Lookup FindRow(HWND window, UINT sql, std::initializer_list<Param> params, const char* shape, FoundRow* row) {
    Statement s(window, sql);
    if (!s || params.size() > 3) {
        return Lookup::Failed;
    }
    std::int32_t ids[3] = {};
    char texts[3][31] = {};
    int number = 0;
    for (const Param& p : params) {
        bool bound;
        if (p.text != nullptr) {
            CopyStringN(texts[number], p.text, 30);
            bound = BindParamString(s.get(), number + 1, texts[number], 30);
        } else {
            ids[number] = p.id;
            bound = BindParamLong(s.get(), number + 1, &ids[number]);
        }
        if (!bound) {
            return Lookup::Failed;
        }
        ++number;
    }
    if (!ExecuteCursor(window, s.get())) {
        return Lookup::Failed;
    }
    std::int32_t* longs[] = {&row->id, &row->other};
    int nextLong = 0;
    for (int column = 1; shape[column - 1] != '\0'; ++column) {
        bool bound;
        if (shape[column - 1] == 'S') {
            bound = BindColumnString(s.get(), column, row->text, sizeof row->text);
        } else {
            bound = nextLong < 2 && BindColumnLong(s.get(), column, longs[nextLong++]);
        }
        if (!bound) {
            return Lookup::Failed;
        }
    }
    if (FetchCursor(window, s.get())) {
        return Lookup::Found;
    }
    // Only "no more rows" is an absence; an error read as one would insert the object again.
    return GetLastDbStatus() == 1 ? Lookup::None : Lookup::Failed;
}

// The look-up answered from the model's rows, read once, while a comparison reads the model
// whole: the first row of the key, as the statement of one object would give it. `columns`
// as FindModelRows takes them. Empty when the caller must run its own statement.
std::optional<Lookup> FindInModel(HWND window, UINT sql, LONG modelId, const char* columns,
                                  std::initializer_list<LookupKey> key, FoundRow* row) {
    const LookupRows* rows = FindModelRows(window, sql, {modelId}, columns, key);
    if (rows == nullptr) {
        return std::nullopt;
    }
    if (rows->empty()) {
        return Lookup::None;
    }
    row->id = rows->front().id;
    row->other = rows->front().other;
    CopyStringN(row->text, rows->front().text.c_str(), 30);
    return Lookup::Found;
}

// A dictionary couple of the reference links one of the file couple's columns to another:
// with the user's leave it is updated, else the file couple is skipped.
SHORT AskAboutOtherCouple(HWND window, RunContext* run, int ask, UINT question, const IdMapEntry* reference,
                          const IdMapEntry* parentColumn, const IdMapEntry* childColumn,
                          const char* otherCode) {
    if (!ask) {
        return kMatchUpdate;
    }
    SetVariable("@REFRCODE", VAR_TEXT, reference->code);
    SetVariable("@SRCECODE", VAR_TEXT, parentColumn->code);
    SetVariable("@TRGTCODE", VAR_TEXT, childColumn->code);
    SetVariable("@BASECODE", VAR_TEXT, otherCode);
    switch (AskConfirmWithAll(window, run, question)) {
        case IDYES:
            return kMatchUpdate;
        case IDNO:
            return kMatchSkip;
        default:
            return kMatchStop;
    }
}

// What a look-up answers a matching: the object found is updated, none is created.
SHORT Answer(Lookup lookup, const FoundRow& row, LONG* foundId) {
    switch (lookup) {
        case Lookup::Found:
            *foundId = row.id;
            return kMatchUpdate;
        case Lookup::None:
            return kMatchCreate;
        default:
            return kMatchStop;
    }
}

// The object of a table by its code: a column, an index or an alternate key, whose codes are
// unique within their table only. kMatchUpdate with *foundId and the row when found, else the
// answer: the run lacks the table, the table has none, or the look-up failed.
SHORT FindInTable(HWND window, UINT sql, UINT modelSql, LONG modelId, const ObjectHeader* object,
                  const ParentIds* parents, LONG* foundId, FoundRow* row) {
    if (ResolvedParent(parents->p1, kPdmTableClass) == nullptr) {
        return kMatchSkip;
    }
    const auto inModel =
        FindInModel(window, modelSql, modelId, "itck", {{0, object->code}, {parents->p1}}, row);
    return Answer(inModel ? *inModel : FindRow(window, sql, {{0, object->code}, {parents->p1}}, "LS", row),
                  *row, foundId);
}

// An index or alternate key, asked about as any object found by its code.
SHORT MatchTableKey(HWND window, RunContext* run, UINT sql, UINT modelSql, LONG modelId, ObjectHeader* object,
                    int ask, LONG* foundId, char* name, const ParentIds* parents) {
    if (object == nullptr || foundId == nullptr || name == nullptr || parents == nullptr) {
        return kMatchStop;
    }
    if (object->code[0] == '\0') {
        StopForMissingCode(window, object, parents);
        return kMatchStop;
    }
    FoundRow row;
    const SHORT found = FindInTable(window, sql, modelSql, modelId, object, parents, foundId, &row);
    if (found != kMatchUpdate || !MayAskAbout(object, *foundId, ask)) {
        return found;
    }
    const SHORT answer = AskReplaceFoundObject(window, run, object, row.text, object->code);
    if (answer == kMatchLink) {
        CopyStringN(name, row.text, 30);
    }
    return answer;
}

SHORT MatchByParents(HWND window, UINT sql, UINT modelSql, LONG modelId, LONG* foundId,
                     const ParentIds* parents) {
    if (foundId == nullptr || parents == nullptr) {
        return kMatchStop;
    }
    FoundRow row;
    const auto inModel = FindInModel(window, modelSql, modelId, "ikk", {{parents->p1}, {parents->p2}}, &row);
    return Answer(inModel ? *inModel : FindRow(window, sql, {{parents->p1}, {parents->p2}}, "L", &row), row,
                  foundId);
}

}  // namespace

SHORT MatchPdmColumn(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask, LONG* foundId,
                     char* /*code*/, char* name, const ParentIds* parents) {
    if (object == nullptr || foundId == nullptr || name == nullptr || parents == nullptr) {
        return kMatchStop;
    }
    FoundRow row;
    const SHORT found = FindInTable(window, IDS_SQL_PDM_COLUMN_MATCH, IDS_SQL_PDM_MODEL_COLUMN_KEYS, modelId,
                                    object, parents, foundId, &row);
    if (found != kMatchUpdate || !MayAskAbout(object, *foundId, ask)) {
        return found;
    }
    SetVariable("@TABLNAME", VAR_TEXT, ResolvedParent(parents->p1, kPdmTableClass)->name);
    SetVariable("@COLNNAME", VAR_TEXT, row.text);
    SetVariable("@COLNCODE", VAR_TEXT, object->code);
    switch (AskConfirmWithAll(window, run, IDS_PDM_ASK_UPDATE_COLUMN)) {
        case IDCANCEL:
            return kMatchStop;
        case IDNO:
            // The file column takes the dictionary column's name and keeps its own code.
            CopyStringN(name, row.text, 30);
            return kMatchLink;
        default:
            return kMatchUpdate;
    }
}

SHORT MatchPdmReferenceCouple(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                              LONG* foundId, char* /*code*/, char* /*name*/, const ParentIds* parents) {
    if (object == nullptr || foundId == nullptr || parents == nullptr) {
        return kMatchStop;
    }
    const IdMapEntry* reference = ResolvedParent(parents->p1, kPdmReferenceClass);
    const IdMapEntry* parentColumn = ResolvedParent(parents->p2, kPdmColumnClass);
    const IdMapEntry* childColumn = ResolvedParent(parents->p3, kPdmColumnClass);
    if (reference == nullptr || parentColumn == nullptr || childColumn == nullptr) {
        return kMatchSkip;
    }
    // First the couple that starts at the parent column, then the one that ends at the
    // child column; the other id of each row is its other column.
    FoundRow row;
    auto inModel = FindInModel(window, IDS_SQL_PDM_MODEL_COUPLES_BY_PARENT_COLUMN, modelId, "iotkk",
                               {{parents->p1}, {parents->p2}}, &row);
    switch (inModel ? *inModel
                    : FindRow(window, IDS_SQL_PDM_COUPLE_BY_PARENT_COLUMN, {{parents->p1}, {parents->p2}},
                              "LLS", &row)) {
        case Lookup::Found:
            *foundId = row.id;
            if (row.other == parents->p3) {
                return kMatchUpdate;
            }
            return AskAboutOtherCouple(window, run, MayAskAbout(object, row.id, ask),
                                       IDS_PDM_ASK_COUPLE_OTHER_CHILD, reference, parentColumn, childColumn,
                                       row.text);
        case Lookup::Failed:
            return kMatchStop;
        case Lookup::None:
            break;
    }
    inModel = FindInModel(window, IDS_SQL_PDM_MODEL_COUPLES_BY_CHILD_COLUMN, modelId, "iotkk",
                          {{parents->p1}, {parents->p3}}, &row);
    switch (inModel ? *inModel
                    : FindRow(window, IDS_SQL_PDM_COUPLE_BY_CHILD_COLUMN, {{parents->p1}, {parents->p3}},
                              "LLS", &row)) {
        case Lookup::Found:
            *foundId = row.id;
            if (row.other == parents->p2) {
                return kMatchUpdate;
            }
            return AskAboutOtherCouple(window, run, MayAskAbout(object, row.id, ask),
                                       IDS_PDM_ASK_COUPLE_OTHER_PARENT, reference, parentColumn, childColumn,
                                       row.text);
        case Lookup::None:
            return kMatchCreate;
        default:
            return kMatchStop;
    }
}

SHORT MatchPdmIndex(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask, LONG* foundId,
                    char* /*code*/, char* name, const ParentIds* parents) {
    return MatchTableKey(window, run, IDS_SQL_PDM_INDEX_MATCH, IDS_SQL_PDM_MODEL_INDEX_KEYS, modelId, object,
                         ask, foundId, name, parents);
}

SHORT MatchPdmAlternateKey(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                           LONG* foundId, char* /*code*/, char* name, const ParentIds* parents) {
    return MatchTableKey(window, run, IDS_SQL_PDM_ALTERNATE_KEY_MATCH, IDS_SQL_PDM_MODEL_ALTERNATE_KEY_KEYS,
                         modelId, object, ask, foundId, name, parents);
}

SHORT MatchPdmIndexColumn(HWND window, RunContext* /*run*/, LONG modelId, ObjectHeader* /*object*/,
                          int /*ask*/, LONG* foundId, char* /*code*/, char* /*name*/,
                          const ParentIds* parents) {
    return MatchByParents(window, IDS_SQL_PDM_INDEX_COLUMN_MATCH, IDS_SQL_PDM_MODEL_INDEX_COLUMN_KEYS,
                          modelId, foundId, parents);
}

SHORT MatchPdmKeyColumn(HWND window, RunContext* /*run*/, LONG modelId, ObjectHeader* /*object*/, int /*ask*/,
                        LONG* foundId, char* /*code*/, char* /*name*/, const ParentIds* parents) {
    return MatchByParents(window, IDS_SQL_PDM_KEY_COLUMN_MATCH, IDS_SQL_PDM_MODEL_KEY_COLUMN_KEYS, modelId,
                          foundId, parents);
}

SHORT MatchPdmTrigger(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                      LONG* foundId, char* /*code*/, char* /*name*/, const ParentIds* parents) {
    if (object == nullptr || foundId == nullptr || parents == nullptr) {
        return kMatchStop;
    }
    const LONG tableId = parents->p1;
    if (tableId != 0 && ResolvedParent(tableId, kPdmTableClass) == nullptr) {
        return kMatchSkip;
    }
    // The trigger's type is its header name.
    FoundRow row;
    const auto inModel = FindInModel(window, IDS_SQL_PDM_MODEL_TRIGGER_KEYS, modelId, "ikc",
                                     {{tableId}, {0, object->name}}, &row);
    const Lookup lookup = inModel        ? *inModel
                          : tableId != 0 ? FindRow(window, IDS_SQL_PDM_TABLE_TRIGGER_MATCH,
                                                   {{tableId}, {0, object->name}, {modelId}}, "L", &row)
                                         : FindRow(window, IDS_SQL_PDM_MODEL_TRIGGER_MATCH,
                                                   {{0, object->name}, {modelId}}, "L", &row);
    if (lookup == Lookup::Failed) {
        return kMatchStop;
    }
    if (lookup == Lookup::None) {
        return kMatchCreate;
    }
    *foundId = row.id;
    if (!MayAskAbout(object, row.id, ask)) {
        return kMatchUpdate;
    }
    char designation[kDesignationChars] = {};
    DescribeObject(object, designation, sizeof designation, parents, nullptr);
    SetVariable("@OBJTNAME", VAR_TEXT, designation);
    ComparisonContext context{modelId, object, row.id, *parents};
    switch (AskUpdateWithAll(window, run, IDS_PDM_ASK_UPDATE_TRIGGER, GetObjectDisplayHandler(), &context)) {
        case IDYES:
            return kMatchUpdate;
        case IDNO:
            return kMatchLink;
        default:
            return kMatchStop;
    }
}

std::span<const ClassReadLookup> PdmClassReadLookups() {
    // Only classes whose read selects what the look-up selects: a couple's look-up names its
    // other column by that column's code.
    static constexpr ClassReadLookup kLookups[] = {
        {IDS_SQL_PDM_MODEL_COLUMN_KEYS, kPdmColumnClass, "inc1"},
        {IDS_SQL_PDM_MODEL_ALTERNATE_KEY_KEYS, kPdmAlternateKeyClass, "inc1"},
        {IDS_SQL_PDM_MODEL_INDEX_KEYS, kPdmIndexClass, "inc1"},
        {IDS_SQL_PDM_MODEL_INDEX_COLUMN_KEYS, kPdmIndexColumnClass, "i12"},
        {IDS_SQL_PDM_MODEL_KEY_COLUMN_KEYS, kPdmKeyColumnClass, "i12"},
        {IDS_SQL_PDM_MODEL_TRIGGER_KEYS, kPdmTriggerClass, "i1n"},
        {IDS_SQL_OBJT_LIST_CLASS_NAMES, kPdmDomainClass, "inc", true},
        {IDS_SQL_OBJT_LIST_CLASS_NAMES, kPdmTableClass, "inc", true},
        {IDS_SQL_OBJT_LIST_CLASS_NAMES, kPdmColumnClass, "inc", true},
        {IDS_SQL_OBJT_LIST_CLASS_NAMES, kPdmReferenceClass, "inc", true},
        {IDS_SQL_OBJT_LIST_CLASS_NAMES, kPdmAlternateKeyClass, "inc", true},
        {IDS_SQL_OBJT_LIST_CLASS_NAMES, kPdmIndexClass, "inc", true},
    };
    return kLookups;
}
