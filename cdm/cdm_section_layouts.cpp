/*
 * Passes the class descriptions to the shared class engine, which derives from them both the
 * section layouts and the long texts to free. No column is spelled out here: a change to a
 * description changes the layout built from it, for reading and writing alike. The functions keep
 * no state and can be called in any order.
 */
#include "cdm/cdm_section_layouts.h"

#include "cdm/cdm_class_descriptions.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_engine/class_sections.h"

using namespace tq;

RecordTable* BuildCdmDomainSectionLayout() {
    return BuildClassSectionLayout(kCdmDomainDescription);
}
RecordTable* BuildCdmDataItemSectionLayout() {
    return BuildClassSectionLayout(kCdmDataItemDescription);
}
RecordTable* BuildCdmEntitySectionLayout() {
    return BuildClassSectionLayout(kCdmEntityDescription);
}
RecordTable* BuildCdmAssociationSectionLayout() {
    return BuildClassSectionLayout(kCdmAssociationDescription);
}
RecordTable* BuildCdmLinkSectionLayout() {
    return BuildClassSectionLayout(kCdmLinkDescription);
}
RecordTable* BuildCdmRelationshipSectionLayout() {
    return BuildClassSectionLayout(kCdmRelationshipDescription);
}
RecordTable* BuildCdmEntityPropertySectionLayout() {
    return BuildClassSectionLayout(kCdmEntityPropertyDescription);
}
RecordTable* BuildCdmAssociationPropertySectionLayout() {
    return BuildClassSectionLayout(kCdmAssociationPropertyDescription);
}
RecordTable* BuildCdmInheritanceSectionLayout() {
    return BuildClassSectionLayout(kCdmInheritanceDescription);
}
RecordTable* BuildCdmInheritanceLinkSectionLayout() {
    return BuildClassSectionLayout(kCdmInheritanceLinkDescription);
}
RecordTable* BuildCdmRuleSectionLayout() {
    return BuildClassSectionLayout(kCdmRuleDescription);
}

// The description decides which fields are released, so a long text added to the class needs no
// change here, provided it is listed there. The engine's result is passed on unchanged.
int FreeCdmDomainTexts(ObjectHeader* object) {
    return FreeClassRecordTexts(kCdmDomainDescription, object);
}
int FreeCdmDataItemTexts(ObjectHeader* object) {
    return FreeClassRecordTexts(kCdmDataItemDescription, object);
}
int FreeCdmRuleTexts(ObjectHeader* object) {
    return FreeClassRecordTexts(kCdmRuleDescription, object);
}
