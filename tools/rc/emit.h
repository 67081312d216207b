// Writes a resource set as C++ tables for platform/kernel/resources.h.
#pragma once

#include <string>
#include <vector>

#include "tools/rc/model.h"

namespace tqrc {

// `program`: the set defines tq_program_resource_set; otherwise it registers itself.
std::string EmitCpp(const ResourceMap& resources, const std::vector<std::string>& scripts, bool program);

}  // namespace tqrc
