/*
 * Keeps user-defined attributes for model objects: an ExtendedAttributeSet holds object types,
 * named constants and attribute definitions, and each definition holds the values given to single
 * objects. Records come from object pools and are linked into lists; their state bits decide
 * whether a deletion frees a record or only flags it, and whether lookups and walks still see it.
 * Ids are drawn from three counters shared by the sets of the process. The Next functions move a
 * cursor kept in the list, so a walk starts with the matching Rewind, while the Find functions,
 * except FindAttributeValueByText, go by index and leave it alone. The text functions at the end
 * join these parts: an object without a value reads as the definition's default, and stored texts
 * can be translated through constants.
 */
#include "diagram/ext_attributes/ext_attributes.h"

#include <cstring>

#include "foundation/memory_block.h"
#include "foundation/object_lists.h"
#include "foundation/object_pool.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "foundation/template_expansion.h"
#include "resources/extended_attributes_ids.h"

namespace {

// The last id given out for each kind of record. The counters belong to the process and not to a
// set, so two sets open at the same time do not draw the same number.
struct ExtAttributeState {
    LONG constantCounter = 0;
    LONG definitionCounter = 0;
    LONG valueCounter = 0;
};
ExtAttributeState& State() {
    static ExtAttributeState state;
    return state;
}

// Each pool id belongs to one record type. Code that asks for a pool must repeat the same record
// size and block count, as IsAttributeDefinitionAddress does with 40 for definitions.
enum : int { kConstantPool = 128, kDefinitionPool = 129, kValuePool = 130 };

// Takes a zeroed record from its pool. Record must have the fields poolHandle and state; the
// caller still has to set the id and link the record into a list.
template <typename Record>
Record* AllocRecord(int poolId, int perBlock) {
    ObjectPool* pool = FindOrCreateObjectPool(poolId, sizeof(Record), perBlock);
    DWORD handle = 0;
    auto* record = static_cast<Record*>(AllocPooledObject(pool, &handle));
    if (record == nullptr)
        return nullptr;
    // The Free functions below release a record by its handle, so one without a handle could not
    // be given back later; it is returned by address at once.
    if (handle == 0) {
        tq::ReleasePooledAddress(pool, record);
        return nullptr;
    }
    // Clearing comes before the handle and state are stored, since it would wipe them. A fresh
    // record thus starts with empty texts, and the NEW bit makes a deletion free it instead of
    // flagging it.
    std::memset(record, 0, sizeof(Record));
    record->poolHandle = handle;
    record->state = EXT_ATTRIBUTE_NEW;
    return record;
}

// The next id of a counter; 0 once the counter has reached the last plausible id.
DWORD DrawId(LONG& counter) {
    // The test stands before the increment so that the counter cannot pass the limit. The first id
    // drawn is 1, which leaves 0 free to mean that no id is available.
    if (counter >= kMaxExtAttributeId)
        return 0;
    return static_cast<DWORD>(++counter);
}

// Replaces a drawn id by a given one. An id outside 1 to kMaxExtAttributeId returns 0 and leaves
// record and counter unchanged. Whether another record already has the id is not checked.
int GiveId(LONG& counter, DWORD& recordId, LONG id) {
    if (id < 1 || id > kMaxExtAttributeId)
        return 0;
    // A record that just drew the counter's number gives it back, so reading a file into
    // fresh records leaves no gaps.
    if (recordId != 0 && static_cast<LONG>(recordId) == counter)
        --counter;
    // Later draws must lie above each id taken over. With the counter at 0, a new record draws 1;
    // given id 5 it hands back the 1 and lifts the counter to 5. The next record draws 6, and if
    // it is given 3, the counter falls back to 5 and stays there.
    if (id > counter)
        counter = id;
    recordId = static_cast<DWORD>(id);
    return 1;
}

// Deleted records count as live while deleted objects are included, so the result for the same
// record can change with that global switch.
bool IsLive(DWORD state) {
    return (state & EXT_ATTRIBUTE_DELETED) == 0 || GetIncludeDeletedObjects();
}

// Goes on from the list's own cursor, skipping records that are not live. Without a rewind before
// it, a walk begins where the previous one stopped.
template <typename Record>
Record* NextLive(PointerList* list) {
    while (auto* record = static_cast<Record*>(NextPointer(list))) {
        if (IsLive(record->state))
            return record;
    }
    return nullptr;
}

// N is taken from the array type, so this works on real array fields only and not on pointers. At
// most N - 1 characters are copied, which leaves room for the terminator; a null text becomes an
// empty one.
template <std::size_t N>
void CopyCut(char (&out)[N], const char* text) {
    CopyStringN(out, text != nullptr ? text : "", static_cast<int>(N - 1));
}

bool Empty(const char* text) {
    return text == nullptr || *text == '\0';
}

void SetBit(DWORD& state, DWORD bit, int on) {
    state = on ? (state | bit) : (state & ~bit);
}

// Returns the first live value of the object by a linear search. It works by index, so a caller's
// cursor walk over the same values is not disturbed.
AttributeValue* ValueOf(AttributeDefinition* definition, const ModelObjectHead* object) {
    for (LONG i = 0; i < definition->values.count; ++i) {
        auto* value = static_cast<AttributeValue*>(GetPointerAt(&definition->values, i));
        if (value != nullptr && IsLive(value->state) && value->object == object)
            return value;
    }
    return nullptr;
}

}  // namespace

