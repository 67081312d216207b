#include "repository/class_variables.h"

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "foundation/template_variables.h"
#include "platform/kernel/resources.h"
#include "repository/class_registry.h"
#include "resources/repository_ids.h"

namespace {

// An article's capital twin: its first letter upper-cased.
void Capitalize(char* text) {
    if (text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
}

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
        Capitalize(text);
        SetVariable(capitalName, VAR_TEXT, text);
    }
}

// The article words of a class: for each kind, four strings in the order masculine and vowel,
// masculine, vowel, neither; or two, masculine and not.
struct ArticleKind {
    const char* name;
    const char* capitalName;
    UINT firstId;
    bool byVowel;
};
constexpr ArticleKind kArticles[] = {
    {"@ONE", "@CONE", IDS_ARTICLE_ONE, true},      {"@THE", "@CTHE", IDS_ARTICLE_THE, true},
    {"@OFTHE", nullptr, IDS_ARTICLE_OF_THE, true}, {"@NEW", nullptr, IDS_ARTICLE_NEW, true},
    {"@THIS", "@CTHIS", IDS_ARTICLE_THIS, false},  {"@CURR", nullptr, IDS_ARTICLE_CURRENT, false},
};

UINT ArticleId(const ClassRecord& record, const ArticleKind& kind) {
    const UINT masculine = record.masculine ? 0 : 1;
    return kind.firstId + (kind.byVowel ? masculine * 2 + (record.vowelInitial ? 0 : 1) : masculine);
}

// The texts a class's variables take, each with its variable, in the order they are set.
using ClassTexts = std::vector<std::pair<const char*, std::string>>;

// Those of the class, loaded once for each name and kind of article; null for an unregistered
// class, or where an article cannot be loaded (it is reported each time it is asked for).
const ClassTexts* TextsOfClass(std::uint32_t classId) {
    const ClassRecord* record = FindClassRecord(classId);
    if (record == nullptr) {
        return nullptr;
    }
    static std::map<std::tuple<std::uint16_t, bool, bool>, ClassTexts> loaded;
    const auto key = std::make_tuple(record->nameStringId, record->masculine != 0, record->vowelInitial != 0);
    if (const auto it = loaded.find(key); it != loaded.end()) {
        return &it->second;
    }
    ClassTexts texts;
    char text[TEMPLATE_TEXT_MAX + 1];
    LoadClassDisplayName(classId, text, sizeof text);
    texts.emplace_back("@CLSSNAME", text);
    for (const ArticleKind& kind : kArticles) {
        if (LoadString(nullptr, ArticleId(*record, kind), text, sizeof text) <= 0) {
            return nullptr;
        }
        texts.emplace_back(kind.name, text);
        if (kind.capitalName != nullptr) {
            Capitalize(text);
            texts.emplace_back(kind.capitalName, text);
        }
    }
    return &loaded.emplace(key, std::move(texts)).first->second;
}

// A text variable set, unless it holds the text already: a run names each object it changes,
// and the words of its class mostly hold what they are set to.
void SetTextVariableOnce(const char* name, const char* text) {
    const TemplateVariable* v = FindVariable(name);
    if (v != nullptr && v->type == VAR_TEXT && std::strncmp(v->value.text, text, TEMPLATE_TEXT_MAX) == 0) {
        return;
    }
    SetVariable(name, VAR_TEXT, text);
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
    for (const ArticleKind& kind : kArticles) {
        SetArticle(kind.name, kind.capitalName, ArticleId(*record, kind));
    }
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
    if (const ClassTexts* texts = TextsOfClass(classId)) {
        for (const auto& [variable, text] : *texts) {
            SetTextVariableOnce(variable, text.c_str());
        }
        return;
    }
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
