/*
 * Compares the constants, extended attributes and attribute values of a model file with the
 * dictionary and writes the differences to the messages window; no dictionary row is changed here.
 * Each record read from the file is looked up by its key, given the id found or a provisional one,
 * and reported as new or changed. Once the file's records have been handled, a last pass lists
 * what the dictionary holds and the file lacks. That pass relies on the seen marks and the file's
 * attribute entries being complete, so it must come last. Names reach the message lines through
 * shared template variables, which have to be set before the line is written.
 */
#include "repository/ext_attribute_comparison.h"

#include <cstring>
#include <string>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "foundation/chunked_array.h"
#include "foundation/messages/messages_window.h"
#include "foundation/template_variables.h"
#include "platform/kernel/resources.h"
#include "repository/class_objects.h"
#include "repository/class_registry.h"
#include "repository/db_statement.h"
#include "repository/extended_attribute_sections.h"
#include "repository/generic_objects.h"
#include "repository/object_designation.h"
#include "resources/repository_ids.h"

namespace {

using tq::Statement;

// A text that cannot be loaded gives an empty string, so a report line loses its label but is
// still written.
std::string LoadText(UINT id) {
    char buffer[256];
    return LoadString(nullptr, id, buffer, sizeof buffer) > 0 ? buffer : "";
}

std::string Quoted(const char* text) {
    return std::string("\"") + text + "\"";
}

void SetText(const char* name, const std::string& text) {
    SetVariable(name, VAR_TEXT, text.c_str());
}

// The update line, then the file's value and the dictionary's.
void WriteUpdate(HWND hwnd, UINT lineId, const char* fileValue, const char* dictionaryValue) {
    // The caller has already set the variable that holds the name; only the two values are passed
    // in.
    AppendMessageIdToMessagesWindow(hwnd, lineId);
    AppendToMessagesWindow(hwnd, (LoadText(IDS_CHANGE_FILE_LABEL) + fileValue).c_str());
    AppendToMessagesWindow(hwnd, (LoadText(IDS_CHANGE_DICTIONARY_LABEL) + dictionaryValue).c_str());
}

// An object's line would not fit a variable: it is expanded around the designation.
void WriteObjectLine(HWND hwnd, UINT lineId, const std::string& object) {
    AppendToMessagesWindow(hwnd, tq::ExpandObjectLine(lineId, object.c_str()).c_str());
}

// Serves both as the row the cursor columns are bound to and as the element kept in the chunked
// list. It is copied out with memcpy, so it must stay a plain structure without strings or other
// owning members.
struct MissingValue {
    std::int32_t id;
    std::int32_t attribute;
    std::int32_t object;
};

// Walks the dictionary's constants of the model and reports those not marked as seen. False means
// the list could not be opened or read to its end; finding nothing missing is a success.
bool ReportMissingConstants(HWND hwnd, LONG modelId) {
    Statement list(hwnd, IDS_SQL_CNST_LIST_BY_NAME);
    std::int32_t model = modelId, id = 0;
    char name[31] = {}, type[21] = {};
    DbCursor c = list.get();
    if (!(list && BindParamLong(c, 1, &model) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &id) &&
          BindColumnString(c, 2, name, sizeof name) && BindColumnString(c, 3, type, sizeof type))) {
        return false;
    }
    bool any = false;
    while (FetchCursor(hwnd, c)) {
        if (IsConstantSeen(id)) {
            continue;
        }
        // The heading waits for the first missing constant, so a model with none missing gets no
        // heading at all.
        if (!any) {
            AppendMessageIdToMessagesWindow(hwnd, IDS_CONSTANTS_MISSING_FROM_FILE);
            any = true;
        }
        SetText("@CNSTNAME", name);
        SetText("@CNSTTYPE", type);
        AppendMessageIdToMessagesWindow(hwnd, IDS_MISSING_CONSTANT);
    }
    // The loop ends in the same way after the last row and on a failed fetch; the status tells the
    // two apart, so a list cut short is not taken for a complete one.
    return GetLastDbStatus() == 1;
}

bool ReportMissingAttributes(HWND hwnd, LONG modelId) {
    Statement list(hwnd, IDS_SQL_EXAT_LIST_BY_CLASS);
    std::int32_t model = modelId, id = 0;
    std::int16_t cls = 0;
    char name[31] = {};
    DbCursor c = list.get();
    if (!(list && BindParamLong(c, 1, &model) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &id) &&
          BindColumnShort(c, 2, &cls) && BindColumnString(c, 3, name, sizeof name))) {
        return false;
    }
    bool any = false;
    while (FetchCursor(hwnd, c)) {
        // One the file deletes is missing from it, as a deleted object is.
        const FileExtAttributeEntry* read = FindFileExtAttributeByDictId(id);
        // An attribute is passed over only when the file has an entry for it that is not marked
        // deleted. With no entry, or with a deleted one, it is reported.
        if (read != nullptr && read->status != static_cast<std::int32_t>(OBJECT_STATUS_DELETED)) {
            continue;
        }
        if (!any) {
            AppendMessageIdToMessagesWindow(hwnd, IDS_ATTRIBUTES_MISSING_FROM_FILE);
            any = true;
        }
        SetText("@ATTRNAME", name);
        SetText("@ATTRTYPE", tq::ExtAttributeClassName(cls));
        AppendMessageIdToMessagesWindow(hwnd, IDS_MISSING_ATTRIBUTE);
    }
    return GetLastDbStatus() == 1;
}

