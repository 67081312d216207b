// How large the file under a stream is, for readers that size their work by it.
#pragma once

#include "foundation/files/file_io.h"

namespace tq {

// Bytes of the regular file the stream reads, as it stands now; -1 for anything else.
long GetStreamFileSize(FileStream* stream);

}  // namespace tq
