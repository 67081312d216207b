// The physical model's model-file sections (QELMODL, QELDOMN ... QELSTOR): one layout
// builder per section, which its reader and its writer both use, and the free hooks of
// the classes whose records own long texts beyond their description and annotation.
// Readers match the file's columns by name, so the conceptual and the physical QELDOMN
// (whose last columns differ in order) each read the other. The caller destroys each
// table it gets.
#pragma once

#include "foundation/object_header.h"
#include "foundation/records/record_table.h"

RecordTable* BuildPdmModelSectionLayout();
RecordTable* BuildPdmDomainSectionLayout();
RecordTable* BuildPdmTableSectionLayout();
RecordTable* BuildPdmColumnSectionLayout();
RecordTable* BuildPdmReferenceSectionLayout();
RecordTable* BuildPdmColumnCoupleSectionLayout();
RecordTable* BuildPdmReferenceCoupleSectionLayout();
RecordTable* BuildPdmIndexSectionLayout();
RecordTable* BuildPdmIndexColumnSectionLayout();
RecordTable* BuildPdmAlternateKeySectionLayout();
RecordTable* BuildPdmKeyColumnSectionLayout();
RecordTable* BuildPdmTriggerSectionLayout();
RecordTable* BuildPdmProcedureSectionLayout();
RecordTable* BuildPdmViewSectionLayout();
RecordTable* BuildPdmRuleSectionLayout();
RecordTable* BuildPdmTablespaceSectionLayout();
RecordTable* BuildPdmStorageSectionLayout();

// Each releases its class's own texts, each set handle once, clearing its field: safe to
// call twice. 0 without a record. Domain and column: VALS, CRUL, SRUL; table: OPTS, PKOP;
// trigger and procedure: TEXT; view: QURY, LOBJ; rule: CEXP, SEXP, LOBJ; the others OPTS.
int FreePdmDomainTexts(ObjectHeader* object);
int FreePdmTableTexts(ObjectHeader* object);
int FreePdmColumnTexts(ObjectHeader* object);
int FreePdmIndexTexts(ObjectHeader* object);
int FreePdmAlternateKeyTexts(ObjectHeader* object);
int FreePdmTriggerTexts(ObjectHeader* object);
int FreePdmProcedureTexts(ObjectHeader* object);
int FreePdmViewTexts(ObjectHeader* object);
int FreePdmRuleTexts(ObjectHeader* object);
int FreePdmTablespaceTexts(ObjectHeader* object);
int FreePdmStorageTexts(ObjectHeader* object);
