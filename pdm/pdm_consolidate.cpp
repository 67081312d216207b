/*
 * Passes each kind of object read from a physical model file to the generic consolidation,
 * together with its class description, its parent ids and, where the class needs one, its own
 * matching callback. The public functions differ only in those arguments and share one helper that
 * takes the model's id from the record. Triggers are the exception: they are first looked up in
 * the dictionary, so that the generic step receives an id, a created status or nothing at all. A
 * result of 0 from any of them stops the run.
 */
#include "pdm/pdm_consolidate.h"

#include "foundation/string_utils.h"
#include "pdm/pdm_class_descriptions.h"
#include "pdm/pdm_matching.h"
#include "repository/class_engine/class_consolidate.h"

using namespace tq;

namespace {

// Only the model is checked, because its id is read here; a null object is passed on to the
// generic layer. The last argument is -1 for every class but the column, which passes 1.
int Consolidate(const ClassDescription& d, HWND hwnd, RunContext* run, PdmModelRecord* model,
                ObjectHeader* object, MatchCallback match, const LONG* parents, int describeKind) {
    if (model == nullptr) {
        return 0;
    }
    return ConsolidateClassObject(d, hwnd, run, model->id, object, match, parents, describeKind);
}

// Tests the record before taking the address of its header, so a null record arrives as a null
// header. Reference couples and key columns do without it, since their records convert to a header
// directly.
template <typename Record>
ObjectHeader* Head(Record* record) {
    return record ? &record->header : nullptr;
}

// As any skipped object, it names no dictionary object.
int SkipTrigger(ObjectHeader* trigger) {
    // Assigning replaces the whole status, so created and deleted flags are gone too. The result
    // is 1 because a skipped trigger must not stop the run.
    trigger->status = OBJECT_STATUS_SKIPPED;
    trigger->id = 0;
    return 1;
}

}  // namespace

int ConsolidatePdmDomain(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmDomainRecord* domain) {
    return Consolidate(kPdmDomainDescription, hwnd, run, model, Head(domain), nullptr, nullptr, -1);
}
int ConsolidatePdmTable(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmTableRecord* table) {
    return Consolidate(kPdmTableDescription, hwnd, run, model, Head(table), nullptr, nullptr, -1);
}
int ConsolidatePdmColumn(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmColumnRecord* column,
                         LONG tableId, LONG domainId) {
    // The positions carry the meaning: table first, domain second, as in the comparison columns of
    // the class.
    const LONG parents[] = {tableId, domainId};
    return Consolidate(kPdmColumnDescription, hwnd, run, model, Head(column), MatchPdmColumn, parents, 1);
}
int ConsolidatePdmReference(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmReferenceRecord* reference,
                            LONG parentTableId, LONG childTableId) {
    const LONG parents[] = {parentTableId, childTableId};
    // Parents are given but no matching callback, unlike the other classes that have parents.
    return Consolidate(kPdmReferenceDescription, hwnd, run, model, Head(reference), nullptr, parents, -1);
}
int ConsolidatePdmReferenceCouple(HWND hwnd, RunContext* run, PdmModelRecord* model,
                                  PdmReferenceCoupleRecord* couple, LONG referenceId, LONG parentColumnId,
                                  LONG childColumnId) {
    // The reference comes first, then the parent column, then the child column; exchanging the
    // last two would join the tables the wrong way round.
    const LONG parents[] = {referenceId, parentColumnId, childColumnId};
    return Consolidate(kPdmReferenceCoupleDescription, hwnd, run, model, couple, MatchPdmReferenceCouple,
                       parents, -1);
}
int ConsolidatePdmIndex(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmIndexRecord* index,
                        LONG tableId) {
    const LONG parents[] = {tableId};
    return Consolidate(kPdmIndexDescription, hwnd, run, model, Head(index), MatchPdmIndex, parents, -1);
}
int ConsolidatePdmIndexColumn(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmIndexColumnRecord* column,
                              LONG indexId, LONG columnId) {
    const LONG parents[] = {indexId, columnId};
    return Consolidate(kPdmIndexColumnDescription, hwnd, run, model, Head(column), MatchPdmIndexColumn,
                       parents, -1);
}
int ConsolidatePdmAlternateKey(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmAlternateKeyRecord* key,
                               LONG tableId) {
    const LONG parents[] = {tableId};
    return Consolidate(kPdmAlternateKeyDescription, hwnd, run, model, Head(key), MatchPdmAlternateKey,
                       parents, -1);
}
int ConsolidatePdmKeyColumn(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmKeyColumnRecord* column,
                            LONG keyId, LONG columnId) {
    const LONG parents[] = {keyId, columnId};
    return Consolidate(kPdmKeyColumnDescription, hwnd, run, model, column, MatchPdmKeyColumn, parents, -1);
}

