// The one process-wide table of named, typed template variables ("@PROG", "@FILENAME", ...)
// that fill the %NAME% placeholders of every text. Names are compared on their first 20
// characters without regard to case; a variable keeps its value until overwritten.
#pragma once

#include <string>

#include "platform/win_types.h"

#define VAR_SHORT 1     // signed 16-bit
#define VAR_INT 2       // 32-bit
#define VAR_LONG 3      // 32-bit
#define VAR_FLOAT 4     // 32-bit
#define VAR_DOUBLE 5    // 64-bit
#define VAR_UNSIGNED 6  // 32-bit
#define VAR_CHAR 7
#define VAR_TEXT 8  // at most 160 characters

#define TEMPLATE_NAME_MAX 20
#define TEMPLATE_TEXT_MAX 160

struct TemplateVariable {
    char name[TEMPLATE_NAME_MAX + 1];
    SHORT type;
    union {
        SHORT s;
        LONG i;  // int and long
        float f;
        double d;
        DWORD u;
        char c;
        char text[TEMPLATE_TEXT_MAX + 1];
    } value;
};

int SetVariable(LPCSTR name, int type, const void* value);
TemplateVariable* FindVariable(LPCSTR name);
const void* GetVariableValue(LPCSTR name, int* type);
LPSTR GetVariableText(LPCSTR name);  // a new block with the value's text, 0 when undefined
int FreeVariables();

namespace tq {

// GetVariableText's text appended to out, without a block; false (out unchanged) when undefined.
bool AppendVariableText(LPCSTR name, std::string& out);

}  // namespace tq
