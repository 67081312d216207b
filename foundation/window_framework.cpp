// The window-class framework: the registry of classes, each class's table of handlers, the
// decoding of a message into a HandlerEvent and the one window procedure that calls them.
// Keeping the decoding in one place means a class handles mouse, keys and painting through
// the same events and never sees raw message parameters.

#include "foundation/window_framework.h"

#include <cstring>

#include "foundation/application.h"
#include "foundation/drawing_context.h"
#include "foundation/dyn_array.h"
#include "foundation/ini_profile.h"
#include "foundation/input_queries.h"
#include "foundation/mdi_frame.h"
#include "foundation/memory_block.h"

// Stops the build when a slot before other is added or removed. Two earlier slots changing places
// would go unnoticed.
static_assert(offsetof(WindowHandlerTable, other) == 30 * sizeof(WindowHandler),
              "31 slots in their fixed order");

namespace {

// Characters without the terminator. Names are cut to this length both when stored and when read
// back from a window.
constexpr int kClassNameLength = 29;
constexpr DWORD kWhite = 0x00FFFFFF;

struct FrameworkState {
    // The registry's header is kept here, not taken from the object pools: shutting the pools
    // down would free it while the classes' windows still look their records up.
    DynArray registryHeader{};
    DynArray* registry = nullptr;  // &registryHeader while the registry exists
    // Client position of the last button press or mouse move, handed to the next move as its
    // previous position.
    LONG trackX = 0;
    LONG trackY = 0;
    // Restarted at 1 by a button press and raised after each move, so the first move after a press
    // sees 1 and the second sees 2.
    LONG moveCount = 0;
    // Together with deferredCommand the one command waiting to be posted; null and 0 mean that
    // none waits.
    HWND deferredWindow = nullptr;
    UINT deferredCommand = 0;
};

FrameworkState& State() {
    static FrameworkState state;
    return state;
}

// Turns a number kept in a window or class slot back into a pointer. Zero, or an address for which
// GetBlockHandle finds no handle, gives null, so callers need just one test.
template <typename T>
T* LiveBlock(LONG_PTR value) {
    void* block = reinterpret_cast<void*>(value);
    return block != nullptr && GetBlockHandle(block) != nullptr ? static_cast<T*>(block) : nullptr;
}

// In a slot that goes through Decide, 1 means handled and keeps the message from default
// processing.
LRESULT ReturnOne(HWND, HandlerEvent*) {
    return 1;
}
// In a slot that goes through Decide, 0 passes the message on to default processing.
LRESULT ReturnZero(HWND, HandlerEvent*) {
    return 0;
}

// Nonzero refuses the close. For a plain window 0 lets default processing go on and destroy it;
// for the frame, CloseMdiFrame decides.
LRESULT DefaultClose(HWND window, HandlerEvent*) {
    return IsMdiFrameWindow(window) ? CloseMdiFrame(window) : 0;
}

LRESULT DefaultEraseBackground(HWND, HandlerEvent* event) {
    DrawingContext* ctx = event->paint.context;
    if (ctx != nullptr) {
        SetContextBackColor(ctx, kWhite);
        FillContextBackground(ctx, event->paint.rect);
    }
    // Answering 1 even without a context keeps default processing from painting the class brush.
    return 1;
}

// The frame owns the menu but the active document window knows the state of its items, so the
// frame passes the message down. Windows that are not the frame do nothing here.
LRESULT DefaultInitMenuPopup(HWND window, HandlerEvent* event) {
    if (!IsMdiFrameWindow(window)) {
        return 0;
    }
    auto& hooks = tq::FrameworkHooks();
    if (hooks.refreshRecentFileMenu != nullptr) {
        hooks.refreshRecentFileMenu(window, nullptr);
    }
    // The client answers null when no document window is open.
    HWND active = reinterpret_cast<HWND>(SendMessage(GetMdiClient(), WM_MDIGETACTIVE, 0, 0));
    if (active != nullptr && IsWindow(active)) {
        SendMessage(active, WM_INITMENUPOPUP, event->wParam, event->lParam);
    }
    return 1;
}

// The frame leaves the help text to the active document window, whose own menuSelect slot gets the
// same parameters. Any other window shows the help itself.
LRESULT DefaultMenuSelect(HWND window, HandlerEvent* event) {
    if (IsMdiFrameWindow(window)) {
        HWND active = reinterpret_cast<HWND>(SendMessage(GetMdiClient(), WM_MDIGETACTIVE, 0, 0));
        if (active != nullptr && IsWindow(active)) {
            SendMessage(active, WM_MENUSELECT, event->wParam, event->lParam);
        }
        return 0;
    }
    return ShowMenuHelp(window, event);
}

LRESULT DefaultSysCommand(HWND window, HandlerEvent* event) {
    auto& hooks = tq::FrameworkHooks();
    // Without a hook the 0 leaves moving, sizing and closing to Windows.
    return hooks.systemMenuCommand != nullptr ? hooks.systemMenuCommand(window, event->wParam) : 0;
}

void* DefaultGetData(HWND window) {
    return GetWindowData(window);
}

// MDI windows need their own default procedures, which look after activation, the window menu and
// maximised children. The flags are compared as a whole, so a frame or child must carry exactly
// that value.
LRESULT DefaultProcessing(HWND window, UINT message, WPARAM wParam, LPARAM lParam, WORD flags) {
    LRESULT result;
    if (flags == WINDOW_DATA_MDI_FRAME) {
        result = DefFrameProc(window, GetMdiClient(), message, wParam, lParam);
    } else if (flags == WINDOW_DATA_MDI_CHILD) {
        result = DefMDIChildProc(window, message, wParam, lParam);
    } else {
        result = DefWindowProc(window, message, wParam, lParam);
    }
    // A letter that no item of an open menu has leaves the menu open, for the person to try
    // another.
    return message == WM_MENUCHAR ? MAKELONG(0, MNC_IGNORE) : result;
}

LONG MenuCheckState(HWND window, UINT id) {
    // An MDI child has no menu bar of its own; its commands sit in the frame's menu.
    HMENU menu = IsMdiChildWindow(window) ? GetFrameMenu() : GetMenu(window);
    if (menu == nullptr) {
        return 0;
    }
    UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
    // GetMenuState reports an unknown item as -1, which has every bit set, so it must be ruled out
    // before the check bit is tested.
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0 ? 1 : 0;
}

}  // namespace

