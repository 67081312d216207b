// Metafile objects shared by the recorder, the player and the metafile functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace tq::gdi {

// A memory metafile over well-formed bits.
HMETAFILE NewMetaFile(std::vector<std::uint8_t> bits);
// Writes the bits (as a disk metafile) to the file and gives a metafile standing for it;
// null when the file cannot be written.
HMETAFILE SaveMetaFile(std::vector<std::uint8_t> bits, const std::string& file);
// Ends a recording (DeleteDC on a metafile DC passes close = false and gets nothing).
HMETAFILE MetaFileFromRecorder(HDC hdc, bool close);

}  // namespace tq::gdi
