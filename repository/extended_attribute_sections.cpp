/*
 * Carries a model's constants, extended attributes and attribute values between the dictionary and
 * the model file, in both directions. On reading, each row is checked, copied into a record and
 * handed to one shared routine, which creates, updates, deletes, matches or compares it through a
 * small adapter for its kind. Attribute rows leave entries in maps kept for the run, and value
 * rows find their attribute there, so the attribute table has to come before the value table. The
 * maps are made before the first table is read and dropped after the closing steps. On writing,
 * rows go from a cursor to the file unmarked.
 */
#include "repository/extended_attribute_sections.h"
#include "repository/section_layouts.h"

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/messages/messages_window.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "repository/class_registry.h"
#include "repository/ext_attribute_comparison.h"
#include "repository/extracted_objects.h"
#include "repository/id_maps.h"
#include "repository/model_file_sections.h"
#include "repository/model_lookups.h"
#include "repository/object_designation.h"
#include "repository/run_questions.h"
#include "repository/section_cells.h"
#include "repository/section_keys.h"
#include "resources/repository_ids.h"

namespace {

// The dispatcher compares these names exactly, case included, with the name read from the file,
// and the writers put the same constants into it.
constexpr const char* kConstants = "QELCNST";
constexpr const char* kAttributes = "QELEXAT";
constexpr const char* kValues = "QELEXAV";

// Marks are bits a file row arrives with and may be combined: 3 is new and modified, 6 is modified
// and deleted.
constexpr std::int32_t kMarkNew = 1;
constexpr std::int32_t kMarkModified = 2;
constexpr std::int32_t kMarkDeleted = 4;
// Outcomes overwrite the marks in the same status field once a row is consolidated. They are
// single values, so callers compare them with ==, while marks are tested with &. The numbers 1, 2
// and 4 occur in both sets: which one a status holds depends on whether the row has been through
// ConsolidateRow yet.
constexpr std::int32_t kUnchanged = 0;
constexpr std::int32_t kCreated = 1;
constexpr std::int32_t kUpdated = 2;
constexpr std::int32_t kDeleted = 4;
constexpr std::int32_t kSkipped = 8;

// An answer other than these two is taken as consent to update.
constexpr int kAnswerCancel = 2;
constexpr int kAnswerNo = 7;

// What one run remembers across the three tables. The sets ending in Seen hold ids as they stand
// after consolidation, while the sets of rows hold ids as the file gives them.
struct RunMaps {
    std::set<LONG> constantsSeen;
    // The file ids of the constant and value rows read: a second row with one of them
    // would be taken for the first.
    std::set<LONG> constantRows, valueRows;
    // Owns the entries. The second map points into this one, which works because a std::map does
    // not move its nodes when others are inserted.
    std::map<LONG, FileExtAttributeEntry> attributes;  // by file id
    std::map<LONG, const FileExtAttributeEntry*> attributesByDictId;
    std::set<LONG> valuesSeen;
    // The dictionary's values the run updated or deleted: what the model's rows read before
    // says of them no longer holds.
    std::set<LONG> valuesWritten;
};

// A null pointer means that no run is under way. The lookups then find nothing and the marking
// functions do nothing.
struct ExtAttributeSectionState {
    std::unique_ptr<RunMaps> maps;
};
// A local static is built on first use, so it does not depend on the order in which other globals
// are set up.
ExtAttributeSectionState& State() {
    static ExtAttributeSectionState state;
    return state;
}

using Column = tq::LayoutColumn;

void SetText(const char* name, const std::string& text) {
    SetVariable(name, VAR_TEXT, text.c_str());
}

// The format must hold exactly one %ld. The cast makes the argument a long whatever type LONG is
// on the platform.
std::string Number(const char* format, LONG value) {
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<long>(value));
    return text;
}

// Gives an empty text when the string cannot be loaded, so messages lack a name then instead of
// failing.
std::string LoadText(UINT id) {
    char buffer[256];
    return LoadString(nullptr, id, buffer, sizeof buffer) > 0 ? buffer : "";
}

// The part of the state machine that is the same for the three kinds. ops supplies the
// kind's existence test, lookup by key, question, insert, update and delete.
struct RowOps {
    virtual ~RowOps() = default;
    // Asks about the id the record holds at that moment, within the model, and not about its key.
    virtual int Exists() = 0;
    // 1 with found id 0 when no row has the key, 0 on an error; the value is the dictionary's.
    virtual int FindByKey(LONG* id, char* value) = 0;
    virtual int Ask(RunContext* run, const char* dictionaryValue) = 0;
    virtual int Insert() = 0;
    virtual int Update() = 0;
    virtual int Delete() = 0;
    virtual int Compare() = 0;
    // Status and Id point into the caller's record, so what the shared code sets there is what the
    // section reader sees afterwards.
    virtual std::int32_t* Status() = 0;
    virtual std::int32_t* Id() = 0;
};

// Settles a row by its key instead of its id: no match inserts it, a match asks the user first.
// Take a row with id 12 whose key the dictionary holds under 40: on consent the record's id
// becomes 40, its status becomes 2 and row 40 is updated. Returns 0 on a failed lookup or write
// and on a cancelled question.
int MatchByKey(HWND, RunContext* run, RowOps& ops) {
    LONG found = 0;
    // Room for the 80 characters of the VALE column and the terminator.
    char value[81] = {};
    if (!ops.FindByKey(&found, value)) {
        return 0;
    }
    if (found == 0) {
        *ops.Status() = kCreated;
        return ops.Insert();
    }
    // The question shows the dictionary's present value, so that the user sees what an update
    // would replace.
    const int answer = ops.Ask(run, value);
    if (answer == kAnswerCancel) {
        return 0;
    }
    *ops.Id() = found;
    // By now the id is the dictionary's, also when the answer is no. Values that follow an
    // attribute left as it was still need that id to reach the right row.
    if (answer == kAnswerNo) {
        *ops.Status() = kUnchanged;
        return 1;
    }
    *ops.Status() = kUpdated;
    return ops.Update();
}

