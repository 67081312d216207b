#include "repository/class_variables.h"

#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "foundation/template_variables.h"
#include "platform/kernel/resources.h"
#include "repository/class_registry.h"
#include "resources/repository_ids.h"

namespace {

// Sets a variable from a string resource, and its twin with the first letter upper-cased.
// Every object named in a run's lines sets them, so the text is loaded into the stack.
void SetArticle(const char* name, const char* capitalName, UINT stringId) {
    char text[TEMPLATE_TEXT_MAX + 1];
    if (LoadString(nullptr, stringId, text, sizeof text) <= 0) {
        // Reports the missing string, as every text loaded does.
        FreeBlock(LoadStringCopy(stringId));
        return;
    }
    SetVariable(name, VAR_TEXT, text);
    if (capitalName != nullptr) {
        if (text[0] >= 'a' && text[0] <= 'z') {
            text[0] = static_cast<char>(text[0] - 'a' + 'A');
        }
        SetVariable(capitalName, VAR_TEXT, text);
    }
}

void SetObjectVariable(const ObjectHeader* object, const char* variable, const char* given, const char* own) {
    if (object == nullptr) {
        return;
    }
    SetObjectClassVariables(static_cast<std::uint32_t>(object->classId));
    SetVariable(variable, VAR_TEXT, given ? given : own);
}

}  // namespace

void SetClassArticleVariables(std::uint32_t classId) {
    const ClassRecord* record = FindClassRecord(classId);
    if (record == nullptr) {
        return;
    }
    // Four strings per kind, in the order: masculine and vowel, masculine, vowel, neither.
    UINT four = (record->masculine ? 0 : 2) + (record->vowelInitial ? 0 : 1);
    UINT two = record->masculine ? 0 : 1;
    SetArticle("@ONE", "@CONE", IDS_ARTICLE_ONE + four);
    SetArticle("@THE", "@CTHE", IDS_ARTICLE_THE + four);
    SetArticle("@OFTHE", nullptr, IDS_ARTICLE_OF_THE + four);
    SetArticle("@NEW", nullptr, IDS_ARTICLE_NEW + four);
    SetArticle("@THIS", "@CTHIS", IDS_ARTICLE_THIS + two);
    SetArticle("@CURR", nullptr, IDS_ARTICLE_CURRENT + two);
}

int LoadClassDisplayName(std::uint32_t classId, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    buffer[0] = '\0';
    const ClassRecord* record = FindClassRecord(classId);
    if (record == nullptr) {
        return 0;
    }
    return LoadString(nullptr, record->nameStringId, buffer, size) > 0 ? 1 : 0;
}

void SetObjectClassVariables(std::uint32_t classId) {
    char name[TEMPLATE_TEXT_MAX + 1];
    LoadClassDisplayName(classId, name, sizeof name);
    SetVariable("@CLSSNAME", VAR_TEXT, name);
    SetClassArticleVariables(classId);
}

void SetObjectNameVariable(const ObjectHeader* object, const char* name) {
    SetObjectVariable(object, "@OBJTNAME", name, object ? object->name : nullptr);
}

void SetObjectCodeVariable(const ObjectHeader* object, const char* code) {
    SetObjectVariable(object, "@OBJTCODE", code, object ? object->code : nullptr);
}

void SetClassObjectNameVariable(std::uint32_t classId, const char* name) {
    if (name == nullptr) {
        return;
    }
    SetObjectClassVariables(classId);
    SetVariable("@OBJTNAME", VAR_TEXT, name);
}

void SetClassObjectCodeVariable(std::uint32_t classId, const char* code) {
    if (code == nullptr) {
        return;
    }
    SetObjectClassVariables(classId);
    SetVariable("@OBJTCODE", VAR_TEXT, code);
}