namespace tq {

// One table for the whole process. RegisterToolBarClass fills two of its entries, and the default
// handlers above test theirs for null before calling.
WindowFrameworkHooks& FrameworkHooks() {
    static WindowFrameworkHooks hooks;
    return hooks;
}

// Clears mouse tracking and the waiting command. The class registry and the hooks stay as they
// are.
void ResetWindowFrameworkState() {
    FrameworkState& s = State();
    s.trackX = s.trackY = s.moveCount = 0;
    s.deferredWindow = nullptr;
    s.deferredCommand = 0;
    tq::ForgetUseEscSetting();
}

}  // namespace tq

// ---- registry -------------------------------------------------------------------------

int CreateWindowClassRegistry() {
    // The pointer is set only after the array is ready, so a failed attempt can be repeated, and a
    // call with the registry in place changes nothing.
    if (State().registry == nullptr &&
        tq::InitArrayOfKind(&State().registryHeader, sizeof(WindowClassRecord), 16, 0, 0)) {
        State().registry = &State().registryHeader;
    }
    return State().registry != nullptr ? 1 : 0;
}

// Drops the records but does not unregister the classes from Windows. Lookups find nothing
// afterwards, and CreateWindowClassRegistry can set the same header up again.
int FreeWindowClassRegistry() {
    if (State().registry == nullptr) {
        return 0;
    }
    ClearArray(State().registry);
    State().registry = nullptr;
    return 1;
}

