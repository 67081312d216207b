// The keys a section's rows took so far in a run: what the run finds a row's dictionary row
// by (a code or a name, perhaps within a parent or with a type; for some classes the parents
// alone). A row whose key an earlier row of its section took would be matched to that row's
// dictionary row and written over it, or stored beside it under one key, so it is left aside
// with a warning line, whichever of the two comes first and whether the file gives the two
// keys alike or a value cut to its column makes them one (the row's own value or the
// other's). A row the file deletes takes no key, so that an object deleted and a new one of
// its key may come in one file; an empty text is no key (nor an empty key).
//
// A key may join several parts: Key() joins them so that no two lists of parts give one key.
// The keys are kept one after the other in one string, and found through a table of their
// places in it: a set of strings took an allocation for every row of a large model.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace tq {

class SectionKeys {
public:
    // What a key holds, for its warning line: a code, a name, or parents alone.
    enum class Kind { Code, Name, Parents };

    // The parts as one key.
    static std::string Key(std::initializer_list<std::string_view> parts);

    // The warning line (a string id with %@TABLENAME% and %@FILEOID%) of a row whose key an
    // earlier row took, or 0 when none did: cut says that the row's key holds a value the file
    // held longer than its column.
    UINT Clash(std::string_view key, bool cut, Kind kind) const;
    // Notes the key of a row the section takes.
    void Take(std::string_view key, bool cut);

private:
    struct Slot {
        std::uint32_t at = 0;  // 1 + the place of the key's length in keys_; 0: free
        bool cut = false;
    };
    const Slot* Find(std::string_view key) const;
    std::string_view KeyAt(std::uint32_t at) const;
    void Grow();

    std::string keys_;  // each key as its length (4 bytes) and its bytes
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace tq
