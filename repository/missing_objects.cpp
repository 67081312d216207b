// The dictionary objects that a compared model file no longer holds.
#include <cstring>
#include <string>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "foundation/chunked_array.h"
#include "foundation/messages/messages_window.h"
#include "repository/class_objects.h"
#include "repository/class_registry.h"
#include "repository/id_maps.h"
#include "repository/object_designation.h"
#include "repository/run_context.h"
#include "resources/repository_ids.h"

namespace {

// One row of the listing. Rows are copied as raw bytes into the chunked list and back out with
// memcpy, so the members must stay plain data, without pointers or strings that own memory.
struct ListedObject {
    std::int32_t id;
    std::int32_t classId;
    char name[31];
    char code[31];
};

// Reference couples and two classes of side rows are never reported on their own.
bool NeverListed(std::int32_t classId) {
    return classId == 38 || classId == 112 || classId == 113;
}

// An object counts as missing when the id map has no entry for its dictionary id and class, or
// when the entry it has is marked deleted.
bool MissingFromFile(std::int32_t id, std::int32_t classId) {
    const IdMapEntry* entry = FindIdMappingByDictId(id, classId);
    return entry == nullptr || entry->status == static_cast<std::int32_t>(OBJECT_STATUS_DELETED);
}

// Every object of the model that the file lacks, in class order; false unless the whole
// list was read.
bool ListMissing(HWND hwnd, LONG modelId, ChunkedArray* listed) {
    DbCursor c = OpenStatementCursor(hwnd, IDS_SQL_OBJT_LIST_MODEL_NAMES);
    if (c == 0) {
        return false;
    }
    std::int32_t model = modelId;
    // The columns are bound once to the members of this single row, so each fetch overwrites it.
    // That is why a row to keep has to be appended before the next fetch.
    ListedObject row{};
    bool ok = BindParamLong(c, 1, &model) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &row.id) &&
              BindColumnLong(c, 2, &row.classId) && BindColumnString(c, 3, row.name, sizeof row.name) &&
              BindColumnString(c, 4, row.code, sizeof row.code);
    while (ok && FetchCursor(hwnd, c)) {
        if (!NeverListed(row.classId) && MissingFromFile(row.id, row.classId)) {
            ok = AppendChunkedElement(listed, &row) != 0;
        }
    }
    // The loop ends in the same way at the last row and on a failed fetch; only the status tells
    // them apart. Without this test a list cut short would be reported as if it were complete.
    ok = ok && GetLastDbStatus() == 1;
    CloseCursor(c);
    return ok;
}

// A class without a registry record, or whose record lacks one of the three cursor functions,
// cannot be read here, and its objects are passed over without a line.
bool CanListClass(const ClassRecord* record) {
    return record != nullptr && record->dbOpen != nullptr && record->dbFetch != nullptr &&
           record->dbClose != nullptr;
}

void WriteMissingObject(HWND hwnd, const ClassRecord* record, LONG modelId, const ListedObject& row) {
    DbCursor cursor = record->dbOpen(hwnd, modelId, row.id);
    if (cursor == 0) {
        return;
    }
    if (ObjectHeader* object = CreateClassObject(record->classId)) {
        LONG p1 = 0, p2 = 0, p3 = 0;
        char designation[kDesignationChars];
        // The class row gives the name, the code and the three values the designation needs. When
        // the fetch fails with status 1, the row is simply absent, and the listing's own name and
        // code are used with zeros for those values. Another status means a database error, and
        // nothing is written.
        if (record->dbFetch(hwnd, cursor, object, &p1, &p2, &p3)) {
            if (FormatDictionaryObjectDesignation(record->classId, object->name, object->code, row.id,
                                                  designation, sizeof designation, p1, p2, p3, nullptr)) {
                AppendToMessagesWindow(hwnd, (std::string("    ") + designation).c_str());
            }
        } else if (GetLastDbStatus() == 1 &&
                   FormatDictionaryObjectDesignation(record->classId, row.name, row.code, row.id, designation,
                                                     sizeof designation, 0, 0, 0, nullptr)) {
            // Its OBJT row without its class row: named from the one it has.
            AppendToMessagesWindow(
                hwnd, tq::ExpandObjectLine(IDS_MISSING_OBJECT_WITHOUT_CLASS_ROW, designation).c_str());
        }
        FreeClassObject(object);
    }
    record->dbClose(hwnd, cursor);
}

}  // namespace

int ReportObjectsMissingFromFile(HWND hwnd, const RunContext* run, const ModelFileHeader* header) {
    if (run == nullptr || header == nullptr) {
        return 0;
    }
    if (!run->listMissing) {
        return 1;
    }
    ChunkedArray listed{};
    if (!InitChunkedArray(&listed, sizeof(ListedObject), 1000)) {
        return 0;
    }
    // The whole list is read and its cursor closed before the first class cursor is opened, so an
    // incomplete read reports no object at all.
    bool ok = ListMissing(hwnd, header->id, &listed);
    const ClassRecord* record = nullptr;
    std::int32_t lastClass = -1;
    for (LONG i = 0; ok && i < listed.count; ++i) {
        ListedObject row;
        std::memcpy(&row, GetChunkedElement(&listed, i), sizeof row);
        if (i == 0) {
            AppendMessageIdToMessagesWindow(hwnd, IDS_OBJECTS_MISSING_FROM_FILE);
        }
        // The record is looked up again only when the class changes: classes 5, 5, 7 cost two
        // look-ups. A null result is kept too, so a class that is not registered is not searched
        // for again at each of its rows.
        if (row.classId != lastClass) {
            record = FindClassRecord(static_cast<std::uint32_t>(row.classId));
            lastClass = row.classId;
        }
        if (CanListClass(record)) {
            WriteMissingObject(hwnd, record, header->id, row);
        }
    }
    FreeChunkedArray(&listed);
    return ok ? 1 : 0;
}