// Names compare with case. The pointer leads into the array, so do not keep it across a call that
// may add a record, since the elements can move.
WindowClassRecord* FindWindowClassRecord(LPCSTR className) {
    DynArray* registry = State().registry;
    if (registry == nullptr || className == nullptr) {
        return nullptr;
    }
    const LONG count = GetArrayCount(registry);
    for (LONG i = 0; i < count; ++i) {
        auto* record = static_cast<WindowClassRecord*>(GetArrayElement(registry, i));
        if (std::strcmp(record->className, className) == 0) {
            return record;
        }
    }
    return nullptr;
}

// Cuts the window's class name at 29 characters, the same limit AddWindowClassRecord stores,
// before looking it up.
WindowClassRecord* FindWindowClassRecordOfWindow(HWND window) {
    char name[kClassNameLength + 1] = {};
    if (window == nullptr || GetClassName(window, name, sizeof name) <= 0) {
        return nullptr;
    }
    return FindWindowClassRecord(name);
}

int AddWindowClassRecord(LPCSTR className, ClassInitCallback callback) {
    if (className == nullptr || !CreateWindowClassRegistry()) {
        return 0;
    }
    // A name already recorded counts as success and keeps its first callback.
    if (FindWindowClassRecord(className) != nullptr) {
        return 1;
    }
    WindowClassRecord record{};
    // strncpy adds no terminator after a full 29 characters; the zeroed record is relied on to end
    // the name.
    std::strncpy(record.className, className, kClassNameLength);
    record.callback = callback;
    return AppendArrayElement(State().registry, &record) ? 1 : 0;
}

// Answers 1 for any class that exists afterwards, even one with a foreign window procedure, which
// then gets no record here. The callback runs later, when the class's first window is created.
int RegisterWindowClass(LPCSTR className, LPCSTR menuName, UINT iconId, ClassInitCallback callback) {
    if (className == nullptr) {
        return 0;
    }
    WNDCLASS existing{};
    if (GetClassInfo(GetAppInstance(), className, &existing)) {
        // A class outlives a stop of the program in this process; its record, freed with
        // the registry, comes back so that the class is set up again.
        if (existing.lpfnWndProc == GenericWindowProc && FindWindowClassRecord(className) == nullptr) {
            AddWindowClassRecord(className, callback);
        }
        return 1;
    }
    WNDCLASS wc{};
    // Without CS_DBLCLKS Windows would send no double-click messages and the three double-click
    // slots would stay silent. The redraw styles repaint the whole window when its size changes.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = GenericWindowProc;
    // Room for the two class values, the magic number and the table address, that every window of
    // the class shares.
    wc.cbClsExtra = 8;
    wc.cbWndExtra = 4;
    wc.hInstance = GetAppInstance();
    wc.hIcon = iconId != 0 ? LoadIcon(GetAppInstance(), MAKEINTRESOURCE(iconId)) : nullptr;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour stands in for a brush as its index plus one. It shows where no
    // eraseBackground slot handles the erase, as in a window without data.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_APPWORKSPACE + 1));
    wc.lpszMenuName = menuName;
    wc.lpszClassName = className;
    if (RegisterClass(&wc) == 0) {
        return 0;
    }
    AddWindowClassRecord(className, callback);
    return 1;
}

// Runs the class's callback for its first window, from WM_CREATE. Later windows find the record
// marked and return 0 at once.
int RunClassInitOnce(HWND window) {
    WindowClassRecord* record = FindWindowClassRecordOfWindow(window);
    if (record == nullptr || record->initialised) {
        return 0;
    }
    // A class that survived an earlier run in this process may still hold the old table's address,
    // so both values are cleared before the callback can set new ones.
    SetClassLong(window, CLASS_LONG_MAGIC, 0);
    SetClassLong(window, CLASS_LONG_TABLE, 0);
    if (record->callback != nullptr) {
        record->callback(window);
    }
    // The callback may have registered classes and moved the registry.
    if (WindowClassRecord* again = FindWindowClassRecordOfWindow(window)) {
        again->initialised = 1;
    }
    return 1;
}

// ---- handler tables and window data -----------------------------------------------------