// Decides what becomes of one row from the run's mode, its sub-mode and the row's marks, in that
// order. On success the outcome is in the record's status, except in a simulation, which leaves
// the record untouched. Returns 0 to stop the section.
int ConsolidateRow(HWND hwnd, RunContext* run, RowOps& ops) {
    if (run == nullptr) {
        return 0;
    }
    if (run->mode == kRunModeSimulate) {
        return 1;
    }
    // Keeps the three marks and drops higher bits, so the switch below has eight possible values.
    std::int32_t s = *ops.Status() & 7;
    if (run->mode == kRunModeCompare) {
        // A row the file deletes is no difference, as for an object: what the dictionary
        // still holds of it is missing from the file.
        if (s & kMarkDeleted) {
            *ops.Status() = kDeleted;
            return 1;
        }
        // The comparison is given the record with its marks still in place and writes its own
        // result into it.
        return ops.Compare();
    }
    // In these two sub-modes the file's ids say nothing about the dictionary's rows. A row marked
    // deleted is therefore passed over: its id could belong to something else.
    if (run->subMode == kRunSubModeNewModel || run->subMode == kRunSubModeMatchedByKey) {
        if (s & kMarkDeleted) {
            *ops.Status() = kSkipped;
            return 1;
        }
        // Inserts without a lookup by key, whatever the other marks say.
        if (run->subMode == kRunSubModeNewModel) {
            *ops.Status() = kCreated;
            return ops.Insert();
        }
        // Adding the mark sends the row to the key match below and past the test by id: 0 becomes
        // 1 and 2 becomes 3, both of which end in MatchByKey.
        s |= kMarkNew;
    }
    switch (s) {
        case 0:
        case kMarkModified: {
            // A row that is not marked new should be in the dictionary under its id. When it is
            // not, its key is tried, so even an unmarked row can be inserted or can lead to an
            // update.
            const int exists = ops.Exists();
            if (!exists) {
                return MatchByKey(hwnd, run, ops);
            }
            // An unmarked row that exists is left alone without comparing its contents with the
            // dictionary's.
            if (s == 0) {
                *ops.Status() = kUnchanged;
                return 1;
            }
            *ops.Status() = kUpdated;
            return ops.Update();
        }
        case kMarkNew:
        case kMarkNew | kMarkModified:
            return MatchByKey(hwnd, run, ops);
        case kMarkDeleted:
        case kMarkDeleted | kMarkModified:
            // Deleting a row that is already gone counts as skipped, not as an error.
            if (ops.Exists()) {
                *ops.Status() = kDeleted;
                return ops.Delete();
            }
            *ops.Status() = kSkipped;
            return 1;
        // Reached by 5 and 7, where a row is marked both new and deleted: there is nothing to
        // create and nothing to remove.
        default:
            *ops.Status() = kSkipped;
            return 1;
    }
}

// Adapter for a constant, whose key is its name and type. It borrows the caller's record and lives
// for a single call of ConsolidateRow.
struct ConstantOps : RowOps {
    ConstantOps(HWND w, LONG m, ConstantRecord* r) : hwnd(w), model(m), row(r) {}
    int Exists() override { return tq::ConstantOfModelExists(hwnd, model, row->id); }
    int FindByKey(LONG* id, char* value) override {
        return FindConstantByKey(hwnd, model, row->name, row->type, id, value);
    }
    // The variables have to be set before the question is asked, as they supply the details its
    // text refers to.
    int Ask(RunContext* run, const char* value) override {
        SetText("@OBJTNAME", row->name);
        SetText("@OBJTTYPE", row->type);
        SetText("@OBJTVALU", value);
        return AskConfirmWithAll(hwnd, run, IDS_ASK_UPDATE_CONSTANT);
    }
    int Insert() override { return InsertConstant(hwnd, model, row); }
    int Update() override { return UpdateConstant(hwnd, row); }
    int Delete() override { return DeleteConstant(hwnd, row->id); }
    int Compare() override { return CompareConstant(hwnd, model, row); }
    std::int32_t* Status() override { return &row->status; }
    std::int32_t* Id() override { return &row->id; }
    HWND hwnd;
    LONG model;
    ConstantRecord* row;
};

// Adapter for an attribute, whose key is its class and name: two classes may each have an
// attribute of the same name.
struct AttributeOps : RowOps {
    AttributeOps(HWND w, LONG m, ExtAttributeRecord* r) : hwnd(w), model(m), row(r) {}
    int Exists() override { return tq::ExtAttributeOfModelExists(hwnd, model, row->id); }
    int FindByKey(LONG* id, char* value) override {
        return FindExtAttributeByKey(hwnd, model, row->classId, row->name, id, value);
    }
    int Ask(RunContext* run, const char* value) override {
        SetText("@OBJTNAME", row->name);
        SetText("@OBJTTYPE", tq::ExtAttributeClassName(row->classId));
        SetText("@OBJTVALU", value);
        return AskConfirmWithAll(hwnd, run, IDS_ASK_UPDATE_EXT_ATTRIBUTE);
    }
    int Insert() override { return InsertExtAttribute(hwnd, model, row); }
    int Update() override { return UpdateExtAttribute(hwnd, row); }
    int Delete() override { return DeleteExtAttribute(hwnd, row->id); }
    int Compare() override { return CompareExtAttribute(hwnd, model, row); }
    std::int32_t* Status() override { return &row->status; }
    std::int32_t* Id() override { return &row->id; }
    HWND hwnd;
    LONG model;
    ExtAttributeRecord* row;
};