ExtendedAttributeSet* CreateExtendedAttributeSet() {
    auto* set = static_cast<ExtendedAttributeSet*>(AllocBlock(sizeof(ExtendedAttributeSet)));
    if (set == nullptr)
        return nullptr;
    std::memset(set, 0, sizeof *set);
    if (!InitExtendedAttributeSet(set)) {
        FreeBlock(set);
        return nullptr;
    }
    return set;
}

// Prepares the lists inside memory the caller provides. The result is 1 only when all three lists
// could be set up; the first failure skips the rest.
int InitExtendedAttributeSet(ExtendedAttributeSet* set) {
    if (set == nullptr)
        return 0;
    set->keyPrefix[0] = '\0';
    set->model = nullptr;
    return InitArray(&set->objectTypes, sizeof(AttributeObjectType), 4, 4) &&
                   InitPointerList(&set->constants, 20, 20) && InitPointerList(&set->definitions, 40, 40)
               ? 1
               : 0;
}

// A null prefix keeps the present one, whereas the model is replaced even by null. With a null
// model the set still works, but MarkAttributeSetModified has no effect.
void AttachExtendedAttributeSet(ExtendedAttributeSet* set, DiagramModel* model, const char* prefix) {
    if (set == nullptr)
        return;
    if (prefix != nullptr)
        CopyCut(set->keyPrefix, prefix);
    set->model = model;
}

void ClearObjectTypes(ExtendedAttributeSet* set) {
    if (set != nullptr)
        ClearArray(&set->objectTypes);
}

// Empties constants and definitions but keeps the object types and the lists themselves, so the
// set can be filled again. The id counters run on, so new records do not start at 1 again.
int ClearExtendedAttributes(ExtendedAttributeSet* set) {
    if (set == nullptr)
        return 0;
    for (LONG i = 0; i < set->constants.count; ++i)
        FreeConstant(static_cast<ExtConstant*>(GetPointerAt(&set->constants, i)));
    for (LONG i = 0; i < set->definitions.count; ++i)
        FreeAttributeDefinition(static_cast<AttributeDefinition*>(GetPointerAt(&set->definitions, i)));
    // The lists hold only pointers, so the records had to be freed in the loops above while they
    // could still be reached.
    ClearArray(&set->constants);
    ClearArray(&set->definitions);
    return 1;
}

int FreeExtendedAttributeSet(ExtendedAttributeSet* set) {
    if (set == nullptr)
        return 0;
    ClearObjectTypes(set);
    // This must run before the lists are destroyed because it walks them to free the records. The
    // attached model is not owned by the set and is left alone.
    ClearExtendedAttributes(set);
    DestroyArray(&set->objectTypes);
    DestroyArray(&set->constants);
    DestroyArray(&set->definitions);
    FreeBlock(set);
    return 1;
}

