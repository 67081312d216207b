// How large the file under a stream is, for readers that size their work by it, and what a
// reader of many lines may take at once.
#pragma once

#include "foundation/files/file_io.h"

namespace tq {

// Bytes of the regular file the stream reads, as it stands now; -1 for anything else.
long GetStreamFileSize(FileStream* stream);

// Takes the next line where it is empty and ended by CR LF, as most long values of many files
// are; false, with nothing read, for any other line or where it is not plainly there.
bool TakeEmptyLine(FileStream* stream);

}  // namespace tq
