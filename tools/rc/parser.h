// Turns the preprocessed tokens of a resource set into resources, one id space per type.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tools/rc/model.h"
#include "tools/rc/preprocessor.h"

namespace tqrc {

// Parses every token; adds the resources to `out`, files named inside to `files_read`.
// Throws CompileError on the first syntax error or duplicate id.
void ParseResources(const std::vector<Token>& tokens, const std::vector<std::string>& include_dirs,
                    ResourceMap& out, std::set<std::string>& files_read);

// Windows' numbered resource types.
constexpr std::uint16_t kRtCursor = 1, kRtBitmap = 2, kRtIcon = 3, kRtMenu = 4, kRtDialog = 5, kRtString = 6,
                        kRtFont = 8, kRtAccelerator = 9, kRtRcdata = 10, kRtMessageTable = 11, kRtHtml = 23;

}  // namespace tqrc
