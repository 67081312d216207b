// The comparison columns that every class with a header shows alike.
#pragma once

#include "repository/class_engine/class_compare_rows.h"
#include "resources/repository_ids.h"

namespace tq::compare {

inline constexpr CompareColumn kName = TextCol(IDS_COLUMN_NAME, 30, kHeaderName);
inline constexpr CompareColumn kCode = TextCol(IDS_COLUMN_CODE, 30, kHeaderCode);
inline constexpr CompareColumn kDesc = LongTextCol(IDS_COLUMN_DESCRIPTION, kHeaderDescription);
inline constexpr CompareColumn kNote = LongTextCol(IDS_COLUMN_ANNOTATION, kHeaderAnnotation);
inline constexpr CompareColumn kNumr = NumberCol(IDS_COLUMN_NUMBER, kHeaderNumr);

}  // namespace tq::compare