int ConsolidatePdmTrigger(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmTriggerRecord* trigger,
                          LONG tableId) {
    // All three are checked here because the lookup below reads them before the generic layer sees
    // them.
    if (run == nullptr || model == nullptr || trigger == nullptr) {
        return 0;
    }
    // A comparison looks triggers up like a consolidation, so that their changes are shown.
    ObjectHeader* object = &trigger->header;
    const bool deleted = (object->status & OBJECT_STATUS_DELETED) != 0;
    // A trigger the file marks as created skips the lookup and goes straight to the generic step.
    if ((object->status & OBJECT_STATUS_CREATED) == 0) {
        if (deleted && (run->subMode == kRunSubModeNewModel || run->subMode == kRunSubModeMatchedByKey)) {
            return SkipTrigger(object);
        }
        // The file knows no dictionary id for a trigger: its type within its table finds it.
        const ParentIds parents{tableId, 0, 0, tableId != 0 ? 1 : 0};
        // Each buffer holds 30 characters and the closing zero.
        char code[31], name[31];
        CopyStringN(code, object->code, 30);
        CopyStringN(name, object->name, 30);
        LONG found = 0;
        switch (MatchPdmTrigger(hwnd, run, model->id, object, 0, &found, code, name, &parents)) {
            case kMatchUpdate:
            case kMatchLink:
                // The dictionary id goes into both fields, so the generic step sees a trigger the
                // file seems to have known. If the lookup finds 340, id and file number are both
                // 340. The status stays as read, so a deleted trigger that is found goes on as
                // deleted.
                object->id = found;
                object->fileNumber = found;
                break;
            case kMatchCreate:
                // Not found and marked deleted: there is nothing to remove, and creating it would
                // bring back what the file dropped.
                if (deleted) {
                    return SkipTrigger(object);
                }
                // Set outright, so no other flag from the file survives next to it.
                object->status = OBJECT_STATUS_CREATED;
                break;
            case kMatchSkip:
                return SkipTrigger(object);
            // Any other answer counts as a failure and stops the run.
            default:
                return 0;
        }
    }
    const LONG parents[] = {tableId};
    // The same matching function is passed again, for the generic layer to call where it needs it.
    return Consolidate(kPdmTriggerDescription, hwnd, run, model, object, MatchPdmTrigger, parents, -1);
}

int ConsolidatePdmProcedure(HWND hwnd, RunContext* run, PdmModelRecord* model,
                            PdmProcedureRecord* procedure) {
    return Consolidate(kPdmProcedureDescription, hwnd, run, model, Head(procedure), nullptr, nullptr, -1);
}
int ConsolidatePdmView(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmViewRecord* view) {
    return Consolidate(kPdmViewDescription, hwnd, run, model, Head(view), nullptr, nullptr, -1);
}
int ConsolidatePdmRule(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmRuleRecord* rule) {
    return Consolidate(kPdmRuleDescription, hwnd, run, model, Head(rule), nullptr, nullptr, -1);
}
int ConsolidatePdmTablespace(HWND hwnd, RunContext* run, PdmModelRecord* model,
                             PdmTablespaceRecord* tablespace) {
    return Consolidate(kPdmTablespaceDescription, hwnd, run, model, Head(tablespace), nullptr, nullptr, -1);
}
// Storages and tablespaces share a record type; the description alone tells the generic layer
// which class is meant.
int ConsolidatePdmStorage(HWND hwnd, RunContext* run, PdmModelRecord* model, PdmTablespaceRecord* storage) {
    return Consolidate(kPdmStorageDescription, hwnd, run, model, Head(storage), nullptr, nullptr, -1);
}