// Adapter for a value. Its key is the pair of attribute and object, both given as dictionary ids,
// since the record itself holds neither. For a value of the model itself the object is the model's
// id.
struct ValueOps : RowOps {
    ValueOps(HWND w, LONG m, ExtAttributeValueRecord* r, LONG a, LONG o, int level)
        : hwnd(w), model(m), row(r), attribute(a), object(o), modelLevel(level) {}
    int Exists() override { return tq::ExtAttributeValueOfModelExists(hwnd, model, row->id); }
    int FindByKey(LONG* id, char* value) override {
        return FindExtAttributeValueByKey(hwnd, model, attribute, object, id, value);
    }
    int Ask(RunContext* run, const char* value) override {
        SetText("@OBJTEXAT", tq::ExtAttributeNameOfRun(attribute));
        SetText("@OBJTVALU", value);
        // A value of the model has a question of its own that names no object, so the object's
        // designation is not worked out for it.
        if (modelLevel) {
            return AskConfirmWithAll(hwnd, run, IDS_ASK_UPDATE_MODEL_VALUE);
        }
        SetText("@OBJTOBJT", tq::ExtAttributeValueObject(object));
        return AskConfirmWithAll(hwnd, run, IDS_ASK_UPDATE_OBJECT_VALUE);
    }
    int Insert() override { return InsertExtAttributeValue(hwnd, model, row, attribute, object); }
    int Update() override { return UpdateExtAttributeValue(hwnd, row, attribute, object); }
    int Delete() override { return DeleteExtAttributeValue(hwnd, row->id); }
    int Compare() override {
        return CompareExtAttributeValue(hwnd, model, row, attribute, object, modelLevel);
    }
    std::int32_t* Status() override { return &row->status; }
    std::int32_t* Id() override { return &row->id; }
    HWND hwnd;
    LONG model;
    ExtAttributeValueRecord* row;
    LONG attribute;
    LONG object;
    int modelLevel;
};

// A whole number with an optional sign that fits 32 bits; 0 is not an object.
bool ObjectNumber(const char* text, LONG* number) {
    const char* digits = (*text == '-' || *text == '+') ? text + 1 : text;
    // This test has to precede the conversion, because strtoll by itself would skip leading blanks
    // and stop quietly at the first other character, reading "12a" as 12. A lone sign and an empty
    // text are refused here too.
    if (*digits == '\0' || std::strspn(digits, "0123456789") != std::strlen(digits)) {
        return false;
    }
    // strtoll reports overflow through errno but does not clear it, so an earlier error would
    // otherwise look like one of this conversion.
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    // "2147483647" passes and "2147483648" does not. The caller's number is left as it was on a
    // refusal.
    if (errno != 0 || value < INT32_MIN || value > INT32_MAX || value == 0) {
        return false;
    }
    *number = static_cast<LONG>(value);
    return true;
}

// Opens the section when it is the table whose name was just read: its layout and row.
struct SectionReader {
    // Takes ownership of the layout. The row stays null when the layout is missing or the columns
    // cannot be read, and that is what the bool conversion tests.
    SectionReader(FileStream* s, const char* n, RecordTable* l) : stream(s), name(n), layout(l) {
        if (layout && ReadTableColumns(stream, name, layout.get())) {
            row.reset(NewTableRecord(layout.get()));
        }
    }
    explicit operator bool() const { return row != nullptr; }
    // The same row object is filled on each read, so a caller must copy what it needs before
    // asking for the next row.
    tq::RowRead Next() { return tq::ReadTableRowChecked(stream, name, row.get()); }
    FileStream* stream;
    const char* name;
    // Declared before the row so that it is destroyed after it: the row was made from this layout.
    tq::RecordTablePtr layout;
    tq::TableRecordPtr row;
};

// A row with a value that does not fit is left aside, with its warning line.
void LeaveRowAside(HWND hwnd, const char* section, const TableRecord* row, int idColumn) {
    tq::WarnSectionRow(hwnd, IDS_SECTION_ROW_DOES_NOT_FIT, section, tq::SectionRowNumber(row, idColumn));
}

// A row whose id an earlier row of its table already gave (0 is a new row's) is left aside,
// with its warning line: it would be taken for the other.
bool LeaveRepeatedRowAside(HWND hwnd, const char* section, LONG id, bool repeated) {
    if (id == 0 || !repeated) {
        return false;
    }
    tq::WarnSectionRow(hwnd, IDS_SECTION_ROW_REPEATED, section, std::to_string(id));
    return true;
}

// A row whose key (its name with the type or the class) an earlier row of its table took,
// as the file gives it or through a name cut to its column, is left aside with its warning
// line: the run would match one to the other. Otherwise its key is noted, unless the file
// deletes the row.
bool LeaveKeyTakenAside(HWND hwnd, const char* section, LONG id, std::int32_t status,
                        const std::vector<tq::CutSectionValue>& cut, int nameColumn, tq::SectionKeys* keys,
                        const std::string& key) {
    if ((status & kMarkDeleted) != 0) {
        return false;
    }
    // A cut name may equal another one merely because its end is gone, so the key table is told of
    // the cut both when testing and when noting.
    const bool nameCut = tq::IsSectionValueCut(cut, nameColumn);
    // Clash gives the id of the warning to write, or 0 when the key is free.
    if (const UINT line = keys->Clash(key, nameCut, tq::SectionKeys::Kind::Name)) {
        tq::WarnSectionRow(hwnd, line, section, std::to_string(id));
        return true;
    }
    keys->Take(key, nameCut);
    return false;
}

// Whether the id was not read yet in the set's table, noting it.
bool FirstRowOf(std::set<LONG> RunMaps::*rows, LONG id) {
    // Both tests and records, so it must be called once per row. The pointer to member chooses the
    // set. Without a run's maps, a row counts as the first. A second row with id 0 is reported as
    // repeated here, and LeaveRepeatedRowAside then lets it through.
    return !State().maps || (State().maps.get()->*rows).insert(id).second;
}

// The end of a section's rows: only "/END_TABLE" ends it whole.
int SectionEnd(tq::RowRead read) {
    return read == tq::RowRead::kEndOfTable ? 1 : 0;
}

// Begins a section with its layout and row; null parts when it could not.
struct SectionWriter {
    // Takes ownership of the layout and writes the section's opening in the order the chain gives:
    // table, columns, start of data. A failure at one step stops the rest and leaves the row null,
    // though what was written before it stays in the stream.
    SectionWriter(FileStream* s, const char* n, RecordTable* l) : stream(s), name(n), layout(l) {
        if (layout && WriteBeginTable(stream, name) && WriteTableColumns(stream, layout.get()) &&
            WriteBeginData(stream, name)) {
            row.reset(NewTableRecord(layout.get()));
        }
    }
    explicit operator bool() const { return row != nullptr; }
    FileStream* stream;
    const char* name;
    tq::RecordTablePtr layout;
    tq::TableRecordPtr row;
};

}  // namespace

