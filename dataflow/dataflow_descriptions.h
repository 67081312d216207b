// The descriptions of the data-flow model's ten object classes, and of the cursor that
// reads an object of any class: their model-file sections, dictionary rows and cursors,
// which the named operations of each class pass to the shared layout, row and cursor code.
#pragma once

#include <cstdint>

#include "repository/class_engine/class_description.h"

namespace tq {

// The description of a class id (130-139), or null.
const ClassDescription* FindDfdClassDescription(std::uint32_t classId);

extern const ClassDescription kDfdPrcsDescription;
extern const ClassDescription kDfdEnttDescription;
extern const ClassDescription kDfdStorDescription;
extern const ClassDescription kDfdSpmgDescription;
extern const ClassDescription kDfdDomnDescription;
extern const ClassDescription kDfdInfoDescription;
extern const ClassDescription kDfdFlowDescription;
extern const ClassDescription kDfdOffpDescription;
extern const ClassDescription kDfdDfdiDescription;
extern const ClassDescription kDfdDsdiDescription;
// Cursor only: any object of a model, with the label of the class table that holds it,
// read into an entity record.
extern const ClassDescription kDfdObjectDescription;

}  // namespace tq
