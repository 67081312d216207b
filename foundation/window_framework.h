// The window-class framework: one window procedure for every class registered here, which
// decodes each message into a HandlerEvent and calls the class's handler slot for it; the
// per-window data block and a few window utilities. The MDI frame is in mdi_frame.h, the
// keyboard and mouse queries in input_queries.h.
#pragma once

#include "platform/windows.h"

struct DrawingContext;
struct HandlerEvent;

// A handler slot: nonzero = handled, and the value is the message's result.
using WindowHandler = LRESULT (*)(HWND window, HandlerEvent* event);
using WindowDataGetter = void* (*)(HWND window);
using ClassInitCallback = void (*)(HWND window);

#define WINDOW_HANDLER_SLOTS 31
#define WINDOW_CLASS_STATE_WORDS 11
#define HANDLER_TABLE_MAGIC 32123

// Class long offsets and the window long of the data block.
#define CLASS_LONG_MAGIC 0
#define CLASS_LONG_TABLE 4
#define WINDOW_LONG_DATA 0

// The slots in their fixed order; a class overrides the ones it needs.
struct WindowHandlerTable {
    WindowHandler create;                           // 0  WM_CREATE
    WindowHandler destroy;                          // 1  WM_DESTROY, WM_ENDSESSION
    WindowHandler close;                            // 2  WM_CLOSE, WM_QUERYENDSESSION
    WindowDataGetter getData;                       // 3
    WindowHandler unused4;                          // 4
    WindowHandler eraseBackground;                  // 5  WM_ERASEBKGND, WM_PAINT asking for erasing
    WindowHandler paint;                            // 6  WM_PAINT
    WindowHandler size;                             // 7  WM_SIZE, not when minimised
    WindowHandler hScroll;                          // 8
    WindowHandler vScroll;                          // 9
    WindowHandler lButtonDown;                      // 10
    WindowHandler mButtonDown;                      // 11
    WindowHandler rButtonDown;                      // 12
    WindowHandler lButtonUp;                        // 13
    WindowHandler mButtonUp;                        // 14
    WindowHandler rButtonUp;                        // 15
    WindowHandler lButtonDblClk;                    // 16
    WindowHandler mButtonDblClk;                    // 17
    WindowHandler rButtonDblClk;                    // 18
    WindowHandler mouseMove;                        // 19 left button up
    WindowHandler mouseDrag;                        // 20 left button down
    WindowHandler initMenuPopup;                    // 21
    WindowHandler menuSelect;                       // 22
    WindowHandler command;                          // 23
    WindowHandler sysCommand;                       // 24
    WindowHandler keyDown;                          // 25
    WindowHandler keyUp;                            // 26
    WindowHandler character;                        // 27
    WindowHandler toolSelected;                     // 28 a tool box reports the tool chosen
    WindowHandler toolDoubleClicked;                // 29
    WindowHandler other;                            // 30 every other message
    LONG_PTR classState[WINDOW_CLASS_STATE_WORDS];  // the class's own words (pointer-sized); cleared with the
                                                    // table
};

// Values of WindowDataHeader::flags.
#define WINDOW_DATA_INITIALISED 1
#define WINDOW_DATA_MDI_FRAME 2
#define WINDOW_DATA_MDI_CHILD 4

struct WindowDataHeader {
    HWND owner;      // a child control's owner, which it notifies through the owner's handler slots
    HCURSOR cursor;  // shown on WM_SETCURSOR in the client area
    HMENU menu;
    HMENU windowMenu;  // the submenu listing MDI children
    HACCEL accelerators;
    HWND toolBar;
    HWND statusBar;
    WORD flags;
};

struct ButtonEventTail {
    LONG button;  // 1 left, 2 middle, 3 right
    LONG left, middle, right;
    LONG leftDown, middleDown, rightDown, shiftDown, controlDown, escapeDown;
    LONG x, y;
    LONG logicalX, logicalY;  // filled by a view that hands the event on
};

struct MouseMoveEventTail {
    LONG leftDown, middleDown, rightDown, shiftDown, controlDown, escapeDown;
    LONG x, y;
    LONG logicalX, logicalY;  // filled by a view that hands the event on
    LONG previousX, previousY;
    LONG moveCount;
    LONG reserved;
};

