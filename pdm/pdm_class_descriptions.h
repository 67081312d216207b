// The descriptions of the physical model's classes: their model-file sections, and for
// the fifteen classes with a dictionary table their rows. The named operations of each
// class pass them to the shared layout and row code. The model and the column couple
// have a section and no row of their own here.
#pragma once

#include <cstdint>

#include "repository/class_engine/class_description.h"

namespace tq {

// The description of a class id (33-49), or null.
const ClassDescription* FindPdmClassDescription(std::uint32_t classId);

extern const ClassDescription kPdmModelDescription;
extern const ClassDescription kPdmDomainDescription;
extern const ClassDescription kPdmTableDescription;
extern const ClassDescription kPdmColumnDescription;
extern const ClassDescription kPdmReferenceDescription;
extern const ClassDescription kPdmColumnCoupleDescription;
extern const ClassDescription kPdmReferenceCoupleDescription;
extern const ClassDescription kPdmIndexDescription;
extern const ClassDescription kPdmIndexColumnDescription;
extern const ClassDescription kPdmAlternateKeyDescription;
extern const ClassDescription kPdmKeyColumnDescription;
extern const ClassDescription kPdmTriggerDescription;
extern const ClassDescription kPdmProcedureDescription;
extern const ClassDescription kPdmViewDescription;
extern const ClassDescription kPdmRuleDescription;
extern const ClassDescription kPdmTablespaceDescription;
extern const ClassDescription kPdmStorageDescription;

}  // namespace tq
