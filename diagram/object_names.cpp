/*
 * Turns an object or a class id into the words that messages use. A class record supplies string
 * ids; their texts are loaded, cut to a field and then returned in a buffer, joined into a display
 * name or stored as message variables. The variable setters build on each other: those for objects
 * call the class setter, which calls the article setter, so class word and articles agree. They
 * write under the same names, so set them just before the text that needs them.
 */
#include "diagram/object_names.h"

#include <cstdio>
#include <cstring>

#include "diagram/diagram_model.h"
#include "foundation/build_switches.h"
#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "foundation/text_edit_dialogs.h"
#include "platform/kernel/text.h"
#include "resources/repository_ids.h"

namespace {

struct ObjectNamingState {
    int started = 0;
};
ObjectNamingState gNaming;

// Text length without the terminator, so a plain field buffer takes one character more.
constexpr int kFieldChars = 30;

// The class string into the buffer (cut to a field); 0 when none was loaded.
int LoadClassText(const ObjectClassRecord* cls, WORD ObjectClassRecord::*which, char* buffer) {
    if (buffer == nullptr)
        return 0;
    // Emptied before anything can fail, so callers such as SetObjectClassVariables can use the
    // buffer without checking the result.
    buffer[0] = '\0';
    // A string id of 0 means that the class has no such text.
    if (cls == nullptr || cls->*which == 0)
        return 0;
    char* text = LoadStringCopy(cls->*which);
    if (text == nullptr)
        return 0;
    CopyStringN(buffer, text, kFieldChars);
    FreeBlock(text);
    return 1;
}

void SetTextVariable(const char* name, const char* value) {
    SetVariable(name, VAR_TEXT, value != nullptr ? value : "");
}

// Stores the loaded word under the first name and, when a second name is given, the same word with
// a capital: "the" also gives "The". If the string can't be loaded, both variables stay as they
// were.
void SetArticle(const char* name, const char* capitalName, UINT stringId) {
    char* text = LoadStringCopy(stringId);
    if (text == nullptr)
        return;
    SetVariable(name, VAR_TEXT, text);
    if (capitalName != nullptr) {
        // CharUpper changes a terminated string in place, so the first character is converted
        // alone and the rest of the word keeps its case.
        char first[2] = {text[0], '\0'};
        CharUpper(first);
        text[0] = first[0];
        SetVariable(capitalName, VAR_TEXT, text);
    }
    FreeBlock(text);
}

// The number form brings its own space, on top of the one that already follows the class word.
void AppendOwnName(const ModelObjectHead* object, std::string* out) {
    if (object->name[0] != '\0')
        out->append("\"").append(object->name).append("\"");
    else
        out->append(" #").append(std::to_string(object->fileNumber));
}

}  // namespace

void tq::ResetObjectNamingState() {
    gNaming = ObjectNamingState{};
}

int StartObjectNaming() {
    gNaming.started = 1;
    return 1;
}

// The code text is copied to the name before it is upper-cased, so only the code loses its case.
// With the class text "Ent" and number 12, the name becomes Ent_12 and the code ENT_12; a class
// without a code text leaves _12 in both.
void SetDefaultObjectNameAndCode(ModelObjectHead* object) {
    if (object == nullptr)
        return;
    GetObjectClassCode(object, object->code);
    CopyStringN(object->name, object->code, kFieldChars);
    UpperCaseFolded(object->code);
    tq::AppendObjectIdToField(object->name, object->fileNumber);
    tq::AppendObjectIdToField(object->code, object->fileNumber);
}

void tq::AppendObjectIdToField(char* field, LONG id) {
    char suffix[16];
    // The longest id, -2147483648, makes 12 characters with the underscore, so the buffer holds
    // any LONG.
    std::snprintf(suffix, sizeof suffix, "_%ld", static_cast<long>(id));
    // The stem gives way to the id, so that every default stays distinct.
    const size_t room = kFieldChars - std::strlen(suffix);
    // For id 12 the suffix takes 3 characters and leaves room for 27: a text of 30 is cut to 27
    // and the result fills the field exactly.
    if (std::strlen(field) > room)
        field[room] = '\0';
    std::strcat(field, suffix);
}