void FillDefaultHandlerTable(WindowHandlerTable* table) {
    if (table == nullptr) {
        return;
    }
    *table = WindowHandlerTable{};
    // The result of create goes straight back to Windows, for which anything but -1 lets the
    // window come into being.
    table->create = ReturnOne;
    table->destroy = ReturnOne;
    table->close = DefaultClose;
    table->getData = DefaultGetData;
    // GenericWindowProc calls this slot for no message.
    table->unused4 = ReturnZero;
    table->eraseBackground = DefaultEraseBackground;
    table->paint = ReturnZero;
    table->size = ReturnZero;
    table->hScroll = ReturnZero;
    table->vScroll = ReturnZero;
    table->lButtonDown = table->mButtonDown = table->rButtonDown = ReturnZero;
    table->lButtonUp = table->mButtonUp = table->rButtonUp = ReturnZero;
    table->lButtonDblClk = table->mButtonDblClk = table->rButtonDblClk = ReturnZero;
    table->mouseMove = table->mouseDrag = ReturnZero;
    table->initMenuPopup = DefaultInitMenuPopup;
    table->menuSelect = DefaultMenuSelect;
    table->command = ReturnZero;
    table->sysCommand = DefaultSysCommand;
    // Unlike the mouse slots these answer 1, so keys stop here unless a class installs handlers
    // that return 0.
    table->keyDown = table->keyUp = table->character = ReturnOne;
    // These two are not called from GenericWindowProc either.
    table->toolSelected = table->toolDoubleClicked = ReturnZero;
    table->other = ReturnZero;
}

// Gives the class a table of defaults for the caller to overwrite slot by slot. It hangs on the
// class, so a change made through one window holds for every window of that class.
WindowHandlerTable* CreateClassHandlerTable(HWND window) {
    if (window == nullptr) {
        return nullptr;
    }
    auto* table = static_cast<WindowHandlerTable*>(AllocBlock(sizeof(WindowHandlerTable)));
    if (table == nullptr) {
        return nullptr;
    }
    FillDefaultHandlerTable(table);
    SetClassLong(window, CLASS_LONG_MAGIC, HANDLER_TABLE_MAGIC);
    SetClassLong(window, CLASS_LONG_TABLE, reinterpret_cast<LONG_PTR>(table));
    return table;
}

// The magic number shows that CreateClassHandlerTable filled the slot, and LiveBlock then checks
// the address. Null sends the window's messages to default processing.
WindowHandlerTable* GetClassHandlerTable(HWND window) {
    if (window == nullptr || GetClassLong(window, CLASS_LONG_MAGIC) != HANDLER_TABLE_MAGIC) {
        return nullptr;
    }
    return LiveBlock<WindowHandlerTable>(GetClassLong(window, CLASS_LONG_TABLE));
}

int FreeClassHandlerTable(HWND window) {
    WindowHandlerTable* table = GetClassHandlerTable(window);
    if (table == nullptr) {
        return 0;
    }
    // Both values go before the block does, so no lookup can return the freed table. Existing
    // windows of the class then run on default processing.
    SetClassLong(window, CLASS_LONG_MAGIC, 0);
    SetClassLong(window, CLASS_LONG_TABLE, 0);
    FreeBlock(table);
    return 1;
}

// The header must be the first member of a window's data. The whole header is reset, so a cursor
// or an MDI flag has to be set after this call.
int InitWindowDataHeader(HWND window, void* data) {
    if (window == nullptr || data == nullptr) {
        return 0;
    }
    auto* header = static_cast<WindowDataHeader*>(data);
    *header = WindowDataHeader{};
    header->flags = WINDOW_DATA_INITIALISED;
    return 1;
}

