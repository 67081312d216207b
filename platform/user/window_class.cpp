/*
 * Keeps the table of window classes and answers questions about them. Both registering calls end
 * in Register, which copies the caller's structure into a shared WindowClass and files it under
 * its lower-case name. FindClass turns a name or an atom into that record for the unregistering
 * and class-info calls. The class-long functions start from a window instead and reach the record
 * through it, so a value set there changes the class itself, not just that window.
 */
#include "platform/user/window_class.h"

#include <cstring>
#include <unordered_map>

#include "platform/user/controls/standard_controls.h"
#include "platform/user/window_internal.h"

namespace tq::user {
namespace {

// Holds one shared reference to each class: a class erased from the map lives on while something
// else still refers to it.
struct ClassRegistry {
    std::unordered_map<std::string, std::shared_ptr<WindowClass>> byName;  // lower-case names
    // Counts up with each registration, so unregistering a class does not free its atom for the
    // next one. Windows numbers its string atoms from 0xC000 too.
    ATOM nextAtom = 0xC000;
};

// A function-local static is built on first use, so a class can be registered even while other
// static objects are still being set up.
ClassRegistry& Registry() {
    static ClassRegistry registry;
    return registry;
}

// These are the values Win32 gives the same errors.
constexpr DWORD kErrorClassAlreadyExists = 1410;
constexpr DWORD kErrorClassDoesNotExist = 1411;
constexpr DWORD kErrorClassHasWindows = 1412;
constexpr DWORD kErrorInvalidIndex = 1413;

}  // namespace

// Turns an integer resource id into text, so 101 becomes "#101" and a string name comes back as it
// is. Null gives an empty string.
std::string ResourceName(LPCSTR name) {
    if (name == nullptr) {
        return {};
    }
    if (IS_INTRESOURCE(name)) {
        return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
    }
    return name;
}

std::shared_ptr<WindowClass> FindClass(LPCSTR name) {
    if (name == nullptr) {
        return nullptr;
    }
    auto& reg = Registry();
    if (IS_INTRESOURCE(name)) {
        // The atom sits in the low word of the pointer, as MAKEINTATOM puts it. The map is keyed
        // by name, so an atom needs a scan, and a miss here does not trigger the registration of
        // the standard controls.
        auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        for (auto& [key, cls] : reg.byName) {
            if (cls->atom == atom) {
                return cls;
            }
        }
        return nullptr;
    }
    auto it = reg.byName.find(tq::AsciiLower(name));
    if (it == reg.byName.end()) {
        // The standard controls register on the first look-up of a name nobody registered.
        static bool standardRegistered = false;
        if (!standardRegistered) {
            // Raised before the call, so a look-up made while the controls register does not start
            // the registration again.
            standardRegistered = true;
            tq::RegisterStandardControls();
            // The earlier iterator is the end of the map and inserting may have rehashed it, so
            // the name is looked up afresh.
            it = reg.byName.find(tq::AsciiLower(name));
        }
    }
    return it == reg.byName.end() ? nullptr : it->second;
}

}  // namespace tq::user

using namespace tq::user;

