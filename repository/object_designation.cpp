#include "repository/object_designation.h"

#include <map>
#include <string>
#include <utility>

#include "dictionary_db/cursor.h"
#include "foundation/build_switches.h"
#include "foundation/memory_block.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "foundation/template_expansion.h"
#include "foundation/template_variables.h"
#include "platform/kernel/resources.h"
#include "repository/class_registry.h"
#include "repository/class_variables.h"
#include "repository/generic_objects.h"
#include "repository/id_maps.h"
#include "repository/run_context.h"
#include "resources/repository_ids.h"

namespace {

std::string Expand(const char* text) {
    std::string result;
    tq::ExpandTemplateText(text, result);
    return result;
}

// A short string resource in the caller's buffer; empty when missing.
template <std::size_t N>
const char* LoadWords(UINT id, char (&buffer)[N]) {
    if (LoadString(nullptr, id, buffer, static_cast<int>(N)) <= 0) {
        buffer[0] = '\0';
    }
    return buffer;
}

// The article and the class name, for the class whose variables are set.
std::string ArticleAndClass(const char* articleTemplate) {
    std::string text;
    if (articleTemplate != nullptr && articleTemplate[0] != '\0') {
        text = Expand(articleTemplate);
        // An elided article ("l'") joins the class name directly.
        if (!text.empty() && text.back() != '\'') {
            text += ' ';
        }
    }
    return text + Expand("%@CLSSNAME%");
}

// The words of each class and article while a scope lives: they come from the class's
// resources alone, and a comparison names tens of thousands of objects of a few classes.
struct ClassWordsCache {
    int scopes = 0;
    std::map<std::pair<std::uint32_t, std::string>, std::string> words;
};

ClassWordsCache& Cache() {
    static ClassWordsCache cache;
    return cache;
}

// The article and the class name of the class. Without a scope, or the first time within
// one, the class's variables are set to expand them; a cached answer leaves them as they
// were, so the caller sets them when it needs them.
std::string ClassWords(std::uint32_t classId, const char* articleTemplate) {
    if (Cache().scopes == 0) {
        SetObjectClassVariables(classId);
        return ArticleAndClass(articleTemplate);
    }
    auto key = std::make_pair(classId, std::string(articleTemplate != nullptr ? articleTemplate : ""));
    if (const auto it = Cache().words.find(key); it != Cache().words.end()) {
        return it->second;
    }
    SetObjectClassVariables(classId);
    std::string text = ArticleAndClass(articleTemplate);
    Cache().words.emplace(std::move(key), text);
    return text;
}

// The object's code, else its name, quoted after its class's words; false when it has neither.
bool AppendCodeOrName(std::string& text, const char* code, const char* name) {
    const char* shown = code[0] != '\0' ? code : name;
    if (shown[0] == '\0') {
        return false;
    }
    text.append(" \"").append(shown).append("\"");
    return true;
}

int CopyOut(const std::string& text, char* out, int size) {
    CopyStringN(out, text.c_str(), size - 1);
    return 1;
}

// A parent's class, name and code, from the dictionary or from the run's id map.
bool FindParent(LONG objectId, int fromDictionary, std::int16_t* classId, char (&name)[81],
                char (&code)[31]) {
    if (!fromDictionary) {
        const IdMapEntry* entry = FindIdMappingByDictId(objectId, 0);
        if (entry == nullptr) {
            return false;
        }
        *classId = static_cast<std::int16_t>(entry->classId);
        CopyStringN(name, entry->name, 80);
        CopyStringN(code, entry->code, 30);
        return true;
    }
    DbCursor c = OpenStatementCursor(nullptr, IDS_SQL_OBJT_READ_DESIGNATION);
    if (c == 0) {
        return false;
    }
    std::int32_t id = objectId;
    char rowName[31] = {};
    bool found = BindParamLong(c, 1, &id) && ExecuteCursor(nullptr, c) && BindColumnShort(c, 1, classId) &&
                 BindColumnString(c, 2, rowName, sizeof rowName) &&
                 BindColumnString(c, 3, code, sizeof code) && FetchCursor(nullptr, c);
    CloseCursor(c);
    CopyStringN(name, rowName, 30);
    return found;
}

// An object by its id: its class's words and its code (else its name, else its id); "Obj.
// #<id>" when it is found nowhere (*found false).
std::string DesignationById(LONG objectId, const char* articleTemplate, int fromDictionary,
                            std::int16_t* classId, bool* found) {
    char name[81] = {}, code[31] = {};
    *found = FindParent(objectId, fromDictionary, classId, name, code);
    if (!*found) {
        return "Obj. #" + std::to_string(objectId);
    }
    std::string text = ClassWords(static_cast<std::uint16_t>(*classId), articleTemplate);
    if (!AppendCodeOrName(text, code, name)) {
        text += " #" + std::to_string(objectId);
    }
    return text;
}

std::string ParentDesignation(LONG objectId, int fromDictionary) {
    std::int16_t classId = 0;
    bool found = false;
    std::string text = DesignationById(objectId, "%@THE%", fromDictionary, &classId, &found);
    // A designation is cut where the caller's buffer would cut it.
    if (text.size() > static_cast<std::size_t>(kDesignationChars - 1)) {
        text.resize(kDesignationChars - 1);
    }
    return text;
}

}  // namespace

