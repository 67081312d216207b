// Extended attributes of a diagram model: user constants grouped by type, attribute
// definitions per object class and the values of those definitions per object (or for the
// model itself), all held by one ExtendedAttributeSet per model.
//
// Records live in three object pools shared by every set and carry state bits 1 new,
// 2 changed, 4 deleted. A deleted stored record stays in its list, hidden from the
// iterators unless deleted objects are included, so that the next write can report it; a
// new record that is deleted is freed at once. Ids come from one counter per kind, raised
// by the ids read back from files; ids stay within 1..kMaxExtAttributeId so that neither a
// counter nor a load id map key (id + kExtDefinitionIdOffset) can wrap.
#pragma once

#include "diagram/diagram_model.h"
#include "foundation/dyn_array.h"
#include "foundation/pointer_list.h"

struct AttributeObjectType {
    DWORD classId;
    char name[31];
    DWORD attachesToModel;  // the only object offered is the set's model
    DWORD qualifyLinks;     // link objects shown prefixed with their first end object
};

struct ExtConstant {
    DWORD id;
    char name[31];
    char type[21];
    char value[81];
    DWORD reserved;
    DWORD state;
    DWORD poolHandle;
};

struct AttributeValue;

struct AttributeDefinition {
    DWORD id;
    DWORD classId;
    char name[31];
    char type[21];  // a standard type in parentheses, or a constant type
    char label[81];
    char defaultValue[81];
    PointerList values;  // AttributeValue*, owned
    DWORD reserved;
    DWORD state;
    DWORD poolHandle;
};

struct AttributeValue {
    DWORD id;
    AttributeDefinition* definition;
    ModelObjectHead* object;  // a GraphicObject, or the set's DiagramModel
    char text[81];
    DWORD state;
    DWORD poolHandle;
};

struct ExtendedAttributeSet {
    char keyPrefix[4];  // of the INI keys of the definition-file options
    DiagramModel* model;
    DynArray objectTypes;     // AttributeObjectType
    PointerList constants;    // ExtConstant*, owned
    PointerList definitions;  // AttributeDefinition*, owned
};

#define EXT_ATTRIBUTE_NEW 0x1u
#define EXT_ATTRIBUTE_CHANGED 0x2u
#define EXT_ATTRIBUTE_DELETED 0x4u

// Definitions share load id map 2 with the model's objects under their id plus this offset.
inline constexpr LONG kExtDefinitionIdOffset = 22000000;
inline constexpr LONG kMaxExtAttributeId = 2147483647 - kExtDefinitionIdOffset - 1;

// The set.
ExtendedAttributeSet* CreateExtendedAttributeSet();
int InitExtendedAttributeSet(ExtendedAttributeSet* set);
void AttachExtendedAttributeSet(ExtendedAttributeSet* set, DiagramModel* model, const char* prefix);
void ClearObjectTypes(ExtendedAttributeSet* set);
// Frees every record, deleted ones included; the object types stay.
int ClearExtendedAttributes(ExtendedAttributeSet* set);
int FreeExtendedAttributeSet(ExtendedAttributeSet* set);
void MarkAttributeSetModified(ExtendedAttributeSet* set);

// Object types.
int AddObjectType(ExtendedAttributeSet* set, DWORD classId, const char* name, DWORD attachesToModel,
                  DWORD qualifyLinks);
int AddObjectTypeByStringId(ExtendedAttributeSet* set, DWORD classId, UINT stringId, DWORD attachesToModel,
                            DWORD qualifyLinks);
void RewindObjectTypes(ExtendedAttributeSet* set);
AttributeObjectType* NextObjectType(ExtendedAttributeSet* set);
void PushObjectTypeCursor(ExtendedAttributeSet* set);
void PopObjectTypeCursor(ExtendedAttributeSet* set);
AttributeObjectType* FindObjectType(ExtendedAttributeSet* set, DWORD classId);
DWORD FindObjectTypeIdByName(ExtendedAttributeSet* set, const char* name);
// name holds 31 characters.
int GetObjectTypeName(ExtendedAttributeSet* set, char* name, DWORD classId);

