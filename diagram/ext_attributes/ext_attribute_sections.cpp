/*
 * Reads, merges and writes the three tables that hold an extended-attribute set in a model file:
 * constants, attribute definitions and attribute values. Loading empties the set and rebuilds it,
 * while merging matches the rows against what the set already holds and may ask before replacing.
 * Both hand each row to a lambda through ReadRows, and both register definitions under their file
 * ids in the load-id maps, where the value rows look them up. The definitions therefore have to
 * come before the values, and the objects the values name must already be in the maps.
 */
#include "diagram/ext_attributes/ext_attribute_sections.h"

#include <cstring>
#include <string>

#include "diagram/submodel_sections.h"
#include "foundation/build_switches.h"
#include "foundation/hash_table.h"
#include "foundation/message_boxes.h"
#include "foundation/object_lists.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "platform/windows.h"
#include "repository/extended_attribute_sections.h"
#include "repository/model_file_sections.h"
#include "repository/section_cells.h"
#include "resources/extended_attributes_ids.h"

namespace {

constexpr char kConstants[] = "QELCNST";
constexpr char kDefinitions[] = "QELEXAT";
constexpr char kValues[] = "QELEXAV";

// Bits other than the three known state bits are dropped, so a stray number in the file cannot set
// them in an item.
DWORD StateOf(const TableRecord* row, int column) {
    return static_cast<DWORD>(tq::SectionCellLong(row, column)) &
           (EXT_ATTRIBUTE_NEW | EXT_ATTRIBUTE_CHANGED | EXT_ATTRIBUTE_DELETED);
}

// Any non-zero cell becomes 1, which keeps the reserved fields to 0 or 1.
DWORD FlagOf(const TableRecord* row, int column) {
    return tq::SectionCellLong(row, column) != 0 ? 1 : 0;
}

bool IsPlausibleId(LONG id) {
    return id >= 1 && id <= kMaxExtAttributeId;
}

// A stored id of 0 means "none"; any other must fit the counters and the map offset.
bool IsAcceptableFileId(LONG id) {
    return id == 0 || IsPlausibleId(id);
}

// The offset is added to the file id to form the map key, and RegisteredDefinition adds the same
// one, so the two must change together. An id outside 1 to kMaxExtAttributeId, 0 included, is not
// registered, and value rows naming it are skipped later.
void RegisterDefinition(LONG fileId, AttributeDefinition* definition) {
    if (IsPlausibleId(fileId))
        PutLoadIdObject12(fileId + kExtDefinitionIdOffset, fileId + kExtDefinitionIdOffset, definition);
}

AttributeDefinition* RegisteredDefinition(LONG fileId) {
    if (!IsPlausibleId(fileId))
        return nullptr;
    // The map hands back an untyped pointer, so the address is checked to be a definition's before
    // the cast.
    void* found = GetLoadIdObject1(fileId + kExtDefinitionIdOffset);
    return tq::IsAttributeDefinitionAddress(found) ? static_cast<AttributeDefinition*>(found) : nullptr;
}

// The object a value row names: the model itself for a class that attaches to it, else
// the object of map 2, which must be of the definition's class (and not a definition).
ModelObjectHead* ValueObject(ExtendedAttributeSet* set, const AttributeDefinition* definition,
                             LONG objectId) {
    // For a definition on the model's own class the object id in the row is not looked at, so such
    // a value attaches to the set's model whatever id the file holds.
    if (set->model != nullptr && static_cast<DWORD>(set->model->classId) == definition->classId)
        return set->model;
    if (objectId == 0)
        return nullptr;
    void* found = GetLoadIdObject2(objectId);
    if (found == nullptr || tq::IsAttributeDefinitionAddress(found))
        return nullptr;
    auto* object = static_cast<ModelObjectHead*>(found);
    return static_cast<DWORD>(object->classId) == definition->classId ? object : nullptr;
}

// Rows created and deleted in the same session never reached a file; only a build that
// keeps them for inspection reads them back.
bool DropsUnstoredRow(DWORD state) {
    return !IsBuildSwitchConstantsOn() && (state & EXT_ATTRIBUTE_NEW) && (state & EXT_ATTRIBUTE_DELETED);
}

// Reads the rows of the table whose "/BEGIN_TABLE" line was just read, handing each to
// take; a value longer than its column is kept cut, with its warning line. A table whose
// columns do not read as one is passed over (1); 0 when no row could be made, take refused,
// or the file ended inside the table.
template <typename Take>
int ReadRows(HWND window, FileStream* stream, const char* name, RecordTable* built, Take take) {
    // Takes ownership of the layout the caller built, so it is freed on every return. A null
    // layout counts as a table passed over, not as a failure.
    tq::RecordTablePtr layout(built);
    if (layout == nullptr || !ReadTableColumns(stream, name, layout.get()))
        return 1;
    tq::TableRecordPtr row(NewTableRecord(layout.get()));
    if (row == nullptr)
        return 0;
    tq::RowRead read;
    // One record is reused for all the rows. The loop ends at the end-of-table line or at any
    // other result that is not a row, and the last line of the function tells these apart.
    while ((read = tq::ReadTableRowChecked(stream, name, row.get())) == tq::RowRead::kRow) {
        // Each table holds the row's id in its second column.
        tq::WarnCutSectionValues(window, name, std::to_string(tq::SectionCellLong(row.get(), 1)), row.get());
        // The answer is kept so that the row's blocks are freed before leaving, also when take
        // refuses. A take that copies text out of the row must have done so by the time it
        // returns.
        const int taken = take(row.get());
        FreeTableRowBlocks(row.get());
        if (!taken)
            return 0;
    }
    return read == tq::RowRead::kEndOfTable ? 1 : 0;
}

void SetTextVariable(const char* name, const char* value) {
    SetVariable(name, VAR_TEXT, value);
}

}  // namespace