namespace tq {

// A registered class whose name string cannot be loaded gives an empty text, not the "#" form.
std::string ExtAttributeClassName(LONG classId) {
    const ClassRecord* cls = FindClassRecord(static_cast<std::uint32_t>(classId));
    if (cls != nullptr) {
        return LoadText(cls->nameStringId);
    }
    return Number("#%ld", classId);
}

// Depends on the attribute table having been read in this run. The name is put in quotes, the id
// form is not.
std::string ExtAttributeNameOfRun(LONG attributeId) {
    if (const FileExtAttributeEntry* entry = FindFileExtAttributeByDictId(attributeId)) {
        return std::string("\"") + entry->name + "\"";
    }
    return Number("#%ld", attributeId);
}

std::string ExtAttributeValueObject(LONG objectId) {
    const IdMapEntry* entry = FindIdMappingByDictId(objectId, 0);
    if (entry == nullptr) {
        return Number("object #%ld", objectId);
    }
    // The three extra fields of the id map hold the parents' ids. How many of them count depends
    // on the class, so the count starts at 0 and is worked out from them in the next step.
    ParentIds parents{entry->extra1, entry->extra2, entry->extra3, 0};
    parents.count =
        GetClassParentCount(static_cast<std::uint32_t>(entry->classId), parents.p1, parents.p2, parents.p3);
    char text[kDesignationChars] = {};
    if (!FormatObjectDesignation(static_cast<std::uint32_t>(entry->classId), entry->name, entry->code,
                                 objectId, text, sizeof text, &parents, "%@THE%", 0)) {
        return Number("object #%ld", objectId);
    }
    return text;
}

}  // namespace tq

// The reader and the writer both build their table from this layout, so changing a column changes
// what is written and what is expected on reading together.
RecordTable* BuildConstantRecordLayout() {
    static const Column kColumns[] = {
        {"@", CELL_INT, 5},      {"CNST", CELL_LONG, 8},  {"MODL", CELL_LONG, 8}, {"NAME", CELL_TEXT, 30},
        {"TYPE", CELL_TEXT, 20}, {"VALE", CELL_TEXT, 80}, {"RSRV", CELL_INT, 1},
    };
    return tq::BuildSectionLayout(kColumns);
}

// A name has 30 characters here, the same limit used when it is copied into the run's entry for
// the attribute.
RecordTable* BuildExtAttributeTypeLayout() {
    static const Column kColumns[] = {
        {"@", CELL_INT, 5},      {"EXAT", CELL_LONG, 8},  {"MODL", CELL_LONG, 8},
        {"NAME", CELL_TEXT, 30}, {"TYPE", CELL_TEXT, 20}, {"LABL", CELL_TEXT, 80},
        {"VALE", CELL_TEXT, 80}, {"TOBJ", CELL_INT, 5},   {"RSRV", CELL_INT, 1},
    };
    return tq::BuildSectionLayout(kColumns);
}

// A value has no name of its own. It refers to its attribute and its object by number, and the
// reader has to translate both numbers into the dictionary's.
RecordTable* BuildExtAttributeValueLayout() {
    static const Column kColumns[] = {
        {"@", CELL_INT, 5},     {"EXAV", CELL_LONG, 8},  {"MODL", CELL_LONG, 8},
        {"EXAT", CELL_LONG, 8}, {"VALE", CELL_TEXT, 80}, {"OBJT", CELL_LONG, 8},
    };
    return tq::BuildSectionLayout(kColumns);
}

// Keeps maps that already exist, with what they hold. To start empty, they must have been freed
// first.
int InitExtAttributeRunMaps() {
    if (!State().maps) {
        State().maps = std::make_unique<RunMaps>();
    }
    return 1;
}

// Entries handed out by the two attribute lookups point into the maps and must not be used after
// this.
void FreeExtAttributeRunMaps() {
    State().maps.reset();
}

void MarkConstantSeen(LONG id) {
    if (State().maps) {
        State().maps->constantsSeen.insert(id);
    }
}

// Expects the id the record had after consolidation, not the one in the file. Without a run's maps
// the answer is false.
bool IsConstantSeen(LONG id) {
    return State().maps && State().maps->constantsSeen.count(id) != 0;
}

// Files the entry under both its ids. The entry is copied, so the caller's own may go out of
// scope. A later entry with the same file id replaces the contents of the earlier one at the same
// address.
void RememberFileExtAttribute(const FileExtAttributeEntry& entry) {
    if (!State().maps) {
        return;
    }
    auto [at, added] = State().maps->attributes.insert_or_assign(entry.fileId, entry);
    (void)added;
    State().maps->attributesByDictId[entry.dictId] = &at->second;
}

// Null means the file gave no such attribute, or that its row was left aside. Otherwise the entry
// stays the map's property.
const FileExtAttributeEntry* FindFileExtAttribute(LONG fileId) {
    if (!State().maps) {
        return nullptr;
    }
    auto at = State().maps->attributes.find(fileId);
    return at == State().maps->attributes.end() ? nullptr : &at->second;
}

// Goes by the dictionary's id, for code that has left the file's numbering behind, such as the
// wording of messages.
const FileExtAttributeEntry* FindFileExtAttributeByDictId(LONG dictId) {
    if (!State().maps) {
        return nullptr;
    }
    auto at = State().maps->attributesByDictId.find(dictId);
    return at == State().maps->attributesByDictId.end() ? nullptr : at->second;
}

void MarkExtAttributeValueSeen(LONG id) {
    if (State().maps) {
        State().maps->valuesSeen.insert(id);
    }
}

bool IsExtAttributeValueSeen(LONG id) {
    return State().maps && State().maps->valuesSeen.count(id) != 0;
}

// Wraps the record for the shared routine. The record's id and status may differ on return, so a
// caller that needs the file's id must keep it beforehand.
int ConsolidateConstant(HWND hwnd, RunContext* run, LONG modelId, ConstantRecord* record) {
    if (record == nullptr) {
        return 0;
    }
    ConstantOps ops(hwnd, modelId, record);
    return ConsolidateRow(hwnd, run, ops);
}

