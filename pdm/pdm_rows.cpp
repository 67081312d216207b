/*
 * Gives each physical class typed functions to insert, update and delete its dictionary rows, all
 * passed on to one shared row engine. What differs per class is the description, which selects the
 * class for the engine, and the parent and text ids, which are packed into small arrays. Those
 * arrays travel without a count, so their length and order must agree with the description. Long
 * texts are not stored here: inserts take ids that already exist, and updates take none. The
 * engine's result is returned unchanged.
 */
#include "pdm/pdm_rows.h"

#include "pdm/pdm_class_descriptions.h"
#include "repository/class_engine/class_rows.h"

using namespace tq;

namespace {

// A null record gives a null header, so the engine receives a plain null instead of an address
// computed from one. Couples and key columns are bare headers and do without this step.
template <typename Record>
const ObjectHeader* Head(const Record* record) {
    return record ? &record->header : nullptr;
}

}  // namespace

// The order is values, client rule, server rule. All three are LONG, so the compiler would not
// notice a swap.
int InsertPdmDomainRow(HWND hwnd, LONG modelId, PdmDomainRecord* domain, LONG valuesId, LONG clientRuleId,
                       LONG serverRuleId) {
    const LONG texts[] = {valuesId, clientRuleId, serverRuleId};
    return InsertClassRow(kPdmDomainDescription, hwnd, modelId, Head(domain), nullptr, texts);
}
// No text ids are handed over, so a caller that replaces a domain's texts cannot pass the new ids
// through this function.
int UpdatePdmDomainRow(HWND hwnd, LONG modelId, PdmDomainRecord* domain) {
    return UpdateClassRow(kPdmDomainDescription, hwnd, modelId, Head(domain), nullptr);
}
int DeletePdmDomainRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmDomainDescription, hwnd, id);
}
// Separate from the row deletion above, and neither calls the other, so a caller that needs both
// has to make both calls. Domains, tables, columns, references, indexes and alternate keys have
// such a cascade; the other classes here have none.
int CascadePdmDomainDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kPdmDomainDescription, hwnd, id);
}

// A table has no parents, hence the null; its two texts are the physical options first and the
// primary key's options second.
int InsertPdmTableRow(HWND hwnd, LONG modelId, PdmTableRecord* table, LONG optionsId, LONG keyOptionsId) {
    const LONG texts[] = {optionsId, keyOptionsId};
    return InsertClassRow(kPdmTableDescription, hwnd, modelId, Head(table), nullptr, texts);
}
int UpdatePdmTableRow(HWND hwnd, LONG modelId, PdmTableRecord* table) {
    return UpdateClassRow(kPdmTableDescription, hwnd, modelId, Head(table), nullptr);
}
int DeletePdmTableRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmTableDescription, hwnd, id);
}
int CascadePdmTableDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kPdmTableDescription, hwnd, id);
}

// The table comes before the domain: a column of table 40 with domain 7 hands over {40, 7}. The
// record holds neither id, which is why both are parameters.
int InsertPdmColumnRow(HWND hwnd, LONG modelId, PdmColumnRecord* column, LONG tableId, LONG domainId,
                       LONG valuesId, LONG clientRuleId, LONG serverRuleId) {
    const LONG parents[] = {tableId, domainId};
    const LONG texts[] = {valuesId, clientRuleId, serverRuleId};
    return InsertClassRow(kPdmColumnDescription, hwnd, modelId, Head(column), parents, texts);
}
// Both parents are handed over again on an update, so the caller must know the current table and
// domain even when only a field of the column has changed.
int UpdatePdmColumnRow(HWND hwnd, LONG modelId, PdmColumnRecord* column, LONG tableId, LONG domainId) {
    const LONG parents[] = {tableId, domainId};
    return UpdateClassRow(kPdmColumnDescription, hwnd, modelId, Head(column), parents);
}
int DeletePdmColumnRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmColumnDescription, hwnd, id);
}
int CascadePdmColumnDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kPdmColumnDescription, hwnd, id);
}

// References get no model id, so 0 stands in its place, and they have no long texts. Parent table
// first, child table second: reversed ids would still compile but turn the reference round.
int InsertPdmReferenceRow(HWND hwnd, PdmReferenceRecord* reference, LONG parentTableId, LONG childTableId) {
    const LONG parents[] = {parentTableId, childTableId};
    return InsertClassRow(kPdmReferenceDescription, hwnd, 0, Head(reference), parents, nullptr);
}
int UpdatePdmReferenceRow(HWND hwnd, PdmReferenceRecord* reference, LONG parentTableId, LONG childTableId) {
    const LONG parents[] = {parentTableId, childTableId};
    return UpdateClassRow(kPdmReferenceDescription, hwnd, 0, Head(reference), parents);
}
int DeletePdmReferenceRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmReferenceDescription, hwnd, id);
}
int CascadePdmReferenceDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kPdmReferenceDescription, hwnd, id);
}

