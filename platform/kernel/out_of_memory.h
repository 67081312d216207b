// Memory running out is met everywhere and handled in one place: where the window manager
// calls into a window, timer or hook procedure. A procedure that throws std::bad_alloc (or
// std::length_error, a size beyond what memory can hold) gets its call answered with the
// fallback, GetLastError() says ERROR_NOT_ENOUGH_MEMORY and the handler the program set tells
// the user; the run goes on. Procedures therefore carry no try blocks of their own.
#pragma once

#include <new>
#include <stdexcept>

namespace tq {

using OutOfMemoryHandler = void (*)();

// The handler called each time memory ran out under a call; none by default. Returns the
// former one.
OutOfMemoryHandler SetOutOfMemoryHandler(OutOfMemoryHandler handler);

// Sets the last error and calls the handler.
void NoteOutOfMemory();

// call(), or `fallback` when it ran out of memory.
template <class Result, class Call>
Result CallOrOutOfMemory(Call&& call, Result fallback) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    NoteOutOfMemory();
    return fallback;
}

}  // namespace tq