// Gathers the unseen values instead of reporting them at once, because naming the attribute and
// the object takes further statements for each row. The caller runs those after this cursor has
// been closed. False covers a database error as well as a list that cannot grow.
bool ListMissingValues(HWND hwnd, LONG modelId, ChunkedArray* listed) {
    Statement list(hwnd, IDS_SQL_EXAV_LIST_BY_OBJECT);
    std::int32_t model = modelId;
    MissingValue row{};
    DbCursor c = list.get();
    if (!(list && BindParamLong(c, 1, &model) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &row.id) &&
          BindColumnLong(c, 2, &row.attribute) && BindColumnLong(c, 3, &row.object))) {
        return false;
    }
    while (FetchCursor(hwnd, c)) {
        if (IsExtAttributeValueSeen(row.id)) {
            continue;
        }
        // The list is still empty at the first missing value, so its count does the work of a
        // separate flag and the heading is written once.
        if (listed->count == 0) {
            AppendMessageIdToMessagesWindow(hwnd, IDS_VALUES_MISSING_FROM_FILE);
        }
        if (!AppendChunkedElement(listed, &row)) {
            return false;
        }
    }
    return GetLastDbStatus() == 1;
}

// Looks among the file's entries first, which saves a dictionary read for an attribute the file
// also has. An attribute found in neither place gives an empty name, and the value is still
// reported.
std::string DictionaryAttributeName(HWND hwnd, LONG modelId, LONG attributeId) {
    if (const FileExtAttributeEntry* entry = FindFileExtAttributeByDictId(attributeId)) {
        return entry->name;
    }
    std::string name;
    DbCursor c = OpenExtAttributeCursor(hwnd, modelId, attributeId);
    ExtAttributeRecord r{};
    if (c != 0 && FetchExtAttribute(hwnd, c, &r)) {
        name = r.name;
        CloseExtAttributeCursor(hwnd, c);
    }
    return name;
}

// The designation of an object of the model read from the dictionary through its class;
// empty for the model itself or an object of a class that cannot list it.
std::string DictionaryObject(HWND hwnd, LONG modelId, LONG objectId) {
    std::int32_t model = modelId, object = objectId, cls = 0;
    char name[31] = {}, code[31] = {};
    {
        // The block closes this statement before the class opens its own cursor below.
        Statement read(hwnd, IDS_SQL_OBJT_READ_KEY_OF_MODEL);
        DbCursor c = read.get();
        if (!(read && BindParamLong(c, 1, &model) && BindParamLong(c, 2, &object) && ExecuteCursor(hwnd, c) &&
              BindColumnLong(c, 1, &cls) && BindColumnString(c, 2, name, sizeof name) &&
              BindColumnString(c, 3, code, sizeof code) && FetchCursor(hwnd, c))) {
            return "";
        }
    }
    const ClassRecord* record = FindClassRecord(static_cast<std::uint32_t>(cls));
    if (record == nullptr || record->dbOpen == nullptr || record->dbFetch == nullptr ||
        record->dbClose == nullptr) {
        return "";
    }
    std::string text;
    DbCursor cursor = record->dbOpen(hwnd, modelId, objectId);
    if (cursor == 0) {
        return "";
    }
    // The class's own fetch is needed because the designation is built from the parents' ids too,
    // not just from the name and code. If the fetch or the formatting fails, the text stays empty,
    // while the object is still freed and the cursor closed.
    if (ObjectHeader* fetched = CreateClassObject(record->classId)) {
        LONG p1 = 0, p2 = 0, p3 = 0;
        char designation[kDesignationChars];
        if (record->dbFetch(hwnd, cursor, fetched, &p1, &p2, &p3) &&
            FormatDictionaryObjectDesignation(record->classId, fetched->name, fetched->code, objectId,
                                              designation, sizeof designation, p1, p2, p3, "%@THE%")) {
            text = designation;
        }
        FreeClassObject(fetched);
    }
    record->dbClose(hwnd, cursor);
    return text;
}

}  // namespace

