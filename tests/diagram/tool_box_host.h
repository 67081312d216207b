// The test host's tool set: five tools with the host's 16-colour bitmaps, for a tool box
// made the way a program embedding the graph editor makes it.
#pragma once

#include <cstring>

#include "diagram/graph_editor/graph_editor_tools.h"
#include "diagram/tool_box.h"
#include "platform/windows.h"
#include "tests/diagram/tool_box_host_ids.h"

namespace tq::test {

struct HostToolSet {
    ToolRecord tools[5] = {
        {IDB_HOST_TOOL_SELECT, TOOL_SELECT, 0, 32512, TOOL_CURSOR_SYSTEM, nullptr},
        {IDB_HOST_TOOL_RECT, TOOL_RECTANGLE, 0, 32515, TOOL_CURSOR_SYSTEM, nullptr},
        {IDB_HOST_TOOL_ELLIPSE, TOOL_ELLIPSE, 0, 32515, TOOL_CURSOR_SYSTEM, nullptr},
        {IDB_HOST_TOOL_TEXT, TOOL_TEXT, 0, 32513, TOOL_CURSOR_SYSTEM, nullptr},
        {IDB_HOST_TOOL_LINK, TOOL_LINK, 0, 32515, TOOL_CURSOR_SYSTEM, nullptr},
    };
    ToolBoxCreateRecord record{};

    // Fill rows of `columns` (or, with fillColumns, columns of `rows`) buttons.
    explicit HostToolSet(LONG layout = 1, LONG columns = 2, LONG rows = 2,
                         LONG initialCommand = TOOL_SELECT) {
        std::strcpy(record.caption, "Tools");
        record.x = 10;
        record.y = 10;
        record.toolCount = 5;
        record.layout = layout;
        record.rows = rows;
        record.columns = columns;
        record.margin = 2;
        record.spacing = 0;
        record.initialCommand = initialCommand;
        record.backgroundColour = 0xC0C0C0;
        record.tools = tools;
    }
};

}  // namespace tq::test
