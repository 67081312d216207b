// What a compared model file would change in the model's constants, extended attributes
// and values, as lines of the Messages window, and the ones the file no longer holds.
#pragma once

#include <string>

#include "foundation/object_header.h"
#include "platform/win_types.h"
#include "repository/extended_attributes.h"
#include "repository/run_context.h"

// No line when the dictionary holds the same value; the update line with the file's and
// the dictionary's values when it differs; the create line when it holds no such row.
// The row is matched by its key, as a file made elsewhere numbers it otherwise: its id
// becomes the dictionary row's, or a provisional one when there is none, as an object's
// does. 0 only when the lookup fails.
int CompareConstant(HWND hwnd, LONG modelId, ConstantRecord* record);
int CompareExtAttribute(HWND hwnd, LONG modelId, ExtAttributeRecord* record);
int CompareExtAttributeValue(HWND hwnd, LONG modelId, ExtAttributeValueRecord* record, LONG attributeId,
                             LONG objectId, int modelLevel);

// With the run's list-missing flag: the model's rows the file did not hold, each list
// under a heading written only when it has a row.
int ReportExtAttributesMissingFromFile(HWND hwnd, const RunContext* run, const ObjectHeader* model);

namespace tq {

// How messages name a class ("#" and its id when it is not registered), an attribute
// of the run ("#" and its id when the run did not read it) and the object of a value
// ("object #" and its id when the run's id map lacks it).
std::string ExtAttributeClassName(LONG classId);
std::string ExtAttributeNameOfRun(LONG attributeId);
std::string ExtAttributeValueObject(LONG objectId);

}  // namespace tq
