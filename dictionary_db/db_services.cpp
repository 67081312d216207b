/*
 * Gives the database layer the program's resources, variables and message output in standard C++
 * types. Loaded strings arrive as memory blocks that TakeBlock copies and frees, so callers have
 * nothing to release. The sink is the only state kept between calls.
 */
#include "dictionary_db/db_services.h"

#include <string_view>

#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "foundation/template_variables.h"
#include "platform/windows.h"

namespace tq {

namespace {

// Used on the one UI thread only; tests start over with tq::ResetDbServicesState().
struct DbServicesState {
    DbMessagesSink sink = nullptr;
};

DbServicesState& State() {
    static DbServicesState state;
    return state;
}

// Takes ownership of the block. Null becomes nullopt, which keeps a missing string apart from an
// empty one.
std::optional<std::string> TakeBlock(LPSTR block) {
    if (block == nullptr) {
        return std::nullopt;
    }
    std::string text(block);
    FreeBlock(block);
    return text;
}

}  // namespace

std::optional<std::string> DbLoadString(UINT id) {
    return TakeBlock(LoadStringCopy(id));
}

std::optional<std::string> DbLoadExpandedString(UINT id) {
    return TakeBlock(LoadExpandedString(id));
}

std::optional<std::vector<std::string>> DbLoadNameList(UINT id) {
    HRSRC found = FindResource(nullptr, MAKEINTRESOURCE(id), "LONGSTRING");
    if (found == nullptr) {
        return std::nullopt;
    }
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    // Bounded by the resource's size, so a list without its closing empty text still ends.
    std::string_view all(bytes, SizeofResource(nullptr, found));
    std::vector<std::string> names;
    while (!all.empty() && all.front() != '\0') {
        std::size_t end = all.find('\0');
        names.emplace_back(all.substr(0, end));
        // For "A", NUL, "BC", NUL, NUL the first pass drops 2 bytes and the second 3; the NUL then
        // in front ends the loop.
        all.remove_prefix(end == std::string_view::npos ? all.size() : end + 1);
    }
    return names;
}

bool DbSetTextVariable(const char* name, const std::string& value) {
    return SetVariable(name, VAR_TEXT, value.c_str()) != 0;
}

void DbShowMessageBox(HWND owner, const std::string& text, const std::string& caption) {
    MessageBox(owner, text.c_str(), caption.c_str(), MB_OK);
}

DbMessagesSink SetDbMessagesSink(DbMessagesSink sink) {
    DbMessagesSink previous = State().sink;
    State().sink = sink;
    return previous;
}

bool DbAppendToMessages(HWND owner, const std::string& line) {
    // A line dropped for want of a sink counts as success.
    return State().sink == nullptr || State().sink(owner, line.c_str());
}

void ResetDbServicesState() {
    State() = {};
}

}  // namespace tq