int ConsolidateExtAttribute(HWND hwnd, RunContext* run, LONG modelId, ExtAttributeRecord* record) {
    if (record == nullptr) {
        return 0;
    }
    AttributeOps ops(hwnd, modelId, record);
    return ConsolidateRow(hwnd, run, ops);
}

// The attribute and object must already be dictionary ids, because they form the key and are
// passed on to the insert and the update.
int ConsolidateExtAttributeValue(HWND hwnd, RunContext* run, LONG modelId, ExtAttributeValueRecord* record,
                                 LONG attributeId, LONG objectId, int modelLevel) {
    if (record == nullptr) {
        return 0;
    }
    ValueOps ops(hwnd, modelId, record, attributeId, objectId, modelLevel);
    return ConsolidateRow(hwnd, run, ops);
}

// Reads the constants table to its end, consolidating row by row. Rows that fail a check are left
// aside with a warning and reading goes on, while a failed or cancelled consolidation ends the
// section with 0. Rows handled before that are not taken back here.
int ReadConstantSection(HWND hwnd, RunContext* run, FileStream* stream, const ObjectHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    SectionReader section(stream, kConstants, BuildConstantRecordLayout());
    if (!section) {
        return 0;
    }
    // The keys of the constants taken: a name and type must not stand for two.
    tq::SectionKeys keys;
    tq::RowRead read;
    while ((read = section.Next()) == tq::RowRead::kRow) {
        const TableRecord* row = section.row.get();
        // Comes before the cells are copied, because the reserved cell is narrowed to 16 bits
        // below and a larger number would change without a word.
        if (!tq::SectionRowFits(row, {kCnstStatus, kCnstReserved})) {
            LeaveRowAside(hwnd, kConstants, row, kCnstId);
            continue;
        }
        // Warns of the cut values and also returns them: the key check below needs to know whether
        // the name was one of them.
        const std::vector<tq::CutSectionValue> cut = tq::WarnCutSectionValues(
            hwnd, kConstants, std::to_string(tq::SectionCellLong(row, kCnstId)), row);
        ConstantRecord r{};
        r.status = tq::SectionCellLong(row, kCnstStatus);
        r.id = tq::SectionCellLong(row, kCnstId);
        tq::SectionCellText(row, kCnstName, r.name);
        tq::SectionCellText(row, kCnstType, r.type);
        tq::SectionCellText(row, kCnstValue, r.value);
        r.reserved = static_cast<std::int16_t>(tq::SectionCellLong(row, kCnstReserved));
        // The repeated id is tested first and ends the condition, so a row left aside for it does
        // not take a key that a later row could rightly use.
        if (LeaveRepeatedRowAside(hwnd, kConstants, r.id, !FirstRowOf(&RunMaps::constantRows, r.id)) ||
            LeaveKeyTakenAside(hwnd, kConstants, r.id, r.status, cut, kCnstName, &keys,
                               r.name[0] != '\0' ? tq::SectionKeys::Key({r.name, r.type}) : "")) {
            continue;
        }
        // A cancelled question comes back as 0 just as a failed write does.
        if (!ConsolidateConstant(hwnd, run, model->id, &r)) {
            return 0;
        }
        // The id is the one left by consolidation: a file row 12 matched to dictionary row 40
        // marks 40. A deleted row stays unmarked, which in a comparison leaves it among those
        // missing from the file.
        if (r.status != kDeleted) {
            MarkConstantSeen(r.id);
        }
    }
    return SectionEnd(read);
}

// Works like the constants reader, but also leaves an entry for each row it consolidates, whatever
// the outcome. Values need to know that their attribute was deleted or skipped as much as that it
// was kept.
int ReadExtAttributeSection(HWND hwnd, RunContext* run, FileStream* stream, const ObjectHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    SectionReader section(stream, kAttributes, BuildExtAttributeTypeLayout());
    if (!section) {
        return 0;
    }
    // The keys of the attributes taken: a name and class must not stand for two.
    tq::SectionKeys keys;
    tq::RowRead read;
    while ((read = section.Next()) == tq::RowRead::kRow) {
        const TableRecord* row = section.row.get();
        if (!tq::SectionRowFits(row, {kExatStatus, kExatClass, kExatReserved})) {
            LeaveRowAside(hwnd, kAttributes, row, kExatId);
            continue;
        }
        const std::vector<tq::CutSectionValue> cut = tq::WarnCutSectionValues(
            hwnd, kAttributes, std::to_string(tq::SectionCellLong(row, kExatId)), row);
        ExtAttributeRecord r{};
        r.classId = tq::SectionCellLong(row, kExatClass);
        r.status = tq::SectionCellLong(row, kExatStatus);
        r.id = tq::SectionCellLong(row, kExatId);
        // Consolidation can replace r.id with the dictionary's id, and the values in the file
        // still refer to this one.
        const std::int32_t fileId = r.id;
        tq::SectionCellText(row, kExatName, r.name);
        tq::SectionCellText(row, kExatType, r.type);
        tq::SectionCellText(row, kExatLabel, r.label);
        tq::SectionCellText(row, kExatValue, r.value);
        r.reserved = static_cast<std::int16_t>(tq::SectionCellLong(row, kExatReserved));
        // Values name their attribute by this id: a second definition under it would take
        // the first one's values.
        if (LeaveRepeatedRowAside(hwnd, kAttributes, fileId, FindFileExtAttribute(fileId) != nullptr) ||
            LeaveKeyTakenAside(
                hwnd, kAttributes, fileId, r.status, cut, kExatName, &keys,
                r.name[0] != '\0' ? tq::SectionKeys::Key({std::to_string(r.classId), r.name}) : "")) {
            continue;
        }
        if (!ConsolidateExtAttribute(hwnd, run, model->id, &r)) {
            return 0;
        }
        // Ties the two numberings together. If file attribute 7 was matched to dictionary row 31,
        // a value naming 7 is later stored under 31.
        FileExtAttributeEntry entry{};
        entry.status = r.status;
        entry.fileId = fileId;
        entry.dictId = r.id;
        entry.classId = r.classId;
        // Marks an attribute whose values are numbers of objects. Both conditions are needed: the
        // type's text alone, compared without regard to case, is not enough when the reserved
        // field is 0.
        entry.objectReference = r.reserved != 0 && strcasecmp(r.type, "(Object)") == 0;
        CopyStringN(entry.name, r.name, 30);
        RememberFileExtAttribute(entry);
    }
    return SectionEnd(read);
}