void MarkAttributeSetModified(ExtendedAttributeSet* set) {
    if (set != nullptr && set->model != nullptr)
        SetDiagramModified(set->model, 1);
}

// ---- object types ----

int AddObjectType(ExtendedAttributeSet* set, DWORD classId, const char* name, DWORD attachesToModel,
                  DWORD qualifyLinks) {
    if (set == nullptr)
        return 0;
    // A class that is already listed is not refused. The lookups return the first entry that fits,
    // so a second one for the same class id is hidden from FindObjectType.
    AttributeObjectType entry{};
    entry.classId = classId;
    CopyCut(entry.name, name);
    entry.attachesToModel = attachesToModel;
    entry.qualifyLinks = qualifyLinks;
    return AppendArrayElement(&set->objectTypes, &entry) ? 1 : 0;
}

int AddObjectTypeByStringId(ExtendedAttributeSet* set, DWORD classId, UINT stringId, DWORD attachesToModel,
                            DWORD qualifyLinks) {
    if (set == nullptr)
        return 0;
    LPSTR name = LoadStringCopy(stringId);
    // The string may be freed only after this call, which reads it. If the resource could not be
    // loaded, the entry is added with an empty name.
    const int added = AddObjectType(set, classId, name, attachesToModel, qualifyLinks);
    FreeBlock(name);
    return added;
}

void RewindObjectTypes(ExtendedAttributeSet* set) {
    if (set != nullptr)
        RewindArray(&set->objectTypes);
}

AttributeObjectType* NextObjectType(ExtendedAttributeSet* set) {
    return set != nullptr ? static_cast<AttributeObjectType*>(NextArrayElement(&set->objectTypes)) : nullptr;
}

// Nested walks over the same list share one cursor. An inner walk should therefore stand between
// this call and PopObjectTypeCursor; the same goes for the other cursor pairs below.
void PushObjectTypeCursor(ExtendedAttributeSet* set) {
    if (set != nullptr)
        PushArrayCursor(&set->objectTypes);
}

void PopObjectTypeCursor(ExtendedAttributeSet* set) {
    if (set != nullptr)
        PopArrayCursor(&set->objectTypes);
}

// Class id 0 means no class and is not looked up, which matches the 0 that FindObjectTypeIdByName
// returns when nothing fits.
AttributeObjectType* FindObjectType(ExtendedAttributeSet* set, DWORD classId) {
    if (set == nullptr || classId == 0)
        return nullptr;
    for (LONG i = 0; i < set->objectTypes.count; ++i) {
        auto* entry = static_cast<AttributeObjectType*>(GetArrayElement(&set->objectTypes, i));
        if (entry->classId == classId)
            return entry;
    }
    return nullptr;
}

DWORD FindObjectTypeIdByName(ExtendedAttributeSet* set, const char* name) {
    if (set == nullptr || Empty(name))
        return 0;
    for (LONG i = 0; i < set->objectTypes.count; ++i) {
        auto* entry = static_cast<AttributeObjectType*>(GetArrayElement(&set->objectTypes, i));
        if (std::strcmp(entry->name, name) == 0)
            return entry->classId;
    }
    return 0;
}

int GetObjectTypeName(ExtendedAttributeSet* set, char* name, DWORD classId) {
    if (name == nullptr)
        return 0;
    // The buffer is emptied before the search, so a caller that ignores the result gets an empty
    // name and not old contents. It must have room for a full name field.
    name[0] = '\0';
    const AttributeObjectType* entry = FindObjectType(set, classId);
    if (entry == nullptr)
        return 0;
    std::strcpy(name, entry->name);
    return 1;
}

// ---- constants ----

void RewindConstants(ExtendedAttributeSet* set) {
    if (set != nullptr)
        RewindArray(&set->constants);
}

ExtConstant* NextConstant(ExtendedAttributeSet* set) {
    return set != nullptr ? NextLive<ExtConstant>(&set->constants) : nullptr;
}

void PushConstantCursor(ExtendedAttributeSet* set) {
    if (set != nullptr)
        PushArrayCursor(&set->constants);
}

void PopConstantCursor(ExtendedAttributeSet* set) {
    if (set != nullptr)
        PopArrayCursor(&set->constants);
}