// Matches by name and type, so a constant with the same name but another type counts as new. A
// result of 0 means a null record or a failed look-up; a difference is reported and still gives 1.
int CompareConstant(HWND hwnd, LONG modelId, ConstantRecord* record) {
    if (record == nullptr) {
        return 0;
    }
    LONG id = 0;
    char value[81] = {};
    if (!FindConstantByKey(hwnd, modelId, record->name, record->type, &id, value)) {
        return 0;
    }
    // An id of 0 from the look-up means the dictionary has no such constant. For example, id 0
    // gives the record a provisional id and a creation line, while id 42 with an equal value sets
    // the record's id to 42 and writes nothing.
    record->id = id != 0 ? id : tq::NextProvisionalId();
    SetText("@CNSTNAME", Quoted(record->name));
    if (id == 0) {
        AppendMessageIdToMessagesWindow(hwnd, IDS_COMPARE_CREATING_CONSTANT);
    } else if (std::strcmp(value, record->value) != 0) {
        WriteUpdate(hwnd, IDS_COMPARE_UPDATING_CONSTANT, record->value, value);
    }
    return 1;
}

// The class is part of the key, so attributes of the same name on two classes are compared
// separately.
int CompareExtAttribute(HWND hwnd, LONG modelId, ExtAttributeRecord* record) {
    if (record == nullptr) {
        return 0;
    }
    LONG id = 0;
    char value[81] = {};
    if (!FindExtAttributeByKey(hwnd, modelId, record->classId, record->name, &id, value)) {
        return 0;
    }
    record->id = id != 0 ? id : tq::NextProvisionalId();
    SetText("@ATTRNAME", Quoted(record->name));
    if (id == 0) {
        AppendMessageIdToMessagesWindow(hwnd, IDS_COMPARE_CREATING_ATTRIBUTE);
        return 1;
    }
    // The look-up gave the stored default value with the id: nothing else is compared.
    if (std::strcmp(value, record->value) != 0) {
        WriteUpdate(hwnd, IDS_COMPARE_UPDATING_ATTRIBUTE, record->value, value);
    }
    return 1;
}

// The key is the pair of attribute and object, so both must already have the ids this run gave
// them. The value's own id is filled in here, found or provisional.
int CompareExtAttributeValue(HWND hwnd, LONG modelId, ExtAttributeValueRecord* record, LONG attributeId,
                             LONG objectId, int modelLevel) {
    if (record == nullptr) {
        return 0;
    }
    LONG id = 0;
    char value[81] = {};
    if (!FindExtAttributeValueByKey(hwnd, modelId, attributeId, objectId, &id, value)) {
        return 0;
    }
    record->id = id != 0 ? id : tq::NextProvisionalId();
    SetText("@ATTRNAME", tq::ExtAttributeNameOfRun(attributeId));
    // A value set on the model itself has no object to name, so its line is expanded around an
    // empty designation.
    const std::string object = modelLevel ? "" : tq::ExtAttributeValueObject(objectId);
    if (id == 0) {
        WriteObjectLine(hwnd, IDS_COMPARE_CREATING_VALUE, object);
    } else if (std::strcmp(value, record->value) != 0) {
        // The two value lines are written here because this heading has to be expanded around the
        // object's designation, which WriteUpdate does not do.
        WriteObjectLine(hwnd, IDS_COMPARE_UPDATING_VALUE, object);
        AppendToMessagesWindow(hwnd, (LoadText(IDS_CHANGE_FILE_LABEL) + record->value).c_str());
        AppendToMessagesWindow(hwnd, (LoadText(IDS_CHANGE_DICTIONARY_LABEL) + value).c_str());
    }
    return 1;
}

// Reports constants first, then attributes, then values, and stops at the first part that fails.
// Lines already written stay in the window.
int ReportExtAttributesMissingFromFile(HWND hwnd, const RunContext* run, const ObjectHeader* model) {
    if (run == nullptr || model == nullptr) {
        return 0;
    }
    // Not listing missing items is a choice of the run, not a failure, so the answer is 1.
    if (!run->listMissing) {
        return 1;
    }
    if (!ReportMissingConstants(hwnd, model->id) || !ReportMissingAttributes(hwnd, model->id)) {
        return 0;
    }
    ChunkedArray listed{};
    if (!InitChunkedArray(&listed, sizeof(MissingValue), 300)) {
        return 0;
    }
    bool ok = ListMissingValues(hwnd, model->id, &listed);
    // The cursor over the values is closed by now, so each row can run its own look-ups. After a
    // failed listing the rows gathered so far are not reported.
    for (LONG i = 0; ok && i < listed.count; ++i) {
        MissingValue row;
        std::memcpy(&row, GetChunkedElement(&listed, i), sizeof row);
        SetText("@ATTRNAME", DictionaryAttributeName(hwnd, model->id, row.attribute));
        WriteObjectLine(hwnd, IDS_MISSING_VALUE, DictionaryObject(hwnd, model->id, row.object));
    }
    FreeChunkedArray(&listed);
    return ok ? 1 : 0;
}