// Reads the values after translating what they refer to: the attribute through the run's entries,
// the owner through the run's objects and, for an attribute that refers to objects, the number in
// the value itself. A row whose references lead nowhere is left aside before it can touch the
// dictionary.
int ReadExtAttributeValueSection(HWND hwnd, RunContext* run, FileStream* stream, const ObjectHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    SectionReader section(stream, kValues, BuildExtAttributeValueLayout());
    if (!section) {
        return 0;
    }
    // The attribute and object of each value taken: a second value of the attribute for the
    // object would replace the first.
    std::set<std::pair<LONG, LONG>> valued;
    tq::RowRead read;
    while ((read = section.Next()) == tq::RowRead::kRow) {
        const TableRecord* row = section.row.get();
        if (!tq::SectionRowFits(row, {kExavStatus})) {
            LeaveRowAside(hwnd, kValues, row, kExavId);
            continue;
        }
        const LONG valueId = tq::SectionCellLong(row, kExavId);
        if (LeaveRepeatedRowAside(hwnd, kValues, valueId, !FirstRowOf(&RunMaps::valueRows, valueId))) {
            continue;
        }
        const std::string label = std::to_string(valueId);
        tq::WarnCutSectionValues(hwnd, kValues, label, row);
        // The marks as the file gave them. r.status may gain a delete mark below, and the warnings
        // about lost rows need to know what the file itself asked for.
        const auto marks = static_cast<DWORD>(tq::SectionCellLong(row, kExavStatus));
        // An attribute or owner the file does not hold is said. A value goes quietly with an
        // attribute or owner the run deletes, and stays as it was with one it leaves as it was;
        // with one it skips, what the file adds or changes in it is lost, and said.
        const FileExtAttributeEntry* attribute =
            FindFileExtAttribute(tq::SectionCellLong(row, kExavAttribute));
        if (attribute == nullptr) {
            tq::WarnSectionRow(hwnd, IDS_SECTION_ROW_WITHOUT_PARENT, kValues, label);
            continue;
        }
        if (attribute->status == kSkipped || attribute->status == kDeleted) {
            if (attribute->status == kSkipped) {
                tq::WarnRowLostWithSkippedParent(hwnd, kValues, label, marks);
            }
            continue;
        }
        // An attribute defined on the model's own class has the model as its owner, so the row's
        // object cell is not looked at and the model's id is used.
        const int modelLevel = attribute->classId == model->classId ? 1 : 0;
        LONG objectId = model->id;
        if (!modelLevel) {
            const IdMapEntry* object = nullptr;
            std::int64_t id = 0;
            const RunObjectState state =
                FindRunObject(tq::SectionCellLong(row, kExavObject), attribute->classId, &object, &id);
            if (state == RunObjectState::Unknown) {
                tq::WarnSectionRow(hwnd, IDS_SECTION_ROW_WITHOUT_PARENT, kValues, label);
                continue;
            }
            // A skipped owner with an id is one the dictionary has, and its value simply stays as
            // it was. With id 0 there is nothing to attach the value to, so the loss is reported.
            if (state != RunObjectState::Kept) {
                if (state == RunObjectState::Skipped && id == 0) {
                    tq::WarnRowLostWithSkippedParent(hwnd, kValues, label, marks);
                }
                continue;
            }
            objectId = static_cast<LONG>(id);
        }
        ExtAttributeValueRecord r{};
        r.status = tq::SectionCellLong(row, kExavStatus);
        r.id = tq::SectionCellLong(row, kExavId);
        tq::SectionCellText(row, kExavValue, r.value);
        // An object value names an object the run keeps, by its dictionary id. One that names no
        // object is left aside, and one that names an object the run deletes goes with it, each
        // with its line; a comparison, which deletes nothing, passes over the second quietly. A
        // value the file deletes goes whatever it names.
        LONG number = 0;
        if (attribute->objectReference && (r.status & kMarkDeleted) == 0 && ObjectNumber(r.value, &number)) {
            const IdMapEntry* target = nullptr;
            std::int64_t targetId = 0;
            const RunObjectState state = FindRunObject(number, 0, &target, &targetId);
            if (state == RunObjectState::Unknown) {
                tq::WarnSectionNumberDropped(hwnd, IDS_SECTION_VALUE_NAMES_NOTHING, kValues, label, "VALE",
                                             number);
                continue;
            }
            if (state == RunObjectState::Deleted) {
                if (run->mode != kRunModeCompare) {
                    tq::WarnSectionNumberDropped(hwnd, IDS_SECTION_VALUE_NAMES_DELETED, kValues, label,
                                                 "VALE", number);
                }
                // Turns the row into a deletion. An unmarked row, 0, becomes 4 and its value is
                // deleted if the dictionary has it. A new one, 1, becomes 5 and ends as skipped.
                r.status |= kMarkDeleted;
            } else if (targetId == 0) {
                // The object named was not deleted, but it has no dictionary id either, so there
                // is no number to store in its place.
                tq::WarnRowLostWithSkippedParent(hwnd, kValues, label, marks);
                continue;
            } else {
                // Replaces the file's number with the dictionary's: a value "120" becomes "57"
                // when object 120 of the file is 57 in the dictionary. Stored as it came, it would
                // name some other object or none.
                std::snprintf(r.value, sizeof r.value, "%ld", static_cast<long>(targetId));
            }
        }
        // Tested last, so that a row left aside above does not claim the pair. The pair uses
        // dictionary ids, the same ones that form the key. A row to be deleted neither claims a
        // pair nor is refused for one.
        if ((r.status & kMarkDeleted) == 0 && !valued.emplace(attribute->dictId, objectId).second) {
            tq::WarnSectionRow(hwnd, IDS_SECTION_VALUE_REPEATED, kValues, label);
            continue;
        }
        if (!ConsolidateExtAttributeValue(hwnd, run, model->id, &r, attribute->dictId, objectId,
                                          modelLevel)) {
            return 0;
        }
        if (r.status != kDeleted) {
            MarkExtAttributeValueSeen(r.id);
        }
        // Uses the id after consolidation, which is the dictionary's for a row matched by key. The
        // closing sweep goes by these ids to tell which of its rows are out of date.
        if ((r.status == kUpdated || r.status == kDeleted) && State().maps) {
            State().maps->valuesWritten.insert(r.id);
        }
    }
    return SectionEnd(read);
}