// Meant for the create handler: until a window has data, GenericWindowProc passes its other
// messages to default processing. A size below that of the header is raised to it, so every block
// can be read as a header.
void* AllocWindowData(HWND window, SIZE_T size) {
    if (window == nullptr) {
        return nullptr;
    }
    if (size < sizeof(WindowDataHeader)) {
        size = sizeof(WindowDataHeader);
    }
    void* data = AllocBlock(size);
    if (data == nullptr) {
        return nullptr;
    }
    std::memset(data, 0, size);
    InitWindowDataHeader(window, data);
    SetWindowLong(window, WINDOW_LONG_DATA, reinterpret_cast<LONG_PTR>(data));
    return data;
}

void* GetWindowData(HWND window) {
    return window != nullptr ? LiveBlock<void>(GetWindowLong(window, WINDOW_LONG_DATA)) : nullptr;
}

// GenericWindowProc calls this after the destroy handler. The slot is emptied first, so a later
// message finds no data; a second call returns 0.
int FreeWindowData(HWND window) {
    void* data = GetWindowData(window);
    if (data == nullptr) {
        return 0;
    }
    SetWindowLong(window, WINDOW_LONG_DATA, 0);
    FreeBlock(data);
    return 1;
}

// ---- events -----------------------------------------------------------------------------

void InitWindowEventRecord(HandlerEvent* event, WindowHandlerTable* table, void* data, HWND window,
                           UINT message, WPARAM wParam, LPARAM lParam) {
    // The fill functions set just the fields that apply, so the rest must start at zero.
    std::memset(event, 0, sizeof *event);
    event->table = table;
    event->data = data;
    event->window = window;
    event->message = message;
    event->wParam = wParam;
    event->lParam = lParam;
}

// left, middle and right name the button the message is about, while the Down fields tell what is
// held at that moment. Releasing the right button with Shift held gives button 3, right 1,
// rightDown 0 and shiftDown 1.
void FillButtonEvent(HandlerEvent* event) {
    ButtonEventTail& b = event->button;
    switch (event->message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            b.button = 1;
            b.left = 1;
            break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            b.button = 2;
            b.middle = 1;
            break;
        // DispatchButton passes nothing but button messages, so what remains is the right button.
        default:
            b.button = 3;
            b.right = 1;
            break;
    }
    const WPARAM keys = event->wParam;
    b.leftDown = (keys & MK_LBUTTON) != 0;
    b.middleDown = (keys & MK_MBUTTON) != 0;
    b.rightDown = (keys & MK_RBUTTON) != 0;
    b.shiftDown = (keys & MK_SHIFT) != 0;
    b.controlDown = (keys & MK_CONTROL) != 0;
    // The message parameters carry no Escape state, so it is asked for separately.
    b.escapeDown = IsEscapeKeyDown();
    b.x = LOWORD(event->lParam);
    b.y = HIWORD(event->lParam);
}

void FillMouseMoveEvent(HandlerEvent* event) {
    MouseMoveEventTail& m = event->move;
    const WPARAM keys = event->wParam;
    m.leftDown = (keys & MK_LBUTTON) != 0;
    m.middleDown = (keys & MK_MBUTTON) != 0;
    m.rightDown = (keys & MK_RBUTTON) != 0;
    m.shiftDown = (keys & MK_SHIFT) != 0;
    m.controlDown = (keys & MK_CONTROL) != 0;
    m.escapeDown = IsEscapeKeyDown();
    m.x = LOWORD(event->lParam);
    m.y = HIWORD(event->lParam);
    // These still hold the previous values, because DispatchMouseMove updates them after the
    // handler. A press at 10,20 and a move to 13,20 give previous 10,20 and moveCount 1; the next
    // move gets 13,20 and 2.
    m.previousX = State().trackX;
    m.previousY = State().trackY;
    m.moveCount = State().moveCount;
    m.reserved = 0;
}

