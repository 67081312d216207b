// Expansion of %NAME% placeholders from the template variables.
//
//   %NAME%            the variable's text; an undefined name expands to nothing
//   %%                one "%"
//   %?NAME%           optional: undefined or empty, the whole result is an empty text
//   %.flags:NAME%     flags: a quote (' or ") that encloses the value, a width (digits, at
//                     most 30) that cuts the value, J pad with blanks to the width,
//                     T trim, U upper case with accents folded, L lower case, ? optional
//
// A "%" that opens a run containing a blank, or more than 20 name characters, is copied as
// it stands. Values are copied into the result as they are and never read as templates.
#pragma once

#include <string>

#include "platform/win_types.h"

// A new block with the expansion; 0 for a null text, and 0 when the text was not empty but
// produced nothing and named no defined variable.
LPSTR ExpandTemplate(LPCSTR text);

namespace tq {

// The same expansion into out, for callers that only pass the text on; false (out empty)
// where ExpandTemplate gives 0.
bool ExpandTemplateText(LPCSTR text, std::string& out);

}  // namespace tq