namespace {

// Returns the new atom, or 0. Bad arguments (no procedure, negative extra bytes, an empty or
// integer name) fail without setting an error code; only a duplicate name sets one. Names
// differing only in case are duplicates: "Edit" and "EDIT" share one key.
ATOM Register(const WNDCLASSEX& wc) {
    if (wc.lpszClassName == nullptr || wc.lpfnWndProc == nullptr || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
        IS_INTRESOURCE(wc.lpszClassName) || wc.lpszClassName[0] == '\0') {
        return 0;
    }
    auto& reg = Registry();
    std::string key = tq::AsciiLower(wc.lpszClassName);
    if (reg.byName.count(key) != 0) {
        SetLastErrorCode(kErrorClassAlreadyExists);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->atom = reg.nextAtom++;
    // Keeps the caller's spelling, which GetClassName reports; only the map key is lower-case.
    cls->name = wc.lpszClassName;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->cbClsExtra = wc.cbClsExtra;
    cls->cbWndExtra = wc.cbWndExtra;
    cls->instance = wc.hInstance;
    cls->icon = wc.hIcon;
    cls->iconSmall = wc.hIconSm;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    if (wc.lpszMenuName != nullptr) {
        cls->menuName = ResourceName(wc.lpszMenuName);
        // An integer id is kept as the pointer value itself. A string is pointed to inside the
        // class's own copy, so the caller's buffer may go away, but menuName must not change
        // afterwards or this pointer would dangle.
        cls->menuNameStored = IS_INTRESOURCE(wc.lpszMenuName) ? wc.lpszMenuName : cls->menuName.c_str();
    }
    // One slot for every 4 bytes asked for, rounded up: 6 bytes give (6 + 3) / 4 = 2 slots, and 0
    // bytes give none.
    cls->extra.assign(static_cast<size_t>(wc.cbClsExtra + 3) / 4, 0);
    reg.byName.emplace(std::move(key), cls);
    return cls->atom;
}

}  // namespace

ATOM RegisterClass(const WNDCLASS* wc) {
    if (wc == nullptr) {
        return 0;
    }
    // Filled by position, so the list must follow the member order of WNDCLASSEX. The last null is
    // the small icon, which WNDCLASS lacks.
    WNDCLASSEX ex{sizeof(WNDCLASSEX), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                  wc->cbWndExtra,     wc->hInstance,    wc->hIcon,         wc->hCursor,
                  wc->hbrBackground,  wc->lpszMenuName, wc->lpszClassName, nullptr};
    return Register(ex);
}

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
    return wc == nullptr ? 0 : Register(*wc);
}

// Takes a name or an atom and ignores the instance. A class that still has windows is refused and
// stays registered.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    auto cls = FindClass(className);
    if (!cls) {
        SetLastErrorCode(kErrorClassDoesNotExist);
        return FALSE;
    }
    if (cls->windowCount > 0) {
        SetLastErrorCode(kErrorClassHasWindows);
        return FALSE;
    }
    // The key comes from the record rather than from className, which may be an atom.
    Registry().byName.erase(tq::AsciiLower(cls->name));
    return TRUE;
}

