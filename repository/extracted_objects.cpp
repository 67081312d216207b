#include "repository/extracted_objects.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_resources.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "platform/kernel/memory.h"
#include "repository/object_designation.h"
#include "resources/repository_ids.h"

namespace tq {
namespace {

struct KnownObject {
    std::uint32_t classId;
    std::string name;
    std::string code;
};

struct ExtractedState {
    int scopes = 0;
    std::unordered_map<LONG, KnownObject> known;  // the model's OBJT rows
    std::unordered_set<std::uint64_t> written;    // class and id
    std::unordered_set<LONG> writtenAny;
    std::unordered_set<LONG> leftOut;
    std::unordered_set<std::uint32_t> classesDone;
};

ExtractedState& State() {
    static ExtractedState state;
    return state;
}

std::uint64_t Key(LONG id, std::uint32_t classId) {
    return (std::uint64_t{classId} << 32) | static_cast<std::uint32_t>(id);
}

bool ReadModelObjects(HWND hwnd, LONG modelId) {
    DbCursor c = OpenStatementCursor(hwnd, IDS_SQL_OBJT_LIST_MODEL_NAMES);
    if (c == 0) {
        return false;
    }
    std::int32_t model = modelId, id = 0, classId = 0;
    char name[31] = {}, code[31] = {};
    bool ok = BindParamLong(c, 1, &model) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &id) &&
              BindColumnLong(c, 2, &classId) && BindColumnString(c, 3, name, sizeof name) &&
              BindColumnString(c, 4, code, sizeof code);
    while (ok && FetchCursor(hwnd, c)) {
        State().known[id] = {static_cast<std::uint32_t>(classId), name, code};
        name[0] = code[0] = '\0';
    }
    ok = ok && GetLastDbStatus() == 1;
    CloseCursor(c);
    return ok;
}

void SetText(const char* name, const char* value) {
    SetVariable(name, VAR_TEXT, value ? value : "");
}

// A cell as the refusal line shows it: a long text by its first line, each cut short.
std::string CellText(const TableRecord* row, int column) {
    const ColumnDef* def = GetTableColumn(row->table, column);
    std::string text;
    if (def != nullptr && IsHandleCellType(def->type)) {
        HGLOBAL handle = GetRecordCellHandle(row, column);
        if (const auto* bytes = handle ? static_cast<const char*>(GlobalLock(handle)) : nullptr) {
            text.assign(bytes, ::strnlen(bytes, GlobalSize(handle)));
            GlobalUnlock(handle);
        }
        text = text.substr(0, text.find_first_of("\r\n"));
    } else {
        char buffer[512] = {};
        FormatRecordCell(row, column, buffer, static_cast<int>(sizeof buffer) - 1);
        text = buffer;
    }
    constexpr std::size_t kShown = 80;
    return text.size() > kShown ? text.substr(0, kShown) + "..." : text;
}

}  // namespace

ExtractedObjectsScope::ExtractedObjectsScope(HWND hwnd, LONG modelId) {
    if (State().scopes++ > 0) {
        return;
    }
    outer_ = true;
    ok_ = ReadModelObjects(hwnd, modelId);
}

ExtractedObjectsScope::~ExtractedObjectsScope() {
    if (--State().scopes == 0) {
        State() = ExtractedState{};
    }
}

bool TracksExtractedObjects() {
    return State().scopes > 0;
}

bool IsExtractedObject(LONG id, std::uint32_t classId) {
    const ExtractedState& s = State();
    if (s.scopes == 0) {
        return true;
    }
    if (id == 0) {
        return false;
    }
    if (classId == 0 ? s.writtenAny.count(id) != 0 : s.written.count(Key(id, classId)) != 0) {
        return true;
    }
    // Not written yet: it will be only when its class's section is still to come.
    const auto it = s.known.find(id);
    return it != s.known.end() && (classId == 0 || it->second.classId == classId) &&
           s.classesDone.count(it->second.classId) == 0;
}

void NoteObjectExtracted(LONG id, std::uint32_t classId) {
    if (State().scopes > 0) {
        State().written.insert(Key(id, classId));
        State().writtenAny.insert(id);
    }
}

void NoteObjectLeftOut(LONG id) {
    if (State().scopes > 0) {
        State().leftOut.insert(id);
    }
}

void NoteClassSectionExtracted(std::uint32_t classId) {
    if (State().scopes > 0) {
        State().classesDone.insert(classId);
    }
}

void WarnObjectsWithoutClassRow(HWND hwnd) {
    const ExtractedState& s = State();
    std::vector<std::pair<std::uint32_t, LONG>> missing;
    for (const auto& [id, object] : s.known) {
        if (s.classesDone.count(object.classId) != 0 && s.written.count(Key(id, object.classId)) == 0 &&
            s.leftOut.count(id) == 0) {
            missing.emplace_back(object.classId, id);
        }
    }
    std::sort(missing.begin(), missing.end());
    for (const auto& [classId, id] : missing) {
        const KnownObject& object = s.known.at(id);
        const std::string designation =
            ExtractedObjectDesignation(classId, object.name.c_str(), object.code.c_str(), id, nullptr);
        SetText("@FILEOID", std::to_string(id).c_str());
        AppendToMessagesWindow(
            hwnd, ExpandObjectLine(IDS_EXTRACT_OBJECT_WITHOUT_CLASS_ROW, designation.c_str()).c_str());
    }
}

void WarnExtractedReference(HWND hwnd, UINT line, const char* designation, const char* column, LONG number) {
    SetText("@ATTRNAME", column);
    SetText("@FILEOID", std::to_string(number).c_str());
    AppendToMessagesWindow(hwnd, ExpandObjectLine(line, designation).c_str());
}

void ReportUnwritableRow(HWND hwnd, const TableRecord* row, const char* designation) {
    const int column = row != nullptr ? FindUnwritableTableValue(row) : -1;
    const ColumnDef* def = column >= 0 ? GetTableColumn(row->table, column) : nullptr;
    if (def == nullptr) {
        return;
    }
    SetText("@ATTRNAME", def->name);
    SetText("@ATTRVAL1", CellText(row, column).c_str());
    AppendToMessagesWindow(hwnd, ExpandObjectLine(IDS_EXTRACT_VALUE_REFUSED, designation).c_str());
}

void ReportUnwritableSectionRow(HWND hwnd, const TableRecord* row, const char* table) {
    if (row == nullptr || FindUnwritableTableValue(row) < 0) {
        return;
    }
    char number[kCellNumberChars + 1] = {};
    FormatRecordCell(row, 1, number, kCellNumberChars);
    SetText("@TABLENAME", table);
    SetText("@FILEOID", number);
    std::string designation;
    if (LoadExpandedText(IDS_EXTRACT_ROW_DESIGNATION, designation)) {
        ReportUnwritableRow(hwnd, row, designation.c_str());
    }
}

std::string ExtractedObjectDesignation(std::uint32_t classId, const char* name, const char* code, LONG id,
                                       const LONG* parents) {
    char designation[kDesignationChars] = {};
    const LONG none[3] = {};
    const LONG* p = parents != nullptr ? parents : none;
    if (!FormatDictionaryObjectDesignation(classId, name, code, id, designation, sizeof designation, p[0],
                                           p[1], p[2], "%@THE%")) {
        return "Obj. #" + std::to_string(id);
    }
    return designation;
}

}  // namespace tq