// ---- loading ----

int LoadConstantsSection(HWND window, FileStream* stream, ExtendedAttributeSet* set) {
    if (stream == nullptr || set == nullptr)
        return 0;
    return ReadRows(window, stream, kConstants, BuildConstantRecordLayout(), [&](const TableRecord* row) {
        const DWORD state = StateOf(row, kCnstStatus);
        const LONG id = tq::SectionCellLong(row, kCnstId);
        // Returning 1 from the lambda skips the row and goes on with the next; 0 would abandon the
        // whole load. A single bad row thus costs only itself.
        if (DropsUnstoredRow(state) || !IsAcceptableFileId(id))
            return 1;
        ExtConstant* constant = CreateConstant(set);
        if (constant == nullptr)
            return 1;
        constant->state = state;
        // A file id of 0 leaves the constant with the id it had after CreateConstant.
        if (id != 0)
            SetConstantId(constant, id);
        tq::SectionCellText(row, kCnstName, constant->name);
        tq::SectionCellText(row, kCnstType, constant->type);
        tq::SectionCellText(row, kCnstValue, constant->value);
        constant->reserved = FlagOf(row, kCnstReserved);
        return 1;
    });
}

// Works like the constants loader, but a row must also name a class the set knows, and the
// definition made is registered for the values table that follows. Rows that are skipped here
// leave their value rows without a definition, so those are skipped as well.
int LoadAttributeDefinitionsSection(HWND window, FileStream* stream, ExtendedAttributeSet* set) {
    if (stream == nullptr || set == nullptr)
        return 0;
    return ReadRows(window, stream, kDefinitions, BuildExtAttributeTypeLayout(), [&](const TableRecord* row) {
        const DWORD state = StateOf(row, kExatStatus);
        const LONG id = tq::SectionCellLong(row, kExatId);
        const auto classId = static_cast<DWORD>(tq::SectionCellLong(row, kExatClass));
        if (DropsUnstoredRow(state) || !IsAcceptableFileId(id) || FindObjectType(set, classId) == nullptr)
            return 1;
        AttributeDefinition* definition = CreateAttributeDefinition(set);
        if (definition == nullptr)
            return 1;
        definition->state = state;
        if (id != 0)
            SetAttributeDefinitionId(definition, id);
        tq::SectionCellText(row, kExatName, definition->name);
        tq::SectionCellText(row, kExatType, definition->type);
        tq::SectionCellText(row, kExatLabel, definition->label);
        tq::SectionCellText(row, kExatValue, definition->defaultValue);
        definition->reserved = FlagOf(row, kExatReserved);
        definition->classId = classId;
        // Registered under the id the definition ended up with, not the one in the row: the two
        // agree for a non-zero file id, and a row with id 0 goes by the id it got at creation.
        // This has to follow SetAttributeDefinitionId.
        RegisterDefinition(static_cast<LONG>(definition->id), definition);
        return 1;
    });
}