int GetObjectClassName(const ModelObjectHead* object, char* buffer) {
    return LoadClassText(GetObjectClassOfObject(object), &ObjectClassRecord::nameStringId, buffer);
}

int GetObjectClassCode(const ModelObjectHead* object, char* buffer) {
    return LoadClassText(GetObjectClassOfObject(object), &ObjectClassRecord::codeStringId, buffer);
}

int GetClassNameById(DWORD classId, char* buffer) {
    return LoadClassText(FindObjectClassRecord(classId), &ObjectClassRecord::nameStringId, buffer);
}

int GetClassPluralName(DWORD classId, char* buffer) {
    if (buffer == nullptr)
        return 0;
    buffer[0] = '\0';
    const ObjectClassRecord* cls = FindObjectClassRecord(classId);
    if (cls == nullptr)
        return 0;
    // A plural text of the class itself wins; the English rule below is only for classes without
    // one.
    if (cls->pluralStringId != 0)
        return LoadClassText(cls, &ObjectClassRecord::pluralStringId, buffer);
    const int loaded = LoadClassText(cls, &ObjectClassRecord::nameStringId, buffer);
    const size_t n = std::strlen(buffer);
    // Without a name there is nothing to inflect, so the buffer stays empty instead of becoming a
    // lone "s".
    if (n == 0)
        return loaded;
    // The plural may run one or two characters past the field.
    if (buffer[n - 1] == 'y')
        std::strcpy(buffer + n - 1, "ies");
    else
        std::strcpy(buffer + n, "s");
    return loaded;
}

// Replaces what out held. A link whose second end is 0 reads as Class "A"."L" when ends are
// wanted, and the between phrase appears only if both ends resolve to objects.
int FormatObjectDisplayName(const ModelObjectHead* object, std::string* out, int withEnds) {
    if (object == nullptr || out == nullptr)
        return 0;
    char className[kFieldChars + 1];
    GetObjectClassName(object, className);
    out->assign(className).append(" ");
    const GraphicObject* a = nullptr;
    const GraphicObject* b = nullptr;
    // Only links have ends; for other kinds both pointers stay null, which switches off the parts
    // that depend on them.
    if (object->kind == MODEL_OBJECT_KIND_LINK) {
        const auto* link = static_cast<const GraphicObject*>(object);
        a = GraphicObjectFromHandle(link->endA);
        b = GraphicObjectFromHandle(link->endB);
    }
    // A dependent object shows its owner's name first.
    if (withEnds && object->kind == MODEL_OBJECT_KIND_LINK &&
        static_cast<const GraphicObject*>(object)->endB == 0 && a != nullptr)
        out->append("\"").append(a->name).append("\".");
    AppendOwnName(object, out);
    if (withEnds && a != nullptr && b != nullptr) {
        const bool english = IsEnglishEdition() != 0;
        // The nested calls assign to their output, so each end needs a string of its own or the
        // text built so far would be lost. They pass 0 for the ends, which stops the recursion
        // after one level even where an end is itself a link.
        std::string end;
        out->append(english ? " between " : " entre ");
        FormatObjectDisplayName(a, &end, 0);
        out->append(end);
        out->append(english ? " and " : " et ");
        FormatObjectDisplayName(b, &end, 0);
        out->append(end);
    }
    return 1;
}