int FormatObjectDesignation(std::uint32_t classId, const char* name, const char* code, LONG, char* out,
                            int size, const ParentIds* parents, const char* articleTemplate,
                            int fromDictionary) {
    if (classId == 0 || name == nullptr || code == nullptr || out == nullptr || size <= 0 ||
        parents == nullptr) {
        return 0;
    }
    std::string text = ClassWords(classId, articleTemplate);
    AppendCodeOrName(text, code, name);
    // A designation is written for each object a run reports: its words go straight in.
    auto addParent = [&](const char* joint, LONG parent) {
        text += joint;
        text += ParentDesignation(parent, fromDictionary);
    };
    char on[256], between[256], and_[256];
    switch (parents->count) {
        case 1:
            addParent(LoadWords(IDS_DESIGNATION_ON, on), parents->p1);
            break;
        case 2:
            addParent(LoadWords(IDS_DESIGNATION_BETWEEN, between), parents->p1);
            addParent(LoadWords(IDS_DESIGNATION_AND, and_), parents->p2);
            break;
        case 3:
            addParent(LoadWords(IDS_DESIGNATION_BETWEEN, between), parents->p1);
            addParent(", ", parents->p2);
            addParent(LoadWords(IDS_DESIGNATION_AND, and_), parents->p3);
            break;
        default:
            break;
    }
    // The parents' designations set the class variables of their own classes.
    SetObjectClassVariables(classId);
    return CopyOut(text, out, size);
}

int FormatDictionaryObjectDesignation(std::uint32_t classId, const char* name, const char* code,
                                      LONG objectId, char* out, int size, LONG p1, LONG p2, LONG p3,
                                      const char* articleTemplate) {
    ParentIds parents{p1, p2, p3, GetClassParentCount(classId, p1, p2, p3)};
    return FormatObjectDesignation(classId, name, code, objectId, out, size, &parents, articleTemplate, 1);
}

int DescribeObject(const ObjectHeader* object, char* out, int size, const ParentIds* parents,
                   const char* articleTemplate) {
    if (object == nullptr) {
        return 0;
    }
    return FormatObjectDesignation(static_cast<std::uint32_t>(object->classId), object->name, object->code,
                                   object->id, out, size, parents, articleTemplate, 0);
}

int DescribeObjectById(LONG objectId, char* out, int size, const char* articleTemplate, int fromDictionary) {
    if (out == nullptr || size <= 0) {
        return 0;
    }
    out[0] = '\0';
    std::int16_t classId = 0;
    bool found = false;
    const std::string text = DesignationById(objectId, articleTemplate, fromDictionary, &classId, &found);
    if (found && Cache().scopes > 0) {
        // Callers go on to use the variables of the class named, which a cached answer left.
        SetObjectClassVariables(static_cast<std::uint16_t>(classId));
    }
    return CopyOut(text, out, size);
}

int LogObjectOperation(HWND hwnd, const RunContext* run, const ObjectHeader* object, LONG p1, LONG p2,
                       LONG p3, int count) {
    if (run == nullptr || object == nullptr) {
        return 0;
    }
    if (!tq::IsObjectLoggingOn() || run->subMode == kRunSubModeNewModel || object->status == 0 ||
        object->status == OBJECT_STATUS_SKIPPED) {
        return 1;
    }
    if (count == -1) {
        count = p3 != 0 ? 3 : p2 != 0 ? 2 : p1 != 0 ? 1 : 0;
    }
    ParentIds parents{p1, p2, p3, count};
    char designation[kDesignationChars];
    if (!DescribeObject(object, designation, sizeof designation, &parents,
                        IsEnglishEdition() ? "%@THE%" : "%@OFTHE%")) {
        return 0;
    }
    UINT line = object->status == OBJECT_STATUS_CREATED    ? IDS_LOG_CREATING_OBJECT
                : object->status == OBJECT_STATUS_MODIFIED ? IDS_LOG_UPDATING_OBJECT
                : object->status == OBJECT_STATUS_DELETED  ? IDS_LOG_DELETING_OBJECT
                                                           : 0;
    if (line == 0) {
        return 1;
    }
    AppendToMessagesWindow(hwnd, tq::ExpandObjectLine(line, designation).c_str());
    return 1;
}

namespace tq {

std::string ExpandObjectLine(UINT lineId, const char* designation) {
    // A variable keeps 160 characters, and a designation with its parents is often longer:
    // the line is expanded around a mark that the whole designation then replaces.
    constexpr char kMark = '\x01';
    constexpr char kMarkText[] = {kMark, '\0'};
    SetVariable("@OBJECT", VAR_TEXT, kMarkText);
    char line[256];
    std::string text = Expand(LoadWords(lineId, line));
    SetVariable("@OBJECT", VAR_TEXT, designation);
    if (std::size_t at = text.find(kMark); at != std::string::npos) {
        text.replace(at, 1, designation);
    }
    return text;
}

DesignationScope::DesignationScope() {
    ++Cache().scopes;
}

DesignationScope::~DesignationScope() {
    if (--Cache().scopes == 0) {
        Cache().words.clear();
    }
}

}  // namespace tq