// Gives the next constant whose type matches without regard to case, going on from the shared
// constant cursor; rewind before the first call.
ExtConstant* NextConstantOfType(ExtendedAttributeSet* set, const char* type) {
    if (set == nullptr || Empty(type))
        return nullptr;
    while (ExtConstant* constant = NextConstant(set)) {
        if (CompareStringsNoCase(constant->type, type) == 0)
            return constant;
    }
    return nullptr;
}

// Adds an empty constant in state NEW. The caller fills in name, type and value; nothing here
// checks for another constant with the same name and type.
ExtConstant* CreateConstant(ExtendedAttributeSet* set) {
    if (set == nullptr)
        return nullptr;
    const DWORD id = DrawId(State().constantCounter);
    if (id == 0)
        return nullptr;
    auto* constant = AllocRecord<ExtConstant>(kConstantPool, 20);
    if (constant == nullptr) {
        // No record received the number, so it is returned to keep the ids without a gap.
        --State().constantCounter;
        return nullptr;
    }
    constant->id = id;
    if (!AppendPointer(&set->constants, constant)) {
        FreeConstant(constant);
        return nullptr;
    }
    return constant;
}

// Releases the record only. The set's list would still point to it, so the caller must take it out
// or clear the list, as DeleteExtConstant and ClearExtendedAttributes do.
int FreeConstant(ExtConstant* constant) {
    if (constant == nullptr)
        return 0;
    return FreePooledObject(constant->poolHandle);
}

int DeleteExtConstant(ExtendedAttributeSet* set, ExtConstant* constant) {
    if (constant == nullptr)
        return 0;
    // A NEW record is taken out of the list and freed at once, after which the caller's pointer
    // must not be used.
    if (constant->state & EXT_ATTRIBUTE_NEW) {
        if (set != nullptr)
            RemovePointer(&set->constants, constant);
        return FreeConstant(constant);
    }
    // Other records stay in the list with the bit set, so the pointer remains valid and the record
    // shows up again while deleted objects are included.
    constant->state |= EXT_ATTRIBUTE_DELETED;
    return 1;
}

// The type is compared without regard to case but the name exactly: "RED" of type "Color" is found
// under type "COLOR", but not as "red".
ExtConstant* FindConstant(ExtendedAttributeSet* set, const char* name, const char* type) {
    if (set == nullptr || Empty(name) || Empty(type))
        return nullptr;
    for (LONG i = 0; i < set->constants.count; ++i) {
        auto* constant = static_cast<ExtConstant*>(GetPointerAt(&set->constants, i));
        if (IsLive(constant->state) && CompareStringsNoCase(constant->type, type) == 0 &&
            std::strcmp(constant->name, name) == 0)
            return constant;
    }
    return nullptr;
}

// The reverse lookup, from value to name. When several constants of the type share a value, the
// first in list order supplies the name. The name buffer needs 31 bytes, as SetAttributeValueText
// provides.
int FindConstantNameByValue(ExtendedAttributeSet* set, char* name, const char* type, const char* value) {
    if (name == nullptr)
        return 0;
    name[0] = '\0';
    if (set == nullptr || Empty(type) || value == nullptr)
        return 0;
    for (LONG i = 0; i < set->constants.count; ++i) {
        auto* constant = static_cast<ExtConstant*>(GetPointerAt(&set->constants, i));
        if (IsLive(constant->state) && CompareStringsNoCase(constant->type, type) == 0 &&
            std::strcmp(constant->value, value) == 0) {
            std::strcpy(name, constant->name);
            return 1;
        }
    }
    return 0;
}

int FindConstantValueByName(ExtendedAttributeSet* set, char* value, const char* name, const char* type) {
    if (value == nullptr)
        return 0;
    value[0] = '\0';
    // ReadTranslated passes in arbitrary stored texts. One of more than 30 characters does not fit
    // the 31-byte name buffers used here, so it cannot be a constant's name and the search is
    // skipped.
    if (name == nullptr || std::strlen(name) > 30)
        return 0;
    const ExtConstant* constant = FindConstant(set, name, type);
    if (constant == nullptr)
        return 0;
    std::strcpy(value, constant->value);
    return 1;
}

