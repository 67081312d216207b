// The message-template variables that name a class and its objects: "@CLSSNAME", the
// article words ("@ONE", "@CONE", "@THE", "@CTHE", "@OFTHE", "@NEW", "@THIS", "@CTHIS",
// "@CURR") chosen by the class's gender and vowel flags, "@OBJTNAME" and "@OBJTCODE".
// They are global: set them just before the text that uses them.
#pragma once

#include <cstdint>

#include "foundation/object_header.h"

void SetObjectClassVariables(std::uint32_t classId);
// Nothing for an unregistered class; an article string that cannot be loaded leaves its
// variables as they were.
void SetClassArticleVariables(std::uint32_t classId);
// The class's display name into buffer (size bytes); empty and 0 for an unregistered class.
int LoadClassDisplayName(std::uint32_t classId, char* buffer, int size);
// Class variables of the object's class, then "@OBJTNAME" (or "@OBJTCODE") = the given
// text, or the object's own name (code) when none is given.
void SetObjectNameVariable(const ObjectHeader* object, const char* name);
void SetObjectCodeVariable(const ObjectHeader* object, const char* code);
// Class variables and the given text; nothing at all for a null text.
void SetClassObjectNameVariable(std::uint32_t classId, const char* name);
void SetClassObjectCodeVariable(std::uint32_t classId, const char* code);