// An unknown class leaves the article variables unchanged.
void SetArticleVariables(DWORD classId) {
    const ObjectClassRecord* cls = FindObjectClassRecord(classId);
    if (cls == nullptr)
        return;
    // Offset into four consecutive strings: masculine before feminine, and within each the vowel
    // form before the consonant form. A masculine name starting with a vowel gives 0, a feminine
    // one starting with a consonant gives 3. The order of the string ids must match.
    const UINT four = (cls->isMasculine ? 0 : 2) + (cls->startsWithVowel ? 0 : 1);
    // These words depend on gender alone, so only two strings follow each base id.
    const UINT two = cls->isMasculine ? 0 : 1;
    SetArticle("@ONE", "@CONE", IDS_ARTICLE_ONE + four);
    SetArticle("@THE", "@CTHE", IDS_ARTICLE_THE + four);
    SetArticle("@OFTHE", nullptr, IDS_ARTICLE_OF_THE + four);
    SetArticle("@NEW", nullptr, IDS_ARTICLE_NEW + four);
    SetArticle("@THIS", "@CTHIS", IDS_ARTICLE_THIS + two);
    SetArticle("@CURR", nullptr, IDS_ARTICLE_CURRENT + two);
}

void SetObjectClassVariables(const ModelObjectHead* object) {
    if (object == nullptr)
        return;
    char className[kFieldChars + 1];
    GetObjectClassName(object, className);
    SetTextVariable("@CLSSNAME", className);
    SetArticleVariables(static_cast<DWORD>(object->classId));
}

void SetClassMessageVariables(DWORD classId) {
    char className[kFieldChars + 1];
    GetClassNameById(classId, className);
    SetTextVariable("@CLSSNAME", className);
    SetArticleVariables(classId);
}

void SetPluralMessageVariable(DWORD classId) {
    // A 30-character name ending in y grows to 32 with "ies", and the terminator makes 33.
    char plural[kFieldChars + 3];
    GetClassPluralName(classId, plural);
    SetTextVariable("@PLURAL", plural);
}

void SetObjectVariables(const ModelObjectHead* object) {
    if (object == nullptr)
        return;
    SetObjectClassVariables(object);
    SetTextVariable("@OBJTNAME", object->name);
    SetTextVariable("@OBJTCODE", object->code);
}

// A given name stands in for the stored one without changing the object; null falls back to the
// object's own.
void SetObjectNameVariables(const ModelObjectHead* object, const char* name) {
    if (object == nullptr)
        return;
    SetObjectClassVariables(object);
    SetTextVariable("@OBJTNAME", name != nullptr ? name : object->name);
}

void SetObjectCodeVariables(const ModelObjectHead* object, const char* code) {
    if (object == nullptr)
        return;
    SetObjectClassVariables(object);
    SetTextVariable("@OBJTCODE", code != nullptr ? code : object->code);
}

// Without a name the class variables aren't touched either.
void SetClassAndNameVariables(DWORD classId, const char* name) {
    if (name == nullptr)
        return;
    SetClassMessageVariables(classId);
    SetTextVariable("@OBJTNAME", name);
}

void SetClassAndCodeVariables(DWORD classId, const char* code) {
    if (code == nullptr)
        return;
    SetClassMessageVariables(classId);
    SetTextVariable("@OBJTCODE", code);
}

// The variables are set before the editor opens, so that its texts can name the object. Only a
// nonzero answer from the editor marks the object modified; the result is 1 either way, so it
// doesn't tell whether anything changed.
int EditObjectDescription(HWND owner, ModelObjectHead* object, UINT captionId, const char* name) {
    if (object == nullptr)
        return 0;
    SetObjectNameVariables(object, name);
    if (EditDescription(owner, &object->description, captionId))
        MarkObjectModified(object);
    return 1;
}

// Works as EditObjectDescription does, on the annotation field.
int EditObjectAnnotation(HWND owner, ModelObjectHead* object, UINT captionId, const char* name) {
    if (object == nullptr)
        return 0;
    SetObjectNameVariables(object, name);
    if (EditAnnotation(owner, &object->annotation, captionId))
        MarkObjectModified(object);
    return 1;
}