void SetConstantChanged(ExtConstant* constant, int on) {
    if (constant != nullptr)
        SetBit(constant->state, EXT_ATTRIBUTE_CHANGED, on);
}

int SetConstantId(ExtConstant* constant, LONG id) {
    return constant != nullptr ? GiveId(State().constantCounter, constant->id, id) : 0;
}

// ---- definitions ----

void RewindAttributeDefinitions(ExtendedAttributeSet* set) {
    if (set != nullptr)
        RewindArray(&set->definitions);
}

AttributeDefinition* NextAttributeDefinition(ExtendedAttributeSet* set) {
    return set != nullptr ? NextLive<AttributeDefinition>(&set->definitions) : nullptr;
}

void PushAttributeDefinitionCursor(ExtendedAttributeSet* set) {
    if (set != nullptr)
        PushArrayCursor(&set->definitions);
}

void PopAttributeDefinitionCursor(ExtendedAttributeSet* set) {
    if (set != nullptr)
        PopArrayCursor(&set->definitions);
}

// Shares the cursor with NextAttributeDefinition, so the two should not be mixed in nested loops
// without saving it. A null set ends the loop at once.
AttributeDefinition* NextAttributeDefinitionOfClass(ExtendedAttributeSet* set, DWORD classId) {
    while (AttributeDefinition* definition = NextAttributeDefinition(set)) {
        if (definition->classId == classId)
            return definition;
    }
    return nullptr;
}

AttributeDefinition* CreateAttributeDefinition(ExtendedAttributeSet* set) {
    if (set == nullptr)
        return nullptr;
    const DWORD id = DrawId(State().definitionCounter);
    if (id == 0)
        return nullptr;
    auto* definition = AllocRecord<AttributeDefinition>(kDefinitionPool, 40);
    if (definition == nullptr) {
        --State().definitionCounter;
        return nullptr;
    }
    definition->id = id;
    // The values list is set up before the definition is linked, so a definition found in the set
    // can take values at once. If either step fails, the record is freed and does not stay in the
    // set.
    if (!InitPointerList(&definition->values, 0, 100) || !AppendPointer(&set->definitions, definition)) {
        FreeAttributeDefinition(definition);
        return nullptr;
    }
    return definition;
}

// A definition owns its values: they go first, then the list that leads to them, and last the
// record that contains the list. The set's own pointer to the definition is not removed here.
int FreeAttributeDefinition(AttributeDefinition* definition) {
    if (definition == nullptr)
        return 0;
    for (LONG i = 0; i < definition->values.count; ++i)
        FreeAttributeValue(static_cast<AttributeValue*>(GetPointerAt(&definition->values, i)));
    DestroyArray(&definition->values);
    return FreePooledObject(definition->poolHandle);
}

// A NEW definition is unlinked and freed together with its values. Otherwise only the definition
// gets the bit; its values keep their own state, but the text functions no longer reach them
// because FindAttributeDefinition skips it.
int DeleteAttributeDefinition(ExtendedAttributeSet* set, AttributeDefinition* definition) {
    if (definition == nullptr)
        return 0;
    if (definition->state & EXT_ATTRIBUTE_NEW) {
        if (set != nullptr)
            RemovePointer(&set->definitions, definition);
        return FreeAttributeDefinition(definition);
    }
    definition->state |= EXT_ATTRIBUTE_DELETED;
    return 1;
}

// A definition is identified by class and exact name, so the same name may occur in several
// classes with separate types and defaults.
AttributeDefinition* FindAttributeDefinition(ExtendedAttributeSet* set, DWORD classId, const char* name) {
    if (set == nullptr || Empty(name))
        return nullptr;
    for (LONG i = 0; i < set->definitions.count; ++i) {
        auto* definition = static_cast<AttributeDefinition*>(GetPointerAt(&set->definitions, i));
        if (IsLive(definition->state) && definition->classId == classId &&
            std::strcmp(definition->name, name) == 0)
            return definition;
    }
    return nullptr;
}

void SetAttributeDefinitionChanged(AttributeDefinition* definition, int on) {
    if (definition != nullptr)
        SetBit(definition->state, EXT_ATTRIBUTE_CHANGED, on);
}

