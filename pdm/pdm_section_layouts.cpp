/*
 * Ties each section of the physical model to the class description that defines it. The builders
 * and nearly all of the free hooks hold no field lists of their own: they pass the description to
 * the class engine, which works out the section's columns or the record's text handles from it.
 * The hook for views is the exception, as it names its handles itself. Nothing is shared between
 * calls, so the functions may be called in any order.
 */
#include "pdm/pdm_section_layouts.h"

#include "pdm/pdm_class_descriptions.h"
#include "pdm/pdm_records.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_engine/class_sections.h"

using namespace tq;

RecordTable* BuildPdmModelSectionLayout() {
    return BuildClassSectionLayout(kPdmModelDescription);
}
RecordTable* BuildPdmDomainSectionLayout() {
    return BuildClassSectionLayout(kPdmDomainDescription);
}
RecordTable* BuildPdmTableSectionLayout() {
    return BuildClassSectionLayout(kPdmTableDescription);
}
RecordTable* BuildPdmColumnSectionLayout() {
    return BuildClassSectionLayout(kPdmColumnDescription);
}
RecordTable* BuildPdmReferenceSectionLayout() {
    return BuildClassSectionLayout(kPdmReferenceDescription);
}
RecordTable* BuildPdmColumnCoupleSectionLayout() {
    return BuildClassSectionLayout(kPdmColumnCoupleDescription);
}
RecordTable* BuildPdmReferenceCoupleSectionLayout() {
    return BuildClassSectionLayout(kPdmReferenceCoupleDescription);
}
RecordTable* BuildPdmIndexSectionLayout() {
    return BuildClassSectionLayout(kPdmIndexDescription);
}
RecordTable* BuildPdmIndexColumnSectionLayout() {
    return BuildClassSectionLayout(kPdmIndexColumnDescription);
}
RecordTable* BuildPdmAlternateKeySectionLayout() {
    return BuildClassSectionLayout(kPdmAlternateKeyDescription);
}
RecordTable* BuildPdmKeyColumnSectionLayout() {
    return BuildClassSectionLayout(kPdmKeyColumnDescription);
}
RecordTable* BuildPdmTriggerSectionLayout() {
    return BuildClassSectionLayout(kPdmTriggerDescription);
}
RecordTable* BuildPdmProcedureSectionLayout() {
    return BuildClassSectionLayout(kPdmProcedureDescription);
}
RecordTable* BuildPdmViewSectionLayout() {
    return BuildClassSectionLayout(kPdmViewDescription);
}
RecordTable* BuildPdmRuleSectionLayout() {
    return BuildClassSectionLayout(kPdmRuleDescription);
}
RecordTable* BuildPdmTablespaceSectionLayout() {
    return BuildClassSectionLayout(kPdmTablespaceDescription);
}
RecordTable* BuildPdmStorageSectionLayout() {
    return BuildClassSectionLayout(kPdmStorageDescription);
}

// Each hook takes the common header so that all have one signature, and the description alone says
// where the handles lie in the record. An object of another class must not be passed: its bytes
// would be read as handles at the wrong offsets.
int FreePdmDomainTexts(ObjectHeader* object) {
    return FreeClassRecordTexts(kPdmDomainDescription, object);
}
int FreePdmTableTexts(ObjectHeader* object) {
    return FreeClassRecordTexts(kPdmTableDescription, object);
}
int FreePdmColumnTexts(ObjectHeader* object) {
    return FreeClassRecordTexts(kPdmColumnDescription, object);
}
int FreePdmIndexTexts(ObjectHeader* object) {
    return FreeClassRecordTexts(kPdmIndexDescription, object);
}
int FreePdmAlternateKeyTexts(ObjectHeader* object) {
    return FreeClassRecordTexts(kPdmAlternateKeyDescription, object);
}
int FreePdmTriggerTexts(ObjectHeader* object) {
    return FreeClassRecordTexts(kPdmTriggerDescription, object);
}
int FreePdmProcedureTexts(ObjectHeader* object) {
    return FreeClassRecordTexts(kPdmProcedureDescription, object);
}
// The query goes before the object list, the reverse of the row's order.
int FreePdmViewTexts(ObjectHeader* object) {
    // This list is written by hand, so the view's class description plays no part here: a text
    // handle added to PdmViewRecord must be added to this list too, or this hook leaves it
    // unreleased.
    static constexpr RecordField kOrder[] = {TQ_HANDLE(PdmViewRecord, QURY), TQ_HANDLE(PdmViewRecord, LOBJ)};
    return FreeRecordTexts(object, kOrder);
}
int FreePdmRuleTexts(ObjectHeader* object) {
    return FreeClassRecordTexts(kPdmRuleDescription, object);
}
int FreePdmTablespaceTexts(ObjectHeader* object) {
    return FreeClassRecordTexts(kPdmTablespaceDescription, object);
}
// A storage is held in a PdmTablespaceRecord, like a tablespace; the description is what differs
// between the two hooks.
int FreePdmStorageTexts(ObjectHeader* object) {
    return FreeClassRecordTexts(kPdmStorageDescription, object);
}
