#include "platform/user/cursor.h"

#include <map>
#include <string>
#include <utility>

#include "platform/kernel/handles.h"
#include "platform/user/presenter.h"
#include "platform/user/window_internal.h"

using namespace tq::user;

namespace {

// Cursors and icons have no pixels until a display draws them; a handle stands for its
// resource name and lives as long as the process.
constexpr tq::kernel::HandleTable<std::string> kShapeNames(tq::kernel::HandleKind::Cursor);

struct Shapes {
    std::map<std::pair<bool, std::string>, ULONG_PTR> byName;  // (is icon, name)
    HCURSOR current = nullptr;
    int showCount = 0;
};

Shapes& S() {
    static Shapes s;
    return s;
}

ULONG_PTR Load(bool icon, HINSTANCE instance, LPCSTR name) {
    if (name == nullptr) {
        return 0;
    }
    std::string key = tq::AsciiLower(ResourceName(name));
    // Standard shapes (no instance) and the program's own are separate sets of names.
    if (instance != nullptr) {
        key = "app:" + key;
    }
    auto& s = S();
    auto [it, inserted] = s.byName.try_emplace(std::make_pair(icon, key), 0);
    if (inserted) {
        it->second = kShapeNames.Add(std::make_shared<std::string>(ResourceName(name)));
    }
    return it->second;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    return reinterpret_cast<HCURSOR>(Load(false, instance, name));
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    return reinterpret_cast<HICON>(Load(true, instance, name));
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR old = std::exchange(S().current, cursor);
    if (old != cursor) {
        tq::presenter::CursorChanged(cursor, S().showCount);
    }
    return old;
}

HCURSOR GetCursor() {
    return S().current;
}

int ShowCursor(BOOL show) {
    const int count = show ? ++S().showCount : --S().showCount;
    tq::presenter::CursorChanged(S().current, count);
    return count;
}

BOOL DestroyCursor(HCURSOR) {
    return TRUE;
}

BOOL DestroyIcon(HICON) {
    return TRUE;
}

namespace tq {

const char* CursorName(HCURSOR cursor) {
    const std::string* name = kShapeNames.Get(cursor);
    return name == nullptr ? "" : name->c_str();
}

const char* IconName(HICON icon) {
    return CursorName(reinterpret_cast<HCURSOR>(icon));
}

}  // namespace tq
