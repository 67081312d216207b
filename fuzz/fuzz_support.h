// What every fuzz target needs: a private settings folder and scratch files, and prompts
// that answer themselves instead of waiting for a person.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tq::fuzz {

// A path in this process's own scratch folder (made on first use; settings live there too).
std::string ScratchPath(const char* name);
bool WriteBytes(const std::string& path, const uint8_t* data, std::size_t size);

}  // namespace tq::fuzz