int SetAttributeDefinitionId(AttributeDefinition* definition, LONG id) {
    return definition != nullptr ? GiveId(State().definitionCounter, definition->id, id) : 0;
}

// ---- values ----

void RewindAttributeValues(AttributeDefinition* definition) {
    if (definition != nullptr)
        RewindArray(&definition->values);
}

AttributeValue* NextAttributeValue(AttributeDefinition* definition) {
    return definition != nullptr ? NextLive<AttributeValue>(&definition->values) : nullptr;
}

void PushAttributeValueCursor(AttributeDefinition* definition) {
    if (definition != nullptr)
        PushArrayCursor(&definition->values);
}

void PopAttributeValueCursor(AttributeDefinition* definition) {
    if (definition != nullptr)
        PopArrayCursor(&definition->values);
}

// Does not look for a value the object may already have; SetAttributeValueText searches first, and
// other callers need to do the same to avoid a second one.
AttributeValue* CreateAttributeValue(ExtendedAttributeSet* set, AttributeDefinition* definition,
                                     ModelObjectHead* object) {
    if (set == nullptr || definition == nullptr)
        return nullptr;
    const DWORD id = DrawId(State().valueCounter);
    if (id == 0)
        return nullptr;
    auto* value = AllocRecord<AttributeValue>(kValuePool, 100);
    if (value == nullptr) {
        --State().valueCounter;
        return nullptr;
    }
    value->id = id;
    value->definition = definition;
    value->object = object;
    // A new value starts with the definition's default, so it reads the same as no value until
    // another text is set.
    std::strcpy(value->text, definition->defaultValue);
    if (!AppendPointer(&definition->values, value)) {
        FreeAttributeValue(value);
        return nullptr;
    }
    return value;
}

int FreeAttributeValue(AttributeValue* value) {
    if (value == nullptr)
        return 0;
    return FreePooledObject(value->poolHandle);
}

// Needs no set, because the value knows its definition and is unlinked through it. As with
// constants, a NEW value is gone after the call, while another one is only flagged.
int DeleteAttributeValue(AttributeValue* value) {
    if (value == nullptr)
        return 0;
    if (value->state & EXT_ATTRIBUTE_NEW) {
        if (value->definition != nullptr)
            RemovePointer(&value->definition->values, value);
        return FreeAttributeValue(value);
    }
    value->state |= EXT_ATTRIBUTE_DELETED;
    return 1;
}

// A null object is refused because CreateAttributeValue accepts one: a search for null would
// otherwise hit a value without an object.
AttributeValue* FindAttributeValueOfObject(AttributeDefinition* definition, const ModelObjectHead* object) {
    if (definition == nullptr || object == nullptr)
        return nullptr;
    return ValueOf(definition, object);
}

// Searches from the value cursor onward and not from the start: rewind first for the first match,
// then call again for the next one. Case is ignored.
AttributeValue* FindAttributeValueByText(AttributeDefinition* definition, const char* text) {
    if (definition == nullptr || text == nullptr)
        return nullptr;
    while (AttributeValue* value = NextAttributeValue(definition)) {
        if (value->definition != nullptr && CompareStringsNoCase(value->text, text) == 0)
            return value;
    }
    return nullptr;
}

void SetAttributeValueChanged(AttributeValue* value, int on) {
    if (value != nullptr)
        SetBit(value->state, EXT_ATTRIBUTE_CHANGED, on);
}

int SetAttributeValueId(AttributeValue* value, LONG id) {
    return value != nullptr ? GiveId(State().valueCounter, value->id, id) : 0;
}

// ---- standard types and texts ----

