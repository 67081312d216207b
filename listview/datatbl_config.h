// Column configurations of the grid, read from the program's DATATBLCFG resources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tq::datatbl {

enum class ColumnKind { Text, Number, Float, Check, Choice, Character };

struct Column {
    std::string title;
    std::string key;
    ColumnKind kind = ColumnKind::Text;
    int length = 0;  // bytes in the row buffer
    int width = 0;   // pixels
    int code = 0;    // answered to DTM_GETCOLUMNCODE
    int offset = 0;  // of the column's bytes in the row buffer
    bool readOnly = false;
    bool isName = false;
    bool isCode = false;
    bool upper = false;
    std::vector<std::string> choices;
};

struct Config {
    int rowHeight = 18;
    int headerHeight = 20;
    int rowBytes = 0;
    std::vector<Column> columns;
};

// False with a message naming the line for text that is not a configuration; the columns'
// offsets and the row size are filled in.
bool ParseConfig(std::string_view text, Config& config, std::string& error);

}  // namespace tq::datatbl
