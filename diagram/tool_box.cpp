/*
 * Runs a palette of bitmap buttons of which one tool is current, and tells an owner window about
 * each choice. Creation copies the caller's tools into the window data, makes one button per tool
 * and stores its handle in the copy. A press arrives as a command, is matched to its tool by that
 * handle, moves the checked state and then notifies the owner through its handler table. The
 * current and previous tools are kept as indices into the copy, so that a double click can report
 * a tool and then switch back.
 */
#include "diagram/tool_box.h"

#include <cstdio>
#include <cstring>

#include "foundation/application.h"
#include "foundation/bitmap_button.h"
#include "foundation/display_metrics.h"
#include "foundation/drawing_context.h"
#include "foundation/memory_block.h"
#include "foundation/window_framework.h"

namespace {

struct ToolBoxWindowData {
    WindowDataHeader header;  // header.owner, when set, names the owner; else the parent owns
    char caption[32];
    LONG x, y, toolCount, layout, rows, columns, margin, spacing, initialCommand, backgroundColour;
    LONG further;
    // An index into tools, as is previousTool, not a command id.
    LONG currentTool;
    LONG previousTool;
    ToolRecord* tools;  // owned copy; none when it could not be had
};

// Notification codes of the buttons, compared with the high word of wParam in OnToolBoxCommand.
constexpr int kPressed = BMPBTN_PRESSED;               // 513
constexpr int kDoubleClicked = BMPBTN_DOUBLE_CLICKED;  // 515
constexpr DWORD kToolButtonStyle = BMPBTN_TOOL | BMPBTN_BORDER;
constexpr DWORD kToolBoxStyle = WS_CHILD | WS_VISIBLE | WS_CAPTION;

// Both the button layout and the window size take the height from here, so they agree.
int ButtonHeight() {
    return ConvertXToYPixels(TOOL_BOX_BUTTON_WIDTH);
}

// The class name is checked before the cast, because window data of another class would have a
// different layout.
ToolBoxWindowData* DataOf(HWND window) {
    if (window == nullptr || !IsWindow(window))
        return nullptr;
    char name[32] = {};
    GetClassName(window, name, sizeof name);
    if (std::strcmp(name, TOOL_BOX_CLASS) != 0)
        return nullptr;
    return static_cast<ToolBoxWindowData*>(GetWindowData(window));
}

// A tool box that can act: window data and its tool copy.
ToolBoxWindowData* ToolsOf(HWND window) {
    ToolBoxWindowData* data = DataOf(window);
    return data != nullptr && data->tools != nullptr && data->toolCount > 0 ? data : nullptr;
}

// Also turns away the -1 that FindToolIndexByButton gives for an unknown button, so Press and
// Release then do nothing.
bool ValidIndex(const ToolBoxWindowData* data, LONG index) {
    return index >= 0 && index < data->toolCount;
}

void Press(ToolBoxWindowData* data, LONG index) {
    if (ValidIndex(data, index) && data->tools[index].button != nullptr)
        CheckBitmapButton(data->tools[index].button);
}

void Release(ToolBoxWindowData* data, LONG index) {
    if (ValidIndex(data, index) && data->tools[index].button != nullptr)
        UncheckBitmapButton(data->tools[index].button);
}

LONG FindToolIndexByButton(const ToolBoxWindowData* data, HWND button) {
    for (LONG i = 0; i < data->toolCount; ++i) {
        if (data->tools[i].button == button)
            return i;
    }
    return -1;
}

// The high bit of GetKeyState means that the key is down. Reduced to 0x8000 or 0, the same form as
// the command flag.
LONG KeyFlag(int key) {
    return (GetKeyState(key) & 0x8000) != 0 ? 0x8000 : 0;
}

// Tells the owner about the current tool through its slot 28 (chosen) or 29 (double-clicked).
void NotifyToolBoxOwner(HWND window, ToolBoxWindowData* data, LONG flag, bool doubleClicked) {
    if (!ValidIndex(data, data->currentTool))
        return;
    // An owner named in the header takes precedence over the parent window.
    HWND owner = data->header.owner != nullptr ? data->header.owner : GetParent(window);
    WindowHandlerTable* table = owner != nullptr ? GetClassHandlerTable(owner) : nullptr;
    if (table == nullptr)
        return;
    void* ownerData = table->getData != nullptr ? table->getData(owner) : nullptr;
    HandlerEvent event;
    InitWindowEventRecord(&event, table, ownerData, owner, 0, 0, 0);
    const ToolRecord& tool = data->tools[data->currentTool];
    event.tool.commandId = tool.commandId;
    // Bit 15 of the command id, passed on separately: 0x8005 gives 0x8000, and 0x0005 gives 0.
    event.tool.commandFlag = tool.commandId & 0x8000;
    event.tool.parameter = tool.parameter;
    event.tool.cursor = reinterpret_cast<HCURSOR>(tool.cursor);
    // 1 marks a choice made by SwapCurrentAndPreviousTool; the other callers pass 0.
    event.tool.flag = doubleClicked ? 0 : flag;
    event.tool.toolBox = window;
    event.tool.shiftDown = KeyFlag(VK_SHIFT);
    event.tool.ctrlDown = KeyFlag(VK_CONTROL);
    if (WindowHandler slot = doubleClicked ? table->toolDoubleClicked : table->toolSelected)
        slot(owner, &event);
    // Called after either kind of event, with the same record, so it sees whatever the first
    // handler changed in it.
    if (table->unused4 != nullptr)
        table->unused4(owner, &event);
}

// The old button is released before the new one is pressed: the other way round, pressing the
// current tool again would leave it unchecked. The owner is told last, when the indices are up to
// date.
void MakeCurrent(HWND window, ToolBoxWindowData* data, LONG index) {
    Release(data, data->currentTool);
    Press(data, index);
    data->previousTool = data->currentTool;
    if (ValidIndex(data, index))
        data->currentTool = index;
    NotifyToolBoxOwner(window, data, 0, false);
}

// ---- handlers ------------------------------------------------------------------------------

LRESULT OnToolBoxCreate(HWND window, HandlerEvent* event) {
    auto* create = event != nullptr ? reinterpret_cast<CREATESTRUCT*>(event->lParam) : nullptr;
    auto* record = create != nullptr ? static_cast<ToolBoxCreateRecord*>(create->lpCreateParams) : nullptr;
    auto* data = static_cast<ToolBoxWindowData*>(AllocWindowData(window, sizeof(ToolBoxWindowData)));
    if (data == nullptr || record == nullptr)
        return 0;
    // The terminator is forced because the record's caption may fill the whole array.
    std::memcpy(data->caption, record->caption, sizeof data->caption);
    data->caption[sizeof data->caption - 1] = '\0';
    data->x = record->x;
    data->y = record->y;
    data->toolCount = record->toolCount;
    data->layout = record->layout;
    data->rows = record->rows;
    data->columns = record->columns;
    data->margin = record->margin;
    data->spacing = record->spacing;
    data->initialCommand = record->initialCommand;
    data->backgroundColour = record->backgroundColour;
    data->further = record->further[0];
    data->currentTool = data->previousTool = 0;
    if (record->toolCount <= 0 || record->tools == nullptr)
        return 0;
    data->tools =
        static_cast<ToolRecord*>(AllocBlock(sizeof(ToolRecord) * static_cast<SIZE_T>(record->toolCount)));
    // The count is cleared with the missing copy, so no index is valid.
    if (data->tools == nullptr) {
        data->toolCount = 0;
        return 0;
    }
    const int h = ButtonHeight();
    // One less than the spacing, as in GetToolBoxWindowSize: a spacing of 0 makes neighbouring
    // buttons overlap by one pixel.
    const int step = data->spacing - 1;
    int x = data->margin, y = data->margin, counter = 0;
    const BitmapButtonCreateRecord colours{0xFFFFFF, 0xFFFFFF, 0, 1, 1};
    for (LONG i = 0; i < data->toolCount; ++i) {
        // A reference, so the button and cursor handles are written into the caller's record as
        // well as into the copy made at the end of the loop.
        ToolRecord& tool = record->tools[i];
        DWORD style = kToolButtonStyle;
        // The tool with the initial command starts checked and as both current and previous. If
        // none matches, both indices stay 0.
        if (tool.commandId == data->initialCommand) {
            style |= BMPBTN_CHECKED;
            data->currentTool = data->previousTool = i;
        }
        char text[16];
        // The button is given its bitmap id as decimal text, such as "120" for 120.
        std::snprintf(text, sizeof text, "%d", static_cast<int>(tool.bitmapId));
        HWND button = CreateBitmapButton(text, 0, &colours, style, x, y, TOOL_BOX_BUTTON_WIDTH, h, window);
        if (button != nullptr) {
            ShowWindow(button, SW_SHOW);
            tool.button = button;
            // The cursor field first says where to load from and then receives the handle, so it
            // must be read before the next line overwrites it. LoadCursor takes system cursors
            // with a null instance.
            HINSTANCE from = tool.cursor == TOOL_CURSOR_SYSTEM ? nullptr : GetAppInstance();
            tool.cursor = reinterpret_cast<ULONG_PTR>(LoadCursor(from, MAKEINTRESOURCE(tool.cursorId)));
        }
        // Fills downwards and starts a new column after the given number of rows: with 3 rows,
        // tools 0 to 2 form the first column and tool 3 heads the second. The other layout does
        // the same across, by columns.
        if (data->layout == TOOL_BOX_FILL_COLUMNS) {
            if (counter == data->rows - 1) {
                counter = 0;
                y = data->margin;
                x += step + TOOL_BOX_BUTTON_WIDTH;
            } else {
                ++counter;
                y += step + h;
            }
        } else if (counter == data->columns - 1) {
            counter = 0;
            x = data->margin;
            y += step + h;
        } else {
            ++counter;
            x += step + TOOL_BOX_BUTTON_WIDTH;
        }
        // Copied last so that the copy holds the new button handle, by which presses are matched.
        data->tools[i] = tool;
    }
    return 1;
}

LRESULT OnToolBoxDestroy(HWND, HandlerEvent* event) {
    auto* data = event != nullptr ? static_cast<ToolBoxWindowData*>(event->data) : nullptr;
    // With the pointer and count cleared, ToolsOf returns null and later calls on the window do
    // nothing.
    if (data != nullptr && data->tools != nullptr) {
        FreeBlock(data->tools);
        data->tools = nullptr;
        data->toolCount = 0;
    }
    return 1;
}

// The close box only hides the palette: the editor shows it again.
LRESULT OnToolBoxClose(HWND window, HandlerEvent*) {
    ShowWindow(window, SW_HIDE);
    return 1;
}

LRESULT OnToolBoxEraseBackground(HWND, HandlerEvent* event) {
    auto* data = event != nullptr ? static_cast<ToolBoxWindowData*>(event->data) : nullptr;
    if (data == nullptr || event->paint.context == nullptr)
        return 0;
    SetContextBackColor(event->paint.context, static_cast<DWORD>(data->backgroundColour));
    FillContextBackground(event->paint.context, event->paint.rect);
    return 1;
}

LRESULT OnToolBoxCommand(HWND window, HandlerEvent* event) {
    ToolBoxWindowData* data = ToolsOf(window);
    if (data == nullptr || event == nullptr)
        return 0;
    const int code = HIWORD(event->wParam);
    auto* button = reinterpret_cast<HWND>(event->lParam);
    if (code == kPressed) {
        if (button != nullptr)
            MakeCurrent(window, data, FindToolIndexByButton(data, button));
        return 1;
    }
    // The double click is reported for the current tool before the swap, which then sends its own
    // notification. With tool 3 current and 0 previous, the owner hears of 3 as double-clicked,
    // then of 0 as selected with flag 1.
    if (code == kDoubleClicked) {
        NotifyToolBoxOwner(window, data, 0, true);
        SwapCurrentAndPreviousTool(window);
        return 1;
    }
    return 0;
}

}  // namespace