namespace {

// An object value that names an object the run deleted goes with it, also where the file leaves
// the value out or a run by key passes over its row: the dictionary would keep the number of no
// object. The model's values, read once for the run, tell which; most runs delete nothing they name.
int DeleteValuesNamingDeletedObjects(HWND hwnd, LONG modelId) {
    // Leaves before reading the model's values when the run deleted no object, which spares the
    // lookup in the usual case.
    if (!State().maps || !tq::WereRunRowsOfAnyObjectDeleted(IDS_SQL_EXAV_KEYS_MODEL)) {
        return 1;
    }
    for (const auto& [fileId, attribute] : State().maps->attributes) {
        // A created attribute had no values in the dictionary before the run, those of a deleted
        // one go with it, and a skipped one has no part in the run.
        if (!attribute.objectReference || attribute.status == kCreated || attribute.status == kDeleted ||
            attribute.status == kSkipped) {
            continue;
        }
        // The rows are as they were read for the run, not as they are now, hence the test against
        // the values written since. Null is an error, unlike an empty list.
        const tq::LookupRows* rows =
            tq::FindModelRowsAsRead(hwnd, IDS_SQL_EXAV_KEYS_MODEL, {modelId}, "ikot", {{attribute.dictId}});
        if (rows == nullptr) {
            return 0;
        }
        for (const tq::LookupRow& row : *rows) {
            LONG target = 0;
            // Passes over a row when its text is not an object number, when the object it names
            // was not deleted, when its own owner was deleted and takes the value with it, or when
            // this run has already written or removed it. A value changed from a deleted object to
            // another still shows the old number here and must survive.
            if (!ObjectNumber(row.text.c_str(), &target) ||
                !tq::WereRunRowsOfObjectDeleted(IDS_SQL_EXAV_KEYS_MODEL, target) ||
                tq::WereRunRowsOfObjectDeleted(IDS_SQL_EXAV_KEYS_MODEL, row.other) ||
                State().maps->valuesWritten.count(row.id) != 0) {
                continue;
            }
            if (!DeleteExtAttributeValue(hwnd, row.id)) {
                return 0;
            }
        }
    }
    return 1;
}

}  // namespace

// Reads whichever of the three tables come next in the stream, then runs the closing step that
// suits the mode. Absent tables are no error: a file without them still gets the closing step.
// Returns 0 when a table or the closing step fails.
int ConsolidateExtendedAttributeSections(HWND hwnd, RunContext* run, FileStream* stream,
                                         const ObjectHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    // Returns before the stream is touched, so it still stands at these tables.
    if (run->mode == kRunModeSimulate) {
        return 1;
    }
    if (!InitExtAttributeRunMaps()) {
        return 0;
    }
    int result = 1;
    bool announced = false;
    char name[TABLE_NAME_CHARS + 1];
    // The result is tested first, so no further name is taken from the stream after a failed
    // table.
    while (result && NextTableName(stream, name)) {
        int (*reader)(HWND, RunContext*, FileStream*, const ObjectHeader*) = nullptr;
        if (std::strcmp(name, kConstants) == 0) {
            reader = ReadConstantSection;
        } else if (std::strcmp(name, kAttributes) == 0) {
            reader = ReadExtAttributeSection;
        } else if (std::strcmp(name, kValues) == 0) {
            reader = ReadExtAttributeValueSection;
        } else {
            // The name just read belongs to another part of the file. Going back to it lets the
            // next reader find that table by its name.
            RewindToTable(stream);
            break;
        }
        // The heading is written once, when the first of the tables turns up, so a file with none
        // of them adds no heading.
        if (!announced) {
            AppendMessageIdToMessagesWindow(hwnd, IDS_LOG_EXT_ATTRIBUTES);
            announced = true;
        }
        result = reader(hwnd, run, stream, model);
        // The value table is the last of the group. Stopping here leaves the name of the next
        // table unread.
        if (reader == ReadExtAttributeValueSection) {
            break;
        }
    }
    // Has to wait until the tables are read, as it relies on the attribute entries and on the
    // record of values written. A comparison deletes nothing, so it is left out there.
    if (result && run->mode != kRunModeCompare) {
        result = DeleteValuesNamingDeletedObjects(hwnd, model->id);
    }
    // Rows not marked as seen count as missing, so the list makes sense after the whole group has
    // been read and not before.
    if (result && run->mode == kRunModeCompare && run->listMissing) {
        result = ReportExtAttributesMissingFromFile(hwnd, run, model);
    }
    // Failed tables leave the loop instead of returning, so the maps are dropped on that path too.
    // Otherwise the next run would find this run's ids in them.
    FreeExtAttributeRunMaps();
    return result;
}

