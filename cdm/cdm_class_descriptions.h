// The descriptions of the conceptual model's eleven object classes (all but the model):
// their model-file sections, dictionary rows and cursors, which the named operations of
// each class pass to the shared layout, row and cursor code.
#pragma once

#include <cstdint>

#include "repository/class_engine/class_description.h"

namespace tq {

// The description of a class id (2-11, 13), or null.
const ClassDescription* FindCdmClassDescription(std::uint32_t classId);

extern const ClassDescription kCdmDomainDescription;
extern const ClassDescription kCdmDataItemDescription;
extern const ClassDescription kCdmEntityDescription;
extern const ClassDescription kCdmAssociationDescription;
extern const ClassDescription kCdmLinkDescription;
extern const ClassDescription kCdmRelationshipDescription;
extern const ClassDescription kCdmEntityPropertyDescription;
extern const ClassDescription kCdmAssociationPropertyDescription;
extern const ClassDescription kCdmInheritanceDescription;
extern const ClassDescription kCdmInheritanceLinkDescription;
extern const ClassDescription kCdmRuleDescription;

}  // namespace tq
