#include "platform/kernel/out_of_memory.h"

#include "platform/kernel/system.h"

namespace tq {
namespace {

// Set once by the program at start and read on the one UI thread.
OutOfMemoryHandler g_handler = nullptr;

}  // namespace

OutOfMemoryHandler SetOutOfMemoryHandler(OutOfMemoryHandler handler) {
    const OutOfMemoryHandler former = g_handler;
    g_handler = handler;
    return former;
}

void NoteOutOfMemory() {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    if (g_handler != nullptr) {
        g_handler();
    }
}

}  // namespace tq