// Returns 0 for codes that need no handler, such as SB_ENDSCROLL, and the caller then skips the
// scroll slot.
int FillScrollEvent(HandlerEvent* event) {
    ScrollEventTail& s = event->scroll;
    s.code = LOWORD(event->wParam);
    s.bar = event->message == WM_VSCROLL ? 1 : 0;
    // For line, page, top and bottom codes this is the position before the scroll; the handler
    // works out the new one.
    s.position = GetScrollPos(event->window, s.bar == 1 ? SB_VERT : SB_HORZ);
    switch (s.code) {
        case SB_LINEUP:
        case SB_LINEDOWN:
        case SB_PAGEUP:
        case SB_PAGEDOWN:
        case SB_TOP:
        case SB_BOTTOM:
            s.final = 1;
            return 1;
        case SB_THUMBPOSITION:
            s.final = 1;
            // The thumb codes bring the new position in the high word, which limits it to 16 bits.
            s.position = HIWORD(event->wParam);
            return 1;
        case SB_THUMBTRACK:
            // The thumb is still being dragged, and more positions will follow.
            s.final = 0;
            s.position = HIWORD(event->wParam);
            return 1;
        default:
            return 0;
    }
}

// ---- the window procedure ---------------------------------------------------------------

namespace {

// The result of a slot that decides: nonzero handled, 0 default processing.
struct Outcome {
    bool handled;
    LRESULT result;
};

// A null slot counts as an answer of 0. A handler therefore cannot claim a message and also return
// 0 to Windows.
Outcome Decide(WindowHandler slot, HWND window, HandlerEvent* event) {
    if (slot == nullptr) {
        return {false, 0};
    }
    LRESULT r = slot(window, event);
    return {r != 0, r};
}

Outcome DispatchPaint(HWND window, HandlerEvent* event, WindowHandlerTable* table) {
    PAINTSTRUCT ps{};
    BeginPaint(window, &ps);
    DrawingContext* ctx = CreateDrawingContext(window, ps.hdc);
    // Rectangle and context last for this call only; a handler must not keep either pointer.
    event->paint.rect = &ps.rcPaint;
    event->paint.context = ctx;
    // BeginPaint has already sent WM_ERASEBKGND. fErase stays set if that left the background
    // undone, and the slot then gets another turn with this context.
    if (ps.fErase && table->eraseBackground != nullptr) {
        table->eraseBackground(window, event);
    }
    Outcome outcome = Decide(table->paint, window, event);
    // The context was made on the device context that EndPaint gives up, so it has to go first.
    FreeDrawingContext(ctx);
    EndPaint(window, &ps);
    // When paint answered 0, default processing still gets WM_PAINT, but the update region is
    // already validated.
    return outcome;
}

Outcome DispatchButton(HWND window, HandlerEvent* event, WindowHandlerTable* table) {
    FillButtonEvent(event);
    WindowHandler slot = nullptr;
    switch (event->message) {
        case WM_LBUTTONDOWN:
            slot = table->lButtonDown;
            break;
        case WM_MBUTTONDOWN:
            slot = table->mButtonDown;
            break;
        case WM_RBUTTONDOWN:
            slot = table->rButtonDown;
            break;
        case WM_LBUTTONUP:
            slot = table->lButtonUp;
            break;
        case WM_MBUTTONUP:
            slot = table->mButtonUp;
            break;
        case WM_RBUTTONUP:
            slot = table->rButtonUp;
            break;
        case WM_LBUTTONDBLCLK:
            slot = table->lButtonDblClk;
            break;
        case WM_MBUTTONDBLCLK:
            slot = table->mButtonDblClk;
            break;
        default:
            slot = table->rButtonDblClk;
            break;
    }
    // A press starts a new track before its handler runs, so the next move measures from it.
    // Releases and double clicks leave the track alone.
    if (event->message == WM_LBUTTONDOWN || event->message == WM_MBUTTONDOWN ||
        event->message == WM_RBUTTONDOWN) {
        State().trackX = event->button.x;
        State().trackY = event->button.y;
        State().moveCount = 1;
    }
    return Decide(slot, window, event);
}

Outcome DispatchMouseMove(HWND window, HandlerEvent* event, WindowHandlerTable* table) {
    FillMouseMoveEvent(event);
    // Only the left button makes a move a drag; with just the right or middle button held,
    // mouseMove is called.
    Outcome outcome = Decide(event->move.leftDown ? table->mouseDrag : table->mouseMove, window, event);
    State().trackX = event->move.x;
    State().trackY = event->move.y;
    ++State().moveCount;
    return outcome;
}

}  // namespace

