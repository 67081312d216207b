// The part that the consolidation and comparison dialogs share: the model file's header
// shown (type and its bitmap, file, project and model, author, version and dates), the
// "=", "?" and "R" buttons beside the project and model fields, and the reading of the
// fields back into the header on OK.
#pragma once

#include <string>

#include "platform/win_types.h"
#include "repository/run_context.h"

namespace tq {

// A project or model as last chosen: the file's, or one the picker gave.
struct ChosenObject {
    std::string name;
    std::string code;
    LONG id = 0;
};

struct RunHeaderFields {
    ModelFileHeader header{};  // the caller's header, copied whole; written back on OK
    std::string type;
    std::string filePath;
    ChosenObject project;
    ChosenObject model;
};

// Limits the four name and code fields, sets the built-in name and code rules and shows
// the header; the last chosen project and model become the header's.
void ShowRunHeader(HWND dialog, RunHeaderFields& fields);

enum class HeaderButton { NotMine, Done, PickerShown };
// The buttons 105 to 116; PickerShown after a picker, which may have opened the connection.
HeaderButton HandleRunHeaderButton(HWND dialog, int id, RunHeaderFields& fields);

// OK's first steps: empty names and codes derived from their partners, then the project
// name and code and the model name and code checked in that order. False keeps the dialog.
bool CheckRunHeaderFields(HWND dialog);

// The fields into the header copy. A project keeps its id only when its name and code are
// exactly the last chosen ones; a model only when it is, and the project kept its id.
void TakeRunHeaderFields(HWND dialog, RunHeaderFields& fields);

}  // namespace tq