int RegisterToolBoxClass(HINSTANCE instance) {
    // The buttons' class comes first, since creating a tool box creates its buttons at once.
    if (!RegisterBitmapButtonClass(instance))
        return 0;
    return RegisterWindowClass(TOOL_BOX_CLASS, nullptr, 0, InitToolBoxHandlers);
}

void InitToolBoxHandlers(HWND window) {
    WindowHandlerTable* table = CreateClassHandlerTable(window);
    if (table == nullptr)
        return;
    table->create = OnToolBoxCreate;
    table->destroy = OnToolBoxDestroy;
    table->close = OnToolBoxClose;
    table->eraseBackground = OnToolBoxEraseBackground;
    table->command = OnToolBoxCommand;
}

// Computes the outer size from the record alone, so it can be called before the window exists. It
// must follow the same layout rules as OnToolBoxCreate.
SIZE GetToolBoxWindowSize(const ToolBoxCreateRecord* record) {
    if (record == nullptr)
        return SIZE{0, 0};
    const LONG n = record->toolCount;
    LONG rowCount = 0, columnCount = 0;
    if (record->layout == TOOL_BOX_FILL_COLUMNS) {
        rowCount = record->rows;
        // Division rounded up: 10 tools in 3 rows need (10 + 2) / 3 = 4 columns. The test avoids
        // dividing by zero.
        columnCount = rowCount > 0 ? (n + rowCount - 1) / rowCount : 0;
    } else {
        columnCount = record->columns;
        rowCount = columnCount > 0 ? (n + columnCount - 1) / columnCount : 0;
    }
    const LONG s = record->spacing, m = record->margin;
    const LONG width = (s - 1) * (columnCount - 1) + 2 * m + TOOL_BOX_BUTTON_WIDTH * columnCount + 2;
    // The caption bar lies inside the window's height but above the buttons, hence its metric is
    // added.
    const LONG height =
        (s - 1) * (rowCount - 1) + GetSystemMetrics(SM_CYCAPTION) + 2 * m + ButtonHeight() * rowCount + 1;
    return SIZE{width, height};
}

