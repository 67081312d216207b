/*
 * Hands values to dialogs through a pending pair and a registry keyed by window handle. Attaching
 * registers the pending pair, or one given value with the second pending one, under the window,
 * and lookups then no longer depend on what is pending. All of it lives in one static record
 * without locking, and the registry is set up by the first registration.
 */
#include "foundation/dialogs/dialog_params.h"

#include "foundation/dyn_array.h"

namespace {

// The registry's header is embedded here rather than taken from the object pools: the pools
// are shut down at exit (and by tests) while dialogs may still be detaching, and a header
// freed with them would leave the registry pointing at freed memory.
struct DialogParamsState {
    LONG_PTR pending1 = 0;
    LONG_PTR pending2 = 0;
    DynArray registry{};
    bool created = false;
};

DialogParamsState& State() {
    // Built on first call, so the record is ready even for code that runs during static
    // initialisation.
    static DialogParamsState state;
    return state;
}

DynArray* Registry() {
    if (!State().created) {
        // A failed set-up leaves the flag false, so the next registration tries again.
        State().created = tq::InitArrayOfKind(&State().registry, sizeof(WindowParamEntry), 1, 1, 0) != 0;
    }
    return State().created ? &State().registry : nullptr;
}

LONG IndexOf(HWND window) {
    if (!State().created) {
        return -1;
    }
    const LONG count = GetArrayCount(&State().registry);
    for (LONG i = 0; i < count; ++i) {
        if (static_cast<const WindowParamEntry*>(GetArrayElement(&State().registry, i))->window == window) {
            return i;
        }
    }
    return -1;
}

}  // namespace

void SetDialogParam(LONG_PTR value) {
    State().pending1 = value;
}
void SetDialogParam2(LONG_PTR value) {
    State().pending2 = value;
}
LONG_PTR GetDialogParam() {
    return State().pending1;
}
LONG_PTR GetDialogParam2() {
    return State().pending2;
}

bool RegisterWindowParams(HWND window, LONG_PTR param1, LONG_PTR param2) {
    if (window == nullptr || Registry() == nullptr) {
        return false;
    }
    // Removing the old entry keeps one entry per window. If the append then fails, the window is
    // left with none.
    DetachWindowParams(window);
    WindowParamEntry entry{window, param1, param2};
    return AppendArrayElement(&State().registry, &entry) != 0;
}

bool AttachDialogParams(HWND window) {
    return RegisterWindowParams(window, State().pending1, State().pending2);
}

bool AttachWindowParam(HWND window, LONG_PTR param1) {
    return RegisterWindowParams(window, param1, State().pending2);
}

LONG_PTR FindWindowParam(HWND window, int which) {
    if (window == nullptr) {
        return 0;
    }
    LONG i = IndexOf(window);
    if (i < 0) {
        return 0;
    }
    const auto* entry = static_cast<const WindowParamEntry*>(GetArrayElement(&State().registry, i));
    // The entry is read in place inside the array, so the value is fetched before anything can
    // move or remove it.
    return which == 1 ? entry->param1 : entry->param2;
}

LONG_PTR GetWindowParam(HWND window) {
    return FindWindowParam(window, 1);
}
LONG_PTR GetWindowParam2(HWND window) {
    return FindWindowParam(window, 2);
}

int DetachWindowParams(HWND window) {
    if (window == nullptr || !State().created) {
        return 0;
    }
    LONG i = IndexOf(window);
    if (i >= 0) {
        RemoveArrayElement(&State().registry, i);
    }
    // Also 1 when the window had no entry, so detaching twice does no harm.
    return 1;
}

void FreeWindowParams() {
    if (State().created) {
        // The array is cleared rather than destroyed because its header is a member of the static
        // record. Resetting the flag makes the next registration set it up anew; the pending pair
        // is kept.
        ClearArray(&State().registry);
        State().created = false;
    }
}