// Looks up the class's table and the window's data for every message, decodes the parameters into
// an event and calls the matching slot. Unless a case returns by itself, a nonzero answer becomes
// the result and 0 goes on to default processing.
LRESULT CALLBACK GenericWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Must come before the table lookup, because the callback for the class's first window is the
    // place to create the table.
    if (message == WM_CREATE) {
        RunClassInitOnce(window);
    }
    WindowHandlerTable* table = GetClassHandlerTable(window);
    void* data = table != nullptr && table->getData != nullptr ? table->getData(window) : nullptr;
    auto* header = static_cast<WindowDataHeader*>(data);
    const WORD flags = header != nullptr ? header->flags : 0;

    if (table == nullptr) {
        return DefaultProcessing(window, message, wParam, lParam, flags);
    }
    HandlerEvent event;
    InitWindowEventRecord(&event, table, data, window, message, wParam, lParam);

    // Handled ahead of the data test, since the data usually does not exist until the create
    // handler allocates it.
    if (message == WM_CREATE) {
        if (table->create == nullptr) {
            return DefaultProcessing(window, message, wParam, lParam, flags);
        }
        return table->create(window, &event);
    }
    // Covers messages that arrive before the data exists, such as WM_NCCREATE, and those that come
    // after it was freed.
    if (data == nullptr) {
        return DefaultProcessing(window, message, wParam, lParam, flags);
    }

    Outcome outcome{false, 0};
    switch (message) {
        case WM_ENDSESSION:
            // While the session goes on the window lives on: nothing to tear down.
            if (wParam == 0) {
                break;
            }
            [[fallthrough]];
        case WM_DESTROY: {
            if (table->destroy == nullptr) {
                break;
            }
            // The handler can still use the data, which is freed right after it. If WM_ENDSESSION
            // has done this already, GetWindowData finds nothing for a later WM_DESTROY, so with
            // the default getData slot the handler does not run twice.
            LRESULT r = table->destroy(window, &event);
            FreeWindowData(window);
            return r;
        }
        case WM_CLOSE:
        case WM_QUERYENDSESSION:
            // A 0 from the slot is consent: default processing then destroys the window for
            // WM_CLOSE and answers yes for WM_QUERYENDSESSION.
            if (table->close != nullptr && table->close(window, &event) != 0) {
                return 0;  // the close, or the end of the session, is refused
            }
            break;
        case WM_SETCURSOR:
            // wParam names the window under the pointer, which may be a child. Outside the client
            // area default processing keeps the sizing arrows.
            if (header->cursor != nullptr && reinterpret_cast<HWND>(wParam) == window &&
                LOWORD(lParam) == HTCLIENT) {
                SetCursor(header->cursor);
                return 1;
            }
            break;
        case WM_PAINT:
            outcome = DispatchPaint(window, &event, table);
            break;
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(window, &client);
            DrawingContext* ctx = CreateDrawingContext(window, reinterpret_cast<HDC>(wParam));
            // The handler gets the whole client area here, while WM_PAINT hands it just the part
            // to be repainted.
            event.paint.rect = &client;
            event.paint.context = ctx;
            outcome = Decide(table->eraseBackground, window, &event);
            FreeDrawingContext(ctx);
            break;
        }
        case WM_SIZE:
            // A minimised window has no client area to lay out, so the handler is not told.
            if (wParam != SIZE_MINIMIZED) {
                RECT client{};
                GetClientRect(window, &client);
                event.size.clientRect = &client;
                outcome = Decide(table->size, window, &event);
            }
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (FillScrollEvent(&event)) {
                outcome = Decide(message == WM_HSCROLL ? table->hScroll : table->vScroll, window, &event);
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
        case WM_RBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            outcome = DispatchButton(window, &event, table);
            break;
        case WM_MOUSEMOVE:
            outcome = DispatchMouseMove(window, &event, table);
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            // A virtual key code for WM_KEYDOWN and WM_KEYUP, a character code for WM_CHAR.
            event.key.key = static_cast<WORD>(wParam);
            event.key.repeat = LOWORD(lParam);
            outcome = Decide(message == WM_KEYDOWN ? table->keyDown
                             : message == WM_KEYUP ? table->keyUp
                                                   : table->character,
                             window, &event);
            break;
        case WM_COMMAND:
            event.command.id = LOWORD(wParam);
            // The state before the command; a handler that toggles the item sets the opposite.
            event.command.checked = MenuCheckState(window, LOWORD(wParam));
            outcome = Decide(table->command, window, &event);
            // The frame's own handler has first choice, then the common MDI commands. What both
            // leave reaches DefFrameProc, which passes it on to the active child.
            if (!outcome.handled && flags == WINDOW_DATA_MDI_FRAME) {
                LRESULT r = HandleMdiFrameCommand(window, &event);
                outcome = {r != 0, r};
            }
            break;
        case WM_SYSCOMMAND:
            event.command.id = static_cast<LONG>(wParam);
            event.command.checked = MenuCheckState(window, static_cast<UINT>(wParam));
            outcome = Decide(table->sysCommand, window, &event);
            break;
        case WM_MENUSELECT:
            event.menuSelect.menu = reinterpret_cast<HMENU>(lParam);
            event.menuSelect.item = LOWORD(wParam);
            event.menuSelect.flags = HIWORD(wParam);
            // The slot's result is ignored and default processing follows in any case.
            if (table->menuSelect != nullptr) {
                table->menuSelect(window, &event);
            }
            break;
        case WM_INITMENUPOPUP:
            if (table->initMenuPopup != nullptr) {
                // Here the slot's result is ignored too, but the message ends without default
                // processing.
                table->initMenuPopup(window, &event);
                return 0;
            }
            break;
        case WM_MDIACTIVATE:
            return ActivateMdiWindow(window, &event);
        default:
            // Receives every message not listed above, so a handler must return 0 for those it
            // does not know, or Windows' own handling is lost.
            outcome = Decide(table->other, window, &event);
            break;
    }
    if (outcome.handled) {
        return outcome.result;
    }
    return DefaultProcessing(window, message, wParam, lParam, flags);
}