// The two name pointers handed back belong to the class record and are good only as long as it
// lives. cbSize is left as the caller had it, and success is reported by returning the atom.
BOOL GetClassInfoEx(HINSTANCE, LPCSTR className, LPWNDCLASSEX wc) {
    auto cls = FindClass(className);
    if (!cls || wc == nullptr) {
        SetLastErrorCode(kErrorClassDoesNotExist);
        return FALSE;
    }
    wc->style = cls->style;
    wc->lpfnWndProc = cls->proc;
    wc->cbClsExtra = cls->cbClsExtra;
    wc->cbWndExtra = cls->cbWndExtra;
    wc->hInstance = cls->instance;
    wc->hIcon = cls->icon;
    wc->hCursor = cls->cursor;
    wc->hbrBackground = cls->background;
    wc->lpszMenuName = cls->menuNameStored;
    wc->lpszClassName = cls->name.c_str();
    wc->hIconSm = cls->iconSmall;
    return cls->atom;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS wc) {
    if (wc == nullptr) {
        return FALSE;
    }
    // Filled through a local structure, so the caller's one is untouched when the look-up fails.
    WNDCLASSEX ex{};
    BOOL ok = GetClassInfoEx(instance, className, &ex);
    if (ok) {
        *wc = WNDCLASS{ex.style, ex.lpfnWndProc, ex.cbClsExtra,    ex.cbWndExtra,   ex.hInstance,
                       ex.hIcon, ex.hCursor,     ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    }
    return ok;
}

int GetClassName(HWND hwnd, LPSTR buffer, int bufferSize) {
    Window* w = Get(hwnd);
    if (w == nullptr || buffer == nullptr || bufferSize <= 0) {
        return 0;
    }
    // One byte is kept for the terminator: "Button" into a 4-byte buffer gives min(6, 3) = 3, so
    // "But" is stored and 3 returned.
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

namespace {

// Sorts an index into its kind. Zero and up is an offset into the extra bytes and yields a slot,
// or false when the offset is bad. A negative index yields true with a null slot, which tells the
// caller to pick the field in its own switch.
bool ClassField(WindowClass& cls, int index, LONG_PTR** slot) {
    if (index >= 0) {
        int s = ExtraSlotOf(index, cls.cbClsExtra);
        if (s < 0) {
            return false;
        }
        *slot = &cls.extra[static_cast<size_t>(s)];
        return true;
    }
    *slot = nullptr;
    return true;
}

}  // namespace

// A result of 0 may be a stored zero as well as a failure; a bad index also sets the error code.
LONG_PTR GetClassLong(HWND hwnd, int index) {
    Window* w = GetOrFail(hwnd);
    if (w == nullptr) {
        return 0;
    }
    WindowClass& cls = *w->cls;
    LONG_PTR* slot = nullptr;
    if (!ClassField(cls, index, &slot)) {
        SetLastErrorCode(kErrorInvalidIndex);
        return 0;
    }
    if (slot != nullptr) {
        return *slot;
    }
    switch (index) {
        case GCL_MENUNAME:
            return reinterpret_cast<LONG_PTR>(cls.menuNameStored);
        case GCL_HBRBACKGROUND:
            return reinterpret_cast<LONG_PTR>(cls.background);
        case GCL_HCURSOR:
            return reinterpret_cast<LONG_PTR>(cls.cursor);
        case GCL_HICON:
            return reinterpret_cast<LONG_PTR>(cls.icon);
        case GCL_HICONSM:
            return reinterpret_cast<LONG_PTR>(cls.iconSmall);
        case GCL_HMODULE:
            return reinterpret_cast<LONG_PTR>(cls.instance);
        case GCL_CBWNDEXTRA:
            return cls.cbWndExtra;
        case GCL_CBCLSEXTRA:
            return cls.cbClsExtra;
        case GCL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(cls.proc);
        case GCL_STYLE:
            return static_cast<LONG_PTR>(cls.style);
        case GCW_ATOM:
            return cls.atom;
        default:
            SetLastErrorCode(kErrorInvalidIndex);
            return 0;
    }
}

LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value) {
    Window* w = GetOrFail(hwnd);
    if (w == nullptr) {
        return 0;
    }
    WindowClass& cls = *w->cls;
    LONG_PTR* slot = nullptr;
    if (!ClassField(cls, index, &slot)) {
        SetLastErrorCode(kErrorInvalidIndex);
        return 0;
    }
    // Read before anything is written, because the previous value is the result.
    LONG_PTR old = GetClassLong(hwnd, index);
    if (slot != nullptr) {
        *slot = value;
        return old;
    }
    switch (index) {
        case GCL_HBRBACKGROUND:
            cls.background = reinterpret_cast<HBRUSH>(value);
            break;
        case GCL_HCURSOR:
            cls.cursor = reinterpret_cast<HCURSOR>(value);
            break;
        case GCL_HICON:
            cls.icon = reinterpret_cast<HICON>(value);
            break;
        case GCL_HICONSM:
            cls.iconSmall = reinterpret_cast<HICON>(value);
            break;
        case GCL_HMODULE:
            cls.instance = reinterpret_cast<HINSTANCE>(value);
            break;
        case GCL_WNDPROC:
            cls.proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GCL_STYLE:
            cls.style = static_cast<UINT>(value);
            break;
        default:
            SetLastErrorCode(kErrorInvalidIndex);
            return 0;  // sizes, atom and menu name stay as registered
    }
    return old;
}

// Keeps the low 16 bits, which is enough for the atom but cuts handles and procedures short.
WORD GetClassWord(HWND hwnd, int index) {
    return static_cast<WORD>(GetClassLong(hwnd, index));
}
