// The options that follow "EXTRACT" in a DDE request item, read into an extraction
// request: -f=<model file> -p=<project> -t=<model type> -w=<window>, "/" or "-" before a
// letter, "=" or ":" before a value, a value in single or double quotation marks when it
// holds blanks. The item comes from another program: it is read whole, whatever its
// length or content, and never past its end.
#pragma once

#include <string_view>

#include "repository/run_context.h"

// Results of ParseExtractOptions.
inline constexpr int kExtractOptionsRead = 1;
// A lone option sign ended the item: the options before it are kept.
inline constexpr int kExtractOptionsStopped = 0;
// The file name does not fit the file layer's paths; the request must be refused, since a
// cut name may name another file.
inline constexpr int kExtractPathTooLong = -1;

// Fills the type, project, file and window of `request` from the item's options; the
// fields an option does not name are left as they are.
int ParseExtractOptions(std::string_view item, ExtractionRequest* request);

// True when `item` is `reference` (case ignored), alone or followed by a blank.
bool MatchDdeItem(std::string_view item, std::string_view reference);