// Constants. Names are compared exactly, types without regard to case.
void RewindConstants(ExtendedAttributeSet* set);
ExtConstant* NextConstant(ExtendedAttributeSet* set);
void PushConstantCursor(ExtendedAttributeSet* set);
void PopConstantCursor(ExtendedAttributeSet* set);
ExtConstant* NextConstantOfType(ExtendedAttributeSet* set, const char* type);
ExtConstant* CreateConstant(ExtendedAttributeSet* set);
int FreeConstant(ExtConstant* constant);
// A new constant leaves the set and is freed; a stored one is marked deleted. (The
// dictionary side already has a DeleteConstant for its rows.)
int DeleteExtConstant(ExtendedAttributeSet* set, ExtConstant* constant);
ExtConstant* FindConstant(ExtendedAttributeSet* set, const char* name, const char* type);
// name holds 31 characters, value 81.
int FindConstantNameByValue(ExtendedAttributeSet* set, char* name, const char* type, const char* value);
int FindConstantValueByName(ExtendedAttributeSet* set, char* value, const char* name, const char* type);
void SetConstantChanged(ExtConstant* constant, int on);
// 0 for an id outside 1..kMaxExtAttributeId, which the record does not take.
int SetConstantId(ExtConstant* constant, LONG id);

// Definitions.
void RewindAttributeDefinitions(ExtendedAttributeSet* set);
AttributeDefinition* NextAttributeDefinition(ExtendedAttributeSet* set);
void PushAttributeDefinitionCursor(ExtendedAttributeSet* set);
void PopAttributeDefinitionCursor(ExtendedAttributeSet* set);
AttributeDefinition* NextAttributeDefinitionOfClass(ExtendedAttributeSet* set, DWORD classId);
AttributeDefinition* CreateAttributeDefinition(ExtendedAttributeSet* set);
int FreeAttributeDefinition(AttributeDefinition* definition);
int DeleteAttributeDefinition(ExtendedAttributeSet* set, AttributeDefinition* definition);
AttributeDefinition* FindAttributeDefinition(ExtendedAttributeSet* set, DWORD classId, const char* name);
void SetAttributeDefinitionChanged(AttributeDefinition* definition, int on);
int SetAttributeDefinitionId(AttributeDefinition* definition, LONG id);

// Values.
void RewindAttributeValues(AttributeDefinition* definition);
AttributeValue* NextAttributeValue(AttributeDefinition* definition);
void PushAttributeValueCursor(AttributeDefinition* definition);
void PopAttributeValueCursor(AttributeDefinition* definition);
AttributeValue* CreateAttributeValue(ExtendedAttributeSet* set, AttributeDefinition* definition,
                                     ModelObjectHead* object);
int FreeAttributeValue(AttributeValue* value);
int DeleteAttributeValue(AttributeValue* value);
AttributeValue* FindAttributeValueOfObject(AttributeDefinition* definition, const ModelObjectHead* object);
AttributeValue* FindAttributeValueByText(AttributeDefinition* definition, const char* text);
void SetAttributeValueChanged(AttributeValue* value, int on);
int SetAttributeValueId(AttributeValue* value, LONG id);

// Standard types: the type text (in place, blanks collapsed) against strings 26701 to
// 26714; on a match it takes the resource's spelling and the string id is returned.
UINT StandardTypeIdOfText(char* type);

// Texts of attributes; with translate, a stored constant name reads as the constant's value
// and a stored text equal to a constant's value is kept as that constant's name. Out
// buffers hold 81 characters.
int GetAttributeDefaultText(ExtendedAttributeSet* set, char* text, DWORD classId, const char* name,
                            int translate);
int GetAttributeValueText(ExtendedAttributeSet* set, char* text, DWORD classId, const char* name,
                          ModelObjectHead* object, int translate);
// A text equal to the default (after template expansion) drops the object's value.
int SetAttributeValueText(ExtendedAttributeSet* set, const char* text, DWORD classId, const char* name,
                          ModelObjectHead* object, int translate);

// Copies.
int CopyAttributeDefinitionsToClass(ExtendedAttributeSet* set, DWORD targetClass, DWORD sourceClass);
int CopyAttributeValues(ExtendedAttributeSet* set, ModelObjectHead* target, ModelObjectHead* source);

namespace tq {

// Whether the address is a definition's record: load id map 2 holds definitions beside
// objects, and a file may name one where an object is expected.
int IsAttributeDefinitionAddress(const void* address);

// The id counters back to 0.
void ResetExtendedAttributeState();

}  // namespace tq