// Resolves each row in two steps: the attribute column gives the definition through the load-id
// map, then the definition's class decides how the object is found. A row that fails either step
// is dropped without a message and the load goes on.
int LoadAttributeValuesSection(HWND window, FileStream* stream, ExtendedAttributeSet* set) {
    if (stream == nullptr || set == nullptr)
        return 0;
    return ReadRows(window, stream, kValues, BuildExtAttributeValueLayout(), [&](const TableRecord* row) {
        const DWORD state = StateOf(row, kExavStatus);
        const LONG id = tq::SectionCellLong(row, kExavId);
        if (DropsUnstoredRow(state) || !IsAcceptableFileId(id))
            return 1;
        AttributeDefinition* definition = RegisteredDefinition(tq::SectionCellLong(row, kExavAttribute));
        if (definition == nullptr)
            return 1;
        ModelObjectHead* object = ValueObject(set, definition, tq::SectionCellLong(row, kExavObject));
        if (object == nullptr)
            return 1;
        AttributeValue* value = CreateAttributeValue(set, definition, object);
        if (value == nullptr)
            return 1;
        value->state = state;
        if (id != 0)
            SetAttributeValueId(value, id);
        tq::SectionCellText(row, kExavValue, value->text);
        return 1;
    });
}

// Goes through the tables at the current place in the stream, after any submodel tables, and stops
// at the values table or at the first table that is not one of the three. Returns 1 when none of
// them is there, which leaves the set empty. On a 0 the set holds whatever was read up to that
// point, since the old content is cleared first.
int LoadExtendedAttributeSections(HWND window, FileStream* stream, ExtendedAttributeSet* set) {
    if (stream == nullptr || set == nullptr)
        return 0;
    ClearExtendedAttributes(set);
    SkipSubModelTables(window, stream);
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(stream, name)) {
        if (std::strcmp(name, kConstants) == 0) {
            if (!LoadConstantsSection(window, stream, set))
                return 0;
        } else if (std::strcmp(name, kDefinitions) == 0) {
            if (!LoadAttributeDefinitionsSection(window, stream, set))
                return 0;
        } else if (std::strcmp(name, kValues) == 0) {
            // The values are the last table the writer puts out, so nothing of this set is looked
            // for after them.
            return LoadAttributeValuesSection(window, stream, set);
        } else {
            // The name line of a foreign table has been consumed by now; going back lets the
            // caller read that table from its start.
            RewindToTable(stream);
            return 1;
        }
    }
    return 1;
}

// ---- merging ----

int ConfirmConstantReplacement(HWND window, const ExtConstant* constant, const char* name, const char* type,
                               const char* newValue, int* replace) {
    // Set to "no" before anything else, so a caller that ignores the result or gets an early
    // return still finds a defined answer. The return value says whether to go on (1) or to stop
    // the merge (0); the Yes or No goes into replace.
    if (replace != nullptr)
        *replace = 0;
    if (constant == nullptr || replace == nullptr)
        return 1;
    SetTextVariable("NAME", name);
    SetTextVariable("TYPE", type);
    SetTextVariable("OLD", constant->value);
    SetTextVariable("NEW", newValue);
    const int pressed = ShowConfirmBox(window, IDS_EXA_ASK_REPLACE_CONSTANT, MB_YESNOCANCEL);
    // Zero is what a Windows message box returns when it could not be shown; it stops the merge
    // like Cancel instead of passing for a No.
    if (pressed == IDCANCEL || pressed == 0)
        return 0;
    *replace = pressed == IDYES ? 1 : 0;
    return 1;
}

// Answers in the same way as ConfirmConstantReplacement, but the question is given just the name;
// the type, label and default value passed in are not used.
int ConfirmDefinitionReplacement(HWND window, const AttributeDefinition* definition, const char* name,
                                 const char*, const char*, const char*, int* replace) {
    if (replace != nullptr)
        *replace = 0;
    if (definition == nullptr || replace == nullptr)
        return 1;
    SetTextVariable("NAME", name);
    const int pressed = ShowConfirmBox(window, IDS_EXA_ASK_REPLACE_DEFINITION, MB_YESNOCANCEL);
    if (pressed == IDCANCEL || pressed == 0)
        return 0;
    *replace = pressed == IDYES ? 1 : 0;
    return 1;
}

