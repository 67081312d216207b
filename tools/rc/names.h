// The Windows names a script may use without defining them: window, dialog and control
// styles, dialog button ids and virtual keys, with Windows' numeric values.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tqrc {

std::optional<std::int64_t> LookupConstant(std::string_view name);

}  // namespace tqrc