// Writes the model's constants from a cursor, one row at a time. The opening of the table is
// written before the cursor is opened, so a failure after that leaves an unfinished table in the
// stream and returns 0.
int WriteConstantSection(HWND hwnd, LONG modelId, FileStream* stream, const ObjectHeader*) {
    if (stream == nullptr) {
        return 0;
    }
    SectionWriter section(stream, kConstants, BuildConstantRecordLayout());
    if (!section) {
        return 0;
    }
    DbCursor c = OpenConstantCursor(hwnd, modelId, 0);
    if (c == 0) {
        return 0;
    }
    TableRecord* row = section.row.get();
    ConstantRecord r{};
    while (FetchConstant(hwnd, c, &r)) {
        // The one row object is used again for each constant, so its cells are cleared first.
        ResetRecordCells(row);
        // Written unmarked. When the file is read back, such a row is left unchanged if its id is
        // still in the model and is otherwise matched by its key.
        SetRecordCellInt(row, kCnstStatus, 0);
        SetRecordCellLong(row, kCnstId, r.id);
        SetRecordCellLong(row, kCnstModel, modelId);
        SetRecordCellFromText(row, kCnstName, r.name);
        SetRecordCellFromText(row, kCnstType, r.type);
        SetRecordCellFromText(row, kCnstValue, r.value);
        SetRecordCellInt(row, kCnstReserved, r.reserved);
        // A failed row ends the loop early, so the cursor is closed here by hand, after the
        // message that names the row.
        if (!WriteTableRow(stream, row)) {
            tq::ReportUnwritableSectionRow(hwnd, row, kConstants);
            CloseConstantCursor(hwnd, c);
            return 0;
        }
    }
    // The fetch loop ends in the same way at the last row and on an error, so the error is asked
    // for separately. The end line is then withheld, and a reader refuses a table without it
    // instead of taking a short list for a full one.
    return !tq::ExtAttributeListEndedInError() && WriteEndTable(stream, kConstants) ? 1 : 0;
}

// Follows the same steps as the constants writer. The ids written here are the ones the value
// table uses to name its attributes.
int WriteExtAttributeSection(HWND hwnd, LONG modelId, FileStream* stream, const ObjectHeader*) {
    if (stream == nullptr) {
        return 0;
    }
    SectionWriter section(stream, kAttributes, BuildExtAttributeTypeLayout());
    if (!section) {
        return 0;
    }
    DbCursor c = OpenExtAttributeCursor(hwnd, modelId, 0);
    if (c == 0) {
        return 0;
    }
    TableRecord* row = section.row.get();
    ExtAttributeRecord r{};
    while (FetchExtAttribute(hwnd, c, &r)) {
        ResetRecordCells(row);
        SetRecordCellInt(row, kExatStatus, 0);
        SetRecordCellLong(row, kExatId, r.id);
        SetRecordCellLong(row, kExatModel, modelId);
        SetRecordCellFromText(row, kExatName, r.name);
        SetRecordCellFromText(row, kExatType, r.type);
        SetRecordCellFromText(row, kExatLabel, r.label);
        SetRecordCellFromText(row, kExatValue, r.value);
        SetRecordCellInt(row, kExatClass, r.classId);
        SetRecordCellInt(row, kExatReserved, r.reserved);
        if (!WriteTableRow(stream, row)) {
            tq::ReportUnwritableSectionRow(hwnd, row, kAttributes);
            CloseExtAttributeCursor(hwnd, c);
            return 0;
        }
    }
    return !tq::ExtAttributeListEndedInError() && WriteEndTable(stream, kAttributes) ? 1 : 0;
}

// Writes the values whose owner is in the file and leaves out the others with a message. The
// model's objects must have been noted as extracted beforehand, or their values would be left out
// as well.
int WriteExtAttributeValueSection(HWND hwnd, LONG modelId, FileStream* stream, const ObjectHeader*) {
    if (stream == nullptr) {
        return 0;
    }
    SectionWriter section(stream, kValues, BuildExtAttributeValueLayout());
    if (!section) {
        return 0;
    }
    DbCursor c = OpenExtAttributeValueCursor(hwnd, modelId, 0);
    if (c == 0) {
        return 0;
    }
    TableRecord* row = section.row.get();
    ExtAttributeValueRecord r{};
    LONG attribute = 0, object = 0;
    while (FetchExtAttributeValue(hwnd, c, &r, &attribute, &object)) {
        // A value belongs to the model or to one of its objects: never to a number the file
        // does not hold, which a consolidation would give to whatever object has it.
        if (object != modelId && !tq::IsExtractedObject(object, 0)) {
            // The message takes the value's id and its owner's number from these variables, so
            // they are set first.
            SetVariable("@FILEOID", VAR_TEXT, std::to_string(r.id).c_str());
            SetVariable("@ATTRVAL1", VAR_TEXT, std::to_string(object).c_str());
            AppendMessageIdToMessagesWindow(hwnd, IDS_EXTRACT_EXT_VALUE_LEFT_OUT);
            // Leaving a value out is no failure: the extraction goes on and can still return 1.
            continue;
        }
        ResetRecordCells(row);
        SetRecordCellInt(row, kExavStatus, 0);
        SetRecordCellLong(row, kExavId, r.id);
        SetRecordCellLong(row, kExavModel, modelId);
        SetRecordCellLong(row, kExavAttribute, attribute);
        SetRecordCellFromText(row, kExavValue, r.value);
        SetRecordCellLong(row, kExavObject, object);
        if (!WriteTableRow(stream, row)) {
            tq::ReportUnwritableSectionRow(hwnd, row, kValues);
            CloseExtAttributeValueCursor(hwnd, c);
            return 0;
        }
    }
    return !tq::ExtAttributeListEndedInError() && WriteEndTable(stream, kValues) ? 1 : 0;
}

// Writes the tables in the order the reader depends on, attributes before values. The first one to
// fail stops those after it, and the result is then 0.
int ExtractExtendedAttributeSections(HWND hwnd, LONG modelId, FileStream* stream, const ObjectHeader* model) {
    AppendMessageIdToMessagesWindow(hwnd, IDS_LOG_EXT_ATTRIBUTES);
    return WriteConstantSection(hwnd, modelId, stream, model) &&
                   WriteExtAttributeSection(hwnd, modelId, stream, model) &&
                   WriteExtAttributeValueSection(hwnd, modelId, stream, model)
               ? 1
               : 0;
}

namespace tq {

// Replaces the whole state with a fresh one, which frees the maps of a run that did not get to do
// so. Entry pointers taken from the lookups are invalid afterwards.
void ResetExtAttributeSectionState() {
    State() = ExtAttributeSectionState{};
}

}  // namespace tq