// Adds the constants of the file to those of the set. A constant is the same when name and type
// match, so the file id plays no part. With replace 0 an existing one is kept; with replace and
// ask set, the user is asked only where the values differ. Rows marked deleted are ignored, and
// Cancel ends the merge with 0, keeping what earlier rows changed.
int MergeConstantsSection(HWND window, FileStream* stream, ExtendedAttributeSet* set, int ask, int replace) {
    if (stream == nullptr || set == nullptr)
        return 0;
    return ReadRows(window, stream, kConstants, BuildConstantRecordLayout(), [&](const TableRecord* row) {
        const DWORD state = StateOf(row, kCnstStatus);
        if (state & EXT_ATTRIBUTE_DELETED)
            return 1;
        // The row is read into a scratch item first, because the lookup and the question need its
        // texts before anything in the set may change.
        ExtConstant read{};
        tq::SectionCellText(row, kCnstName, read.name);
        tq::SectionCellText(row, kCnstType, read.type);
        tq::SectionCellText(row, kCnstValue, read.value);
        ExtConstant* constant = FindConstant(set, read.name, read.type);
        if (constant != nullptr) {
            if (!replace)
                return 1;
            if (ask && std::strcmp(constant->value, read.value) != 0) {
                int yes = 0;
                if (!ConfirmConstantReplacement(window, constant, read.name, read.type, read.value, &yes))
                    return 0;
                if (!yes)
                    return 1;
            }
        } else {
            constant = CreateConstant(set);
            if (constant == nullptr)
                return 1;
            // Only a constant created here takes the state of the file; one that was already in
            // the set keeps its own state and id.
            constant->state = state;
        }
        // The copies fit because source and target are fields of the same struct type, and so have
        // the same sizes.
        std::strcpy(constant->name, read.name);
        std::strcpy(constant->type, read.type);
        std::strcpy(constant->value, read.value);
        constant->reserved = FlagOf(row, kCnstReserved);
        return 1;
    });
}

// Matches on class and name, so two classes may each have an attribute of the same name. The ids
// in the file and in the set are independent: if the file's definition 7 matches the set's
// definition 3, it is definition 3 that gets registered under 7, and a value row naming attribute
// 7 ends up there.
int MergeAttributeDefinitionsSection(HWND window, FileStream* stream, ExtendedAttributeSet* set, int ask,
                                     int replace) {
    if (stream == nullptr || set == nullptr)
        return 0;
    return ReadRows(window, stream, kDefinitions, BuildExtAttributeTypeLayout(), [&](const TableRecord* row) {
        const DWORD state = StateOf(row, kExatStatus);
        const LONG fileId = tq::SectionCellLong(row, kExatId);
        const auto classId = static_cast<DWORD>(tq::SectionCellLong(row, kExatClass));
        if ((state & EXT_ATTRIBUTE_DELETED) || !IsAcceptableFileId(fileId) ||
            FindObjectType(set, classId) == nullptr)
            return 1;
        AttributeDefinition read{};
        tq::SectionCellText(row, kExatName, read.name);
        tq::SectionCellText(row, kExatType, read.type);
        tq::SectionCellText(row, kExatLabel, read.label);
        tq::SectionCellText(row, kExatValue, read.defaultValue);
        AttributeDefinition* definition = FindAttributeDefinition(set, classId, read.name);
        if (definition != nullptr) {
            // Without replace the existing definition stays. With replace it is overwritten,
            // unless ask is set, a type, label or default value differs, and the user says No.
            bool keep = !replace;
            if (replace && ask &&
                (std::strcmp(definition->type, read.type) != 0 ||
                 std::strcmp(definition->label, read.label) != 0 ||
                 std::strcmp(definition->defaultValue, read.defaultValue) != 0)) {
                int yes = 0;
                if (!ConfirmDefinitionReplacement(window, definition, read.name, read.type, read.label,
                                                  read.defaultValue, &yes))
                    return 0;
                keep = !yes;
            }
            if (keep) {
                // The file's values still reach the definition kept.
                RegisterDefinition(fileId, definition);
                return 1;
            }
        } else {
            definition = CreateAttributeDefinition(set);
            if (definition == nullptr)
                return 1;
            definition->state = state;
        }
        std::strcpy(definition->name, read.name);
        std::strcpy(definition->type, read.type);
        std::strcpy(definition->label, read.label);
        std::strcpy(definition->defaultValue, read.defaultValue);
        definition->reserved = FlagOf(row, kExatReserved);
        definition->classId = classId;
        // Uses the id from the file, unlike the loader, because a definition in the set keeps its
        // own id here while the value rows still speak of the file's.
        RegisterDefinition(fileId, definition);
        return 1;
    });
}