struct ScrollEventTail {
    LONG code;
    LONG bar;  // 0 horizontal, 1 vertical
    LONG position;
    LONG final;
};

struct PaintEventTail {
    RECT* rect;
    DrawingContext* context;
};

struct SizeEventTail {
    RECT* clientRect;
};

struct CommandEventTail {
    LONG id;  // the command id, or the whole wParam of WM_SYSCOMMAND
    LONG checked;
};

struct MenuSelectEventTail {
    HMENU menu;
    LONG item;
    LONG flags;
};

struct KeyEventTail {
    WORD key;
    WORD repeat;
};

// What a tool box tells its owner about the tool chosen or double-clicked.
struct ToolEventTail {
    LONG commandId;
    LONG commandFlag;  // commandId & 0x8000: a tool that makes symbols
    LONG parameter;
    HCURSOR cursor;
    LONG flag;  // 0 chosen by a click, 1 a swap back to the previous tool
    HWND toolBox;
    LONG shiftDown;  // 0x8000 when down
    LONG ctrlDown;   // 0x8000 when down
};

struct HandlerEvent {
    WindowHandlerTable* table;
    void* data;
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Set on the copy a view hands to its owner: the owner's own event, and the view's.
    LONG_PTR forwarded;
    HandlerEvent* sourceEvent;
    union {
        ButtonEventTail button;
        MouseMoveEventTail move;
        ScrollEventTail scroll;
        PaintEventTail paint;
        SizeEventTail size;
        CommandEventTail command;
        MenuSelectEventTail menuSelect;
        LONG initMenuPopup[2];
        KeyEventTail key;
        ToolEventTail tool;
    };
};

struct WindowClassRecord {
    char className[32];
    ClassInitCallback callback;
    DWORD initialised;
};

LRESULT CALLBACK GenericWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

int RegisterWindowClass(LPCSTR className, LPCSTR menuName, UINT iconId, ClassInitCallback callback);
WindowHandlerTable* CreateClassHandlerTable(HWND window);
void FillDefaultHandlerTable(WindowHandlerTable* table);
WindowHandlerTable* GetClassHandlerTable(HWND window);
int FreeClassHandlerTable(HWND window);

void* AllocWindowData(HWND window, SIZE_T size);
int InitWindowDataHeader(HWND window, void* data);
void* GetWindowData(HWND window);
int FreeWindowData(HWND window);

int CreateWindowClassRegistry();
int FreeWindowClassRegistry();
WindowClassRecord* FindWindowClassRecord(LPCSTR className);
WindowClassRecord* FindWindowClassRecordOfWindow(HWND window);
int AddWindowClassRecord(LPCSTR className, ClassInitCallback callback);
int RunClassInitOnce(HWND window);

void InitWindowEventRecord(HandlerEvent* event, WindowHandlerTable* table, void* data, HWND window,
                           UINT message, WPARAM wParam, LPARAM lParam);
void FillButtonEvent(HandlerEvent* event);
void FillMouseMoveEvent(HandlerEvent* event);
int FillScrollEvent(HandlerEvent* event);

int HasScrollBars(HWND window);
BOOL CenterWindow(HWND window);
void ArmDeferredCommand(HWND window, UINT commandId);
void PostDeferredCommand();
void CancelDeferredCommand();

namespace tq {

// Where the framework reaches the tool bar, the recent-file lists and the system-menu
// accessories: each is set by the part that owns them; unset, the framework leaves that
// thing alone.
struct WindowFrameworkHooks {
    void (*setCurrentToolBar)(HWND toolBar) = nullptr;
    void (*enableDocumentButtons)(int enable) = nullptr;
    void (*refreshRecentFileMenu)(HWND window, HMENU menu) = nullptr;
    // The system-menu accessory commands; nonzero when the command was taken.
    LRESULT (*systemMenuCommand)(HWND window, WPARAM command) = nullptr;
};

WindowFrameworkHooks& FrameworkHooks();

// Forgets the mouse tracking point, the deferred command and the "UseEsc" setting read.
void ResetWindowFrameworkState();

}  // namespace tq