// The reference leads, followed by the parent column and the child column, the same order in which
// the matching is handed its parents. The record is already an ObjectHeader and goes in directly.
int InsertPdmReferenceCoupleRow(HWND hwnd, PdmReferenceCoupleRecord* couple, LONG referenceId,
                                LONG parentColumnId, LONG childColumnId) {
    const LONG parents[] = {referenceId, parentColumnId, childColumnId};
    return InsertClassRow(kPdmReferenceCoupleDescription, hwnd, 0, couple, parents, nullptr);
}
// Must list the three parents in the same order as the insert, since both go through the same
// description.
int UpdatePdmReferenceCoupleRow(HWND hwnd, PdmReferenceCoupleRecord* couple, LONG referenceId,
                                LONG parentColumnId, LONG childColumnId) {
    const LONG parents[] = {referenceId, parentColumnId, childColumnId};
    return UpdateClassRow(kPdmReferenceCoupleDescription, hwnd, 0, couple, parents);
}
int DeletePdmReferenceCoupleRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmReferenceCoupleDescription, hwnd, id);
}

// The one-element arrays are still needed because the engine takes parents and texts as arrays,
// even for a single id.
int InsertPdmIndexRow(HWND hwnd, LONG modelId, PdmIndexRecord* index, LONG tableId, LONG optionsId) {
    const LONG parents[] = {tableId};
    const LONG texts[] = {optionsId};
    return InsertClassRow(kPdmIndexDescription, hwnd, modelId, Head(index), parents, texts);
}
// The options id is left out here, unlike in the insert; the table id is still required.
int UpdatePdmIndexRow(HWND hwnd, LONG modelId, PdmIndexRecord* index, LONG tableId) {
    const LONG parents[] = {tableId};
    return UpdateClassRow(kPdmIndexDescription, hwnd, modelId, Head(index), parents);
}
int DeletePdmIndexRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmIndexDescription, hwnd, id);
}
int CascadePdmIndexDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kPdmIndexDescription, hwnd, id);
}

// Index first, column second. The row gets 0 for the model, so its parents are the only ids it is
// handed besides those in its own header.
int InsertPdmIndexColumnRow(HWND hwnd, PdmIndexColumnRecord* column, LONG indexId, LONG columnId) {
    const LONG parents[] = {indexId, columnId};
    return InsertClassRow(kPdmIndexColumnDescription, hwnd, 0, Head(column), parents, nullptr);
}
int UpdatePdmIndexColumnRow(HWND hwnd, PdmIndexColumnRecord* column, LONG indexId, LONG columnId) {
    const LONG parents[] = {indexId, columnId};
    return UpdateClassRow(kPdmIndexColumnDescription, hwnd, 0, Head(column), parents);
}
int DeletePdmIndexColumnRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmIndexColumnDescription, hwnd, id);
}

// Built like an index row, with one parent and one text, but under its own description; using the
// index's here would still compile.
int InsertPdmAlternateKeyRow(HWND hwnd, LONG modelId, PdmAlternateKeyRecord* key, LONG tableId,
                             LONG optionsId) {
    const LONG parents[] = {tableId};
    const LONG texts[] = {optionsId};
    return InsertClassRow(kPdmAlternateKeyDescription, hwnd, modelId, Head(key), parents, texts);
}
int UpdatePdmAlternateKeyRow(HWND hwnd, LONG modelId, PdmAlternateKeyRecord* key, LONG tableId) {
    const LONG parents[] = {tableId};
    return UpdateClassRow(kPdmAlternateKeyDescription, hwnd, modelId, Head(key), parents);
}
int DeletePdmAlternateKeyRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmAlternateKeyDescription, hwnd, id);
}
int CascadePdmAlternateKeyDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kPdmAlternateKeyDescription, hwnd, id);
}

// The first parent is the alternate key, not the table. For column 9 of key 52 the array is {52,
// 9}.
int InsertPdmKeyColumnRow(HWND hwnd, PdmKeyColumnRecord* column, LONG keyId, LONG columnId) {
    const LONG parents[] = {keyId, columnId};
    return InsertClassRow(kPdmKeyColumnDescription, hwnd, 0, column, parents, nullptr);
}
// A key column has no fields beyond its header, so an update can bring only header values and the
// two parents.
int UpdatePdmKeyColumnRow(HWND hwnd, PdmKeyColumnRecord* column, LONG keyId, LONG columnId) {
    const LONG parents[] = {keyId, columnId};
    return UpdateClassRow(kPdmKeyColumnDescription, hwnd, 0, column, parents);
}
int DeletePdmKeyColumnRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmKeyColumnDescription, hwnd, id);
}