// Relies on the ids registered by MergeAttributeDefinitionsSection. An object that already has a
// value for the definition keeps it unless replace is set; no question is asked here, so the ask
// argument has no name.
int MergeAttributeValuesSection(HWND window, FileStream* stream, ExtendedAttributeSet* set, int,
                                int replace) {
    if (stream == nullptr || set == nullptr)
        return 0;
    return ReadRows(window, stream, kValues, BuildExtAttributeValueLayout(), [&](const TableRecord* row) {
        const DWORD state = StateOf(row, kExavStatus);
        if (state & EXT_ATTRIBUTE_DELETED)
            return 1;
        AttributeDefinition* definition = RegisteredDefinition(tq::SectionCellLong(row, kExavAttribute));
        if (definition == nullptr)
            return 1;
        ModelObjectHead* object = ValueObject(set, definition, tq::SectionCellLong(row, kExavObject));
        if (object == nullptr)
            return 1;
        AttributeValue* value = FindAttributeValueOfObject(definition, object);
        if (value != nullptr && !replace)
            return 1;
        if (value == nullptr) {
            value = CreateAttributeValue(set, definition, object);
            if (value == nullptr)
                return 1;
            value->state = state;
        }
        tq::SectionCellText(row, kExavValue, value->text);
        return 1;
    });
}

// Returns 1 when something to merge was found and read, and 0 for a failure, a cancelled question
// or a stream whose next table is a foreign one. A caller cannot tell these cases apart by the
// result.
int MergeExtendedAttributeSections(HWND window, FileStream* stream, ExtendedAttributeSet* set, int withValues,
                                   int ask, int replace) {
    if (stream == nullptr || set == nullptr)
        return 0;
    SkipSubModelTables(window, stream);
    int found = 0;
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(stream, name)) {
        if (std::strcmp(name, kConstants) == 0) {
            if (!MergeConstantsSection(window, stream, set, ask, replace))
                return 0;
            found = 1;
        } else if (std::strcmp(name, kDefinitions) == 0) {
            if (!MergeAttributeDefinitionsSection(window, stream, set, ask, replace))
                return 0;
            found = 1;
            // Without values the merge is done at this point, and the stream stays just behind the
            // definitions table.
            if (!withValues)
                return 1;
        } else if (withValues && std::strcmp(name, kValues) == 0) {
            return MergeAttributeValuesSection(window, stream, set, ask, replace) ? 1 : 0;
        } else {
            // A values table also lands here when values are not wanted, for instance when it
            // comes right after the constants.
            RewindToTable(stream);
            return found;
        }
    }
    return found;
}

// ---- writing ----

namespace {

LONG ModelId(const ExtendedAttributeSet* set) {
    return set->model != nullptr ? set->model->id : 0;
}

// Items created and deleted in the same session are left out of the file. An item deleted after it
// had been stored is still written, with its deleted bit in the status column.
bool NeverStored(DWORD state) {
    return (state & EXT_ATTRIBUTE_NEW) && (state & EXT_ATTRIBUTE_DELETED);
}

// A value's object must still be there: a live model object, or a model.
bool IsWritableObject(const ModelObjectHead* object) {
    if (object == nullptr)
        return false;
    // Models are told apart first, as the cast to GraphicObject below is meant for the other
    // objects.
    if (object->kind & MODEL_OBJECT_KIND_MODEL)
        return true;
    return IsModelObjectHandleValid(static_cast<const GraphicObject*>(object)) != 0;
}

}  // namespace

int WriteConstantsSection(HWND, FileStream* stream, ExtendedAttributeSet* set) {
    if (stream == nullptr || set == nullptr)
        return 0;
    tq::SectionWriter section(stream, kConstants, BuildConstantRecordLayout());
    if (!section)
        return 0;
    TableRecord* row = section.row.get();
    // The set keeps the position of the walk itself, so it is put back to the start before the
    // loop, and again when a failed write leaves the loop early.
    RewindConstants(set);
    while (ExtConstant* constant = NextConstant(set)) {
        if (NeverStored(constant->state))
            continue;
        // The record is shared by all the rows, so the cells of the previous constant are cleared
        // before the new ones go in.
        ResetRecordCells(row);
        SetRecordCellInt(row, kCnstStatus, static_cast<INT>(constant->state));
        SetRecordCellLong(row, kCnstId, static_cast<LONG>(constant->id));
        SetRecordCellLong(row, kCnstModel, ModelId(set));
        SetRecordCellFromText(row, kCnstName, constant->name);
        SetRecordCellFromText(row, kCnstType, constant->type);
        SetRecordCellFromText(row, kCnstValue, constant->value);
        SetRecordCellInt(row, kCnstReserved, static_cast<INT>(constant->reserved));
        if (!WriteTableRow(stream, row)) {
            RewindConstants(set);
            return 0;
        }
    }
    return section.End();
}