HWND CreateToolBox(HWND parent, ToolBoxCreateRecord* record) {
    if (record == nullptr)
        return nullptr;
    const SIZE size = GetToolBoxWindowSize(record);
    // One byte longer than the record's caption and zeroed, so the text ends even when the caption
    // fills its array.
    char caption[sizeof record->caption + 1] = {};
    std::memcpy(caption, record->caption, sizeof record->caption);
    // The record travels as the creation parameter and is read by OnToolBoxCreate before
    // CreateWindow returns.
    HWND window = CreateWindow(TOOL_BOX_CLASS, caption, kToolBoxStyle, record->x, record->y, size.cx, size.cy,
                               parent, nullptr, GetAppInstance(), record);
    if (window != nullptr)
        ShowWindow(window, SW_SHOW);
    return window;
}

int ShowToolBox(HWND window, int show) {
    if (window == nullptr)
        return 0;
    ShowWindow(window, show ? SW_SHOWNORMAL : SW_HIDE);
    UpdateWindow(window);
    return 1;
}

// Picks the first tool with the command, as a press on its button would. Returns 0 and leaves the
// selection alone when there is none.
int SelectToolByCommand(HWND window, LONG commandId) {
    ToolBoxWindowData* data = ToolsOf(window);
    if (data == nullptr)
        return 0;
    LONG found = -1;
    for (LONG i = 0; i < data->toolCount && found < 0; ++i) {
        if (data->tools[i].commandId == commandId)
            found = i;
    }
    if (found < 0)
        return 0;
    // Choosing the current tool again keeps the previous one, but the owner is still notified.
    if (found != data->currentTool) {
        Release(data, data->currentTool);
        Press(data, found);
        data->previousTool = data->currentTool;
        data->currentTool = found;
    }
    NotifyToolBoxOwner(window, data, 0, false);
    return 1;
}

// Goes by initialCommand, not by currentTool: the tool box returns to the tool it was created
// with, if one has that command.
void ReselectCurrentTool(HWND window) {
    if (ToolBoxWindowData* data = ToolsOf(window))
        SelectToolByCommand(window, data->initialCommand);
}

int SwapCurrentAndPreviousTool(HWND window) {
    ToolBoxWindowData* data = ToolsOf(window);
    if (data == nullptr)
        return 0;
    // Released first, so that when both indices are equal the button ends up checked. A second
    // call undoes the first.
    Release(data, data->currentTool);
    Press(data, data->previousTool);
    std::swap(data->currentTool, data->previousTool);
    NotifyToolBoxOwner(window, data, 1, false);
    return 1;
}

LONG GetCurrentToolCommand(HWND window) {
    ToolBoxWindowData* data = ToolsOf(window);
    return data != nullptr && ValidIndex(data, data->currentTool) ? data->tools[data->currentTool].commandId
                                                                  : -1;
}

LONG GetCurrentToolFlag(HWND window) {
    const LONG command = GetCurrentToolCommand(window);
    // -1 is tested before masking, because -1 & 0x8000 is 0x8000 and would look like a set flag.
    return command == -1 ? -1 : (command & 0x8000);
}