// A table id of 0 gets no special treatment and goes into the array like any other id.
int InsertPdmTriggerRow(HWND hwnd, LONG modelId, PdmTriggerRecord* trigger, LONG tableId, LONG textId) {
    const LONG parents[] = {tableId};
    const LONG texts[] = {textId};
    return InsertClassRow(kPdmTriggerDescription, hwnd, modelId, Head(trigger), parents, texts);
}
// The trigger's text is not part of the update's arguments, only its table is.
int UpdatePdmTriggerRow(HWND hwnd, LONG modelId, PdmTriggerRecord* trigger, LONG tableId) {
    const LONG parents[] = {tableId};
    return UpdateClassRow(kPdmTriggerDescription, hwnd, modelId, Head(trigger), parents);
}
int DeletePdmTriggerRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmTriggerDescription, hwnd, id);
}

// A procedure has no parent, so the model id is the only owner handed over; its single text is the
// body.
int InsertPdmProcedureRow(HWND hwnd, LONG modelId, PdmProcedureRecord* procedure, LONG textId) {
    const LONG texts[] = {textId};
    return InsertClassRow(kPdmProcedureDescription, hwnd, modelId, Head(procedure), nullptr, texts);
}
int UpdatePdmProcedureRow(HWND hwnd, LONG modelId, PdmProcedureRecord* procedure) {
    return UpdateClassRow(kPdmProcedureDescription, hwnd, modelId, Head(procedure), nullptr);
}
int DeletePdmProcedureRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmProcedureDescription, hwnd, id);
}

// The object list comes before the query, matching the order of the two handles in the record.
int InsertPdmViewRow(HWND hwnd, LONG modelId, PdmViewRecord* view, LONG objectListId, LONG queryId) {
    const LONG texts[] = {objectListId, queryId};
    return InsertClassRow(kPdmViewDescription, hwnd, modelId, Head(view), nullptr, texts);
}
int UpdatePdmViewRow(HWND hwnd, LONG modelId, PdmViewRecord* view) {
    return UpdateClassRow(kPdmViewDescription, hwnd, modelId, Head(view), nullptr);
}
int DeletePdmViewRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmViewDescription, hwnd, id);
}

// Client expression, server expression, then object list. The list comes last here but first for a
// view, so the two calls cannot be modelled on each other.
int InsertPdmRuleRow(HWND hwnd, LONG modelId, PdmRuleRecord* rule, LONG clientExpressionId,
                     LONG serverExpressionId, LONG objectListId) {
    const LONG texts[] = {clientExpressionId, serverExpressionId, objectListId};
    return InsertClassRow(kPdmRuleDescription, hwnd, modelId, Head(rule), nullptr, texts);
}
int UpdatePdmRuleRow(HWND hwnd, LONG modelId, PdmRuleRecord* rule) {
    return UpdateClassRow(kPdmRuleDescription, hwnd, modelId, Head(rule), nullptr);
}
int DeletePdmRuleRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmRuleDescription, hwnd, id);
}

// Tablespaces and storages share one record type, so only the function called decides which
// description is used.
int InsertPdmTablespaceRow(HWND hwnd, LONG modelId, PdmTablespaceRecord* tablespace, LONG optionsId) {
    const LONG texts[] = {optionsId};
    return InsertClassRow(kPdmTablespaceDescription, hwnd, modelId, Head(tablespace), nullptr, texts);
}
int UpdatePdmTablespaceRow(HWND hwnd, LONG modelId, PdmTablespaceRecord* tablespace) {
    return UpdateClassRow(kPdmTablespaceDescription, hwnd, modelId, Head(tablespace), nullptr);
}
int DeletePdmTablespaceRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmTablespaceDescription, hwnd, id);
}

// Takes a PdmTablespaceRecord too. The compiler cannot tell a storage from a tablespace, so the
// caller must choose the function by the object's class.
int InsertPdmStorageRow(HWND hwnd, LONG modelId, PdmTablespaceRecord* storage, LONG optionsId) {
    const LONG texts[] = {optionsId};
    return InsertClassRow(kPdmStorageDescription, hwnd, modelId, Head(storage), nullptr, texts);
}
int UpdatePdmStorageRow(HWND hwnd, LONG modelId, PdmTablespaceRecord* storage) {
    return UpdateClassRow(kPdmStorageDescription, hwnd, modelId, Head(storage), nullptr);
}
// An id carries no class, so a storage's id must come to this function and not to the tablespace's
// deletion.
int DeletePdmStorageRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kPdmStorageDescription, hwnd, id);
}