int WriteAttributeDefinitionsSection(HWND, FileStream* stream, ExtendedAttributeSet* set) {
    if (stream == nullptr || set == nullptr)
        return 0;
    tq::SectionWriter section(stream, kDefinitions, BuildExtAttributeTypeLayout());
    if (!section)
        return 0;
    TableRecord* row = section.row.get();
    RewindAttributeDefinitions(set);
    while (AttributeDefinition* definition = NextAttributeDefinition(set)) {
        if (NeverStored(definition->state))
            continue;
        ResetRecordCells(row);
        SetRecordCellInt(row, kExatStatus, static_cast<INT>(definition->state));
        SetRecordCellLong(row, kExatId, static_cast<LONG>(definition->id));
        SetRecordCellLong(row, kExatModel, ModelId(set));
        SetRecordCellFromText(row, kExatName, definition->name);
        SetRecordCellFromText(row, kExatType, definition->type);
        SetRecordCellFromText(row, kExatLabel, definition->label);
        SetRecordCellFromText(row, kExatValue, definition->defaultValue);
        SetRecordCellInt(row, kExatClass, static_cast<INT>(definition->classId));
        SetRecordCellInt(row, kExatReserved, static_cast<INT>(definition->reserved));
        if (!WriteTableRow(stream, row)) {
            RewindAttributeDefinitions(set);
            return 0;
        }
    }
    return section.End();
}

// Walks the definitions and, inside each, its values. A definition that is not written takes its
// values with it, since on reading they would name an attribute id that no row defines. Both walks
// are rewound on a failed write, as both positions are kept outside this function.
int WriteAttributeValuesSection(HWND, FileStream* stream, ExtendedAttributeSet* set) {
    if (stream == nullptr || set == nullptr)
        return 0;
    tq::SectionWriter section(stream, kValues, BuildExtAttributeValueLayout());
    if (!section)
        return 0;
    TableRecord* row = section.row.get();
    RewindAttributeDefinitions(set);
    while (AttributeDefinition* definition = NextAttributeDefinition(set)) {
        if (NeverStored(definition->state))
            continue;
        RewindAttributeValues(definition);
        while (AttributeValue* value = NextAttributeValue(definition)) {
            if (NeverStored(value->state) || !IsWritableObject(value->object))
                continue;
            ResetRecordCells(row);
            SetRecordCellInt(row, kExavStatus, static_cast<INT>(value->state));
            SetRecordCellLong(row, kExavId, static_cast<LONG>(value->id));
            SetRecordCellLong(row, kExavModel, ModelId(set));
            // This id is the link the loader follows back to the definition, so it must be the
            // same one the definitions table was written with.
            SetRecordCellLong(row, kExavAttribute, static_cast<LONG>(definition->id));
            SetRecordCellFromText(row, kExavValue, value->text);
            SetRecordCellLong(row, kExavObject, value->object->id);
            if (!WriteTableRow(stream, row)) {
                RewindAttributeValues(definition);
                RewindAttributeDefinitions(set);
                return 0;
            }
        }
    }
    return section.End();
}

// The order matters: the loader stops after the values table and needs the definitions registered
// before it. The chain ends at the first section that fails, leaving the earlier ones in the
// stream.
int WriteExtendedAttributeSections(HWND window, FileStream* stream, ExtendedAttributeSet* set) {
    return WriteConstantsSection(window, stream, set) &&
                   WriteAttributeDefinitionsSection(window, stream, set) &&
                   WriteAttributeValuesSection(window, stream, set)
               ? 1
               : 0;
}

// Takes the presence of a constants table as the mark of such a file, searching past other tables
// to find it. On success the stream stands at the start of that table, ready for a load or merge;
// otherwise it is back where it was on entry, and the error box appears if asked for.
int IsExtendedAttributeFile(HWND window, FileStream* stream, int showError) {
    if (stream == nullptr)
        return 0;
    const long start = GetStreamPosition(stream);
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(stream, name)) {
        if (std::strcmp(name, kConstants) == 0) {
            RewindToTable(stream);
            return 1;
        }
    }
    SetStreamPosition(stream, start);
    if (showError)
        ShowErrorBox(window, IDS_EXA_NOT_A_DEFINITION_FILE);
    return 0;
}
