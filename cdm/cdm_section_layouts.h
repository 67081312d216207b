// The conceptual model's model-file sections (QELDOMN ... QELRULE; QELMODL is the shared
// BuildModelSectionLayout): one layout builder per section, which its reader and its
// writer both use, and the free hooks of the classes whose records own long texts beyond
// their description and annotation. The caller destroys each table it gets.
#pragma once

#include "foundation/object_header.h"
#include "foundation/records/record_table.h"

RecordTable* BuildCdmDomainSectionLayout();
RecordTable* BuildCdmDataItemSectionLayout();
RecordTable* BuildCdmEntitySectionLayout();
RecordTable* BuildCdmAssociationSectionLayout();
RecordTable* BuildCdmLinkSectionLayout();
RecordTable* BuildCdmRelationshipSectionLayout();
RecordTable* BuildCdmEntityPropertySectionLayout();
RecordTable* BuildCdmAssociationPropertySectionLayout();
RecordTable* BuildCdmInheritanceSectionLayout();
RecordTable* BuildCdmInheritanceLinkSectionLayout();
RecordTable* BuildCdmRuleSectionLayout();

// Release VALS, CRUL, SRUL (domain, data item) or CEXP, SEXP, LOBJ (rule), each set
// handle once, clearing its field: safe to call twice. 0 without a record.
int FreeCdmDomainTexts(ObjectHeader* object);
int FreeCdmDataItemTexts(ObjectHeader* object);
int FreeCdmRuleTexts(ObjectHeader* object);