UINT StandardTypeIdOfText(char* type) {
    if (type == nullptr)
        return 0;
    // The caller's buffer is changed even when the result is 0, since blanks are normalized before
    // the text is examined.
    NormalizeBlanks(type);
    const std::size_t length = std::strlen(type);
    // The length test comes first because an empty text has no last character. A lone "(" fails as
    // well, since its only character would also have to be ")".
    if (length == 0 || type[0] != '(' || type[length - 1] != ')')
        return 0;
    for (UINT id = IDS_EXA_TYPE_FIRST; id <= IDS_EXA_TYPE_LAST; ++id) {
        LPSTR text = LoadStringCopy(id);
        const bool match = text != nullptr && CompareStringsNoCase(text, type) == 0;
        // Replaces the user's spelling by that of the resource: if the resource holds "(Abc)", an
        // entered "(ABC)" becomes "(Abc)". The texts differ only in case, so the length stays the
        // same and the result fits the buffer.
        if (match)
            CopyStringN(type, text, static_cast<int>(length));
        FreeBlock(text);
        if (match)
            return id;
    }
    return 0;
}

namespace {

// A stored text read through the constants of the definition's type.
void ReadTranslated(ExtendedAttributeSet* set, char* out, const AttributeDefinition* definition,
                    const char* stored, int translate) {
    // The lookup empties its output when it fails, so it works on a local buffer and the stored
    // text is used instead.
    char value[81];
    if (translate && FindConstantValueByName(set, value, stored, definition->type))
        std::strcpy(out, value);
    else
        std::strcpy(out, stored);
}

// Compares two texts after template expansion, so different spellings with the same expansion
// count as equal. A failed expansion counts as different, which makes SetAttributeValueText keep
// the value instead of dropping it.
bool ExpandedEqual(const char* a, const char* b) {
    LPSTR left = ExpandTemplate(a);
    LPSTR right = ExpandTemplate(b);
    const bool equal = left != nullptr && right != nullptr && std::strcmp(left, right) == 0;
    FreeBlock(left);
    FreeBlock(right);
    return equal;
}

}  // namespace

int GetAttributeDefaultText(ExtendedAttributeSet* set, char* text, DWORD classId, const char* name,
                            int translate) {
    if (text == nullptr)
        return 0;
    // Result 0 means that there is no such definition; an empty default still gives 1, so the
    // result and not the text tells the two apart.
    text[0] = '\0';
    const AttributeDefinition* definition = FindAttributeDefinition(set, classId, name);
    if (definition == nullptr)
        return 0;
    ReadTranslated(set, text, definition, definition->defaultValue, translate);
    return 1;
}

int GetAttributeValueText(ExtendedAttributeSet* set, char* text, DWORD classId, const char* name,
                          ModelObjectHead* object, int translate) {
    if (text == nullptr)
        return 0;
    text[0] = '\0';
    AttributeDefinition* definition = FindAttributeDefinition(set, classId, name);
    if (definition == nullptr)
        return 0;
    // No value for the object, or a null object, is no error: the default is returned with result
    // 1. This is the counterpart of SetAttributeValueText, which keeps no value for a text equal
    // to the default.
    const AttributeValue* value = FindAttributeValueOfObject(definition, object);
    ReadTranslated(set, text, definition, value != nullptr ? value->text : definition->defaultValue,
                   translate);
    return 1;
}

int SetAttributeValueText(ExtendedAttributeSet* set, const char* text, DWORD classId, const char* name,
                          ModelObjectHead* object, int translate) {
    if (text == nullptr || object == nullptr)
        return 0;
    AttributeDefinition* definition = FindAttributeDefinition(set, classId, name);
    if (definition == nullptr)
        return 0;
    AttributeValue* value = FindAttributeValueOfObject(definition, object);
    // Only texts that differ from the default are stored. Setting the default again therefore
    // removes the object's value, and it follows the definition if the default is changed later.
    if (ExpandedEqual(definition->defaultValue, text)) {
        if (value != nullptr) {
            // The bit must be set before the deletion, which frees a NEW value. On a value that is
            // only flagged, the record then carries both bits.
            SetAttributeValueChanged(value, 1);
            DeleteAttributeValue(value);
        }
        return 1;
    }
    if (value == nullptr) {
        value = CreateAttributeValue(set, definition, object);
        if (value == nullptr)
            return 0;
        SetAttributeValueChanged(value, 1);
    }
    // An unchanged text leaves the bits alone, so setting the same value twice does not mark it
    // changed. A longer text is cut to the field.
    if (std::strcmp(value->text, text) != 0) {
        CopyCut(value->text, text);
        SetAttributeValueChanged(value, 1);
    }
    char constantName[31];
    // Stores the constant's name in place of its value. With a constant "RED" of value "1" in the
    // definition's type, setting "1" stores "RED"; GetAttributeValueText then gives "1" when
    // translating and "RED" otherwise. Without a fitting constant the text stays as entered.
    if (translate && FindConstantNameByValue(set, constantName, definition->type, text) &&
        std::strcmp(value->text, constantName) != 0) {
        std::strcpy(value->text, constantName);
        SetAttributeValueChanged(value, 1);
    }
    return 1;
}