// ---- window utilities ---------------------------------------------------------------------

int HasScrollBars(HWND window) {
    return (GetWindowLong(window, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) != 0 ? 1 : 0;
}

BOOL CenterWindow(HWND window) {
    // The whole screen serves when there is no parent or owner.
    RECT reference{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (HWND parent = GetParent(window)) {
        GetWindowRect(parent, &reference);
    }
    RECT own{};
    GetWindowRect(window, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    // A parent from 100 to 900 and a window 300 wide give 100 + (800 - 300) / 2 = 350.
    int x = reference.left + ((reference.right - reference.left) - width) / 2;
    int y = reference.top + ((reference.bottom - reference.top) - height) / 2;
    // A window wider than its parent can come out negative: 300 over a parent of 200 at 0 gives
    // -50, moved to 0 so that the title stays in reach.
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    return MoveWindow(window, x, y, width, height, TRUE);
}

// There is room for one command: a later call replaces the waiting one, while a null window or a 0
// id leaves it in place.
void ArmDeferredCommand(HWND window, UINT commandId) {
    if (window != nullptr && commandId != 0) {
        State().deferredWindow = window;
        State().deferredCommand = commandId;
    }
}

void PostDeferredCommand() {
    if (State().deferredWindow != nullptr && State().deferredCommand != 0) {
        // With the high word and lParam at 0 the command looks like a menu choice. It is posted,
        // so the caller finishes before it is handled.
        PostMessage(State().deferredWindow, WM_COMMAND, State().deferredCommand, 0);
    }
    // Cleared whether or not anything was posted, so one arming leads to one command at most.
    CancelDeferredCommand();
}

void CancelDeferredCommand() {
    State().deferredWindow = nullptr;
    State().deferredCommand = 0;
}
