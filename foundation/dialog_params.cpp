/*
 * Ties two pointer-sized values to a window handle. A caller leaves a pending pair, attaching
 * registers that pair under the new window's handle, and later lookups go by handle, so a nested
 * dialog can overwrite the pending pair without disturbing an entry already made. The list is
 * created by the first registration; lookups and detaching never create it.
 */
#include "foundation/dialog_params.h"

#include "foundation/dyn_array.h"

namespace {

LONG_PTR g_pending1 = 0;
LONG_PTR g_pending2 = 0;
DynArray* g_registry = nullptr;

DynArray* Registry() {
    if (g_registry == nullptr) {
        g_registry = CreateArray(sizeof(WindowParamEntry), 1, 1);
    }
    return g_registry;
}

LONG IndexOf(HWND window) {
    if (g_registry == nullptr) {
        return -1;
    }
    const LONG count = GetArrayCount(g_registry);
    for (LONG i = 0; i < count; ++i) {
        if (static_cast<const WindowParamEntry*>(GetArrayElement(g_registry, i))->window == window) {
            return i;
        }
    }
    return -1;
}

}  // namespace

void SetDialogParam(LONG_PTR value) {
    g_pending1 = value;
}
void SetDialogParam2(LONG_PTR value) {
    g_pending2 = value;
}
LONG_PTR GetDialogParam() {
    return g_pending1;
}
LONG_PTR GetDialogParam2() {
    return g_pending2;
}

bool RegisterWindowParams(HWND window, LONG_PTR param1, LONG_PTR param2) {
    if (window == nullptr || Registry() == nullptr) {
        return false;
    }
    // The earlier entry has to go first: IndexOf stops at the first match, so a leftover entry
    // would hide the new values.
    DetachWindowParams(window);
    WindowParamEntry entry{window, param1, param2};
    return AppendArrayElement(g_registry, &entry) != 0;
}

bool AttachDialogParams(HWND window) {
    return RegisterWindowParams(window, g_pending1, g_pending2);
}

bool AttachWindowParam(HWND window, LONG_PTR param1) {
    return RegisterWindowParams(window, param1, g_pending2);
}

// A result of 0 can mean no entry or a stored 0. Any which other than 1 selects the second value.
LONG_PTR FindWindowParam(HWND window, int which) {
    if (window == nullptr) {
        return 0;
    }
    LONG i = IndexOf(window);
    if (i < 0) {
        return 0;
    }
    const auto* entry = static_cast<const WindowParamEntry*>(GetArrayElement(g_registry, i));
    return which == 1 ? entry->param1 : entry->param2;
}

LONG_PTR GetWindowParam(HWND window) {
    return FindWindowParam(window, 1);
}
LONG_PTR GetWindowParam2(HWND window) {
    return FindWindowParam(window, 2);
}

int DetachWindowParams(HWND window) {
    if (window == nullptr || g_registry == nullptr) {
        return 0;
    }
    LONG i = IndexOf(window);
    if (i >= 0) {
        RemoveArrayElement(g_registry, i);
    }
    return 1;
}

void FreeWindowParams() {
    if (g_registry != nullptr) {
        DestroyArray(g_registry);
        // With the pointer cleared, the next registration builds a fresh list.
        g_registry = nullptr;
    }
}