int CopyAttributeDefinitionsToClass(ExtendedAttributeSet* set, DWORD targetClass, DWORD sourceClass) {
    if (set == nullptr || targetClass == 0 || sourceClass == 0 || targetClass == sourceClass)
        return 0;
    // New definitions are appended while the loop runs: walk the records that were there.
    const LONG count = set->definitions.count;
    for (LONG i = 0; i < count; ++i) {
        auto* source = static_cast<AttributeDefinition*>(GetPointerAt(&set->definitions, i));
        // Names the target class already has are skipped, so its own definitions are not
        // overwritten and a second call adds nothing.
        if (!IsLive(source->state) || source->classId != sourceClass ||
            FindAttributeDefinition(set, targetClass, source->name) != nullptr)
            continue;
        AttributeDefinition* copy = CreateAttributeDefinition(set);
        // Copies made before the failure stay in the set, and the model has been marked modified
        // for each of them.
        if (copy == nullptr)
            return 0;
        copy->classId = targetClass;
        std::strcpy(copy->name, source->name);
        std::strcpy(copy->type, source->type);
        std::strcpy(copy->label, source->label);
        std::strcpy(copy->defaultValue, source->defaultValue);
        copy->reserved = source->reserved;
        MarkAttributeSetModified(set);
    }
    return 1;
}

// Carries the source object's values over to the target by attribute name. Where the target's
// class has no definition of that name nothing is copied, so for different classes
// CopyAttributeDefinitionsToClass has to come first.
int CopyAttributeValues(ExtendedAttributeSet* set, ModelObjectHead* target, ModelObjectHead* source) {
    if (set == nullptr || target == nullptr || source == nullptr || target == source)
        return 0;
    PointerList* collected = CreatePointerList(16, 16);
    if (collected == nullptr)
        return 1;
    const LONG count = set->definitions.count;
    for (LONG i = 0; i < count; ++i) {
        auto* definition = static_cast<AttributeDefinition*>(GetPointerAt(&set->definitions, i));
        if (!IsLive(definition->state) || definition->classId != static_cast<DWORD>(source->classId))
            continue;
        // The matches are collected before they are applied. When both objects are of the same
        // class, SetAttributeValueText adds to or removes from this very list, which would upset a
        // loop running over it.
        for (LONG j = 0; j < definition->values.count; ++j) {
            auto* value = static_cast<AttributeValue*>(GetPointerAt(&definition->values, j));
            if (IsLive(value->state) && value->object == source)
                AppendPointer(collected, value);
        }
        // Applying may create definitions' values but never definitions: the index stays valid.
        for (LONG j = 0; j < collected->count; ++j) {
            auto* value = static_cast<AttributeValue*>(GetPointerAt(collected, j));
            char text[81];
            std::strcpy(text, value->text);
            SetAttributeValueText(set, text, static_cast<DWORD>(target->classId), definition->name, target,
                                  1);
        }
        // The collected pointers belong to one definition. Without clearing, they would be applied
        // again under the name of the next one.
        ClearArray(collected);
    }
    DestroyArray(collected);
    return 1;
}

namespace tq {

int IsAttributeDefinitionAddress(const void* address) {
    return IsAddressInPoolBlock(FindOrCreateObjectPool(kDefinitionPool, sizeof(AttributeDefinition), 40),
                                address);
}

// Sets the counters back to 0 without touching records. Call it only when none are left in use, as
// the next record of each kind gets id 1 again.
void ResetExtendedAttributeState() {
    State() = ExtAttributeState{};
}

}  // namespace tq
