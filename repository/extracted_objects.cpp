/*
 * Keeps one shared record of the objects an extraction has written or left out and of the class
 * sections it has finished, and judges references against it. Sections note each id as they go and
 * mark their class done at the end; reference checks look in those notes first and turn to the
 * dictionary only for an id they lack. Once the sections are over, per-class tallies of the notes
 * are compared with those of OBJT, and only classes that differ are read by name. The reporting
 * functions set message variables first and then expand a line that uses them, so that order
 * matters.
 */
#include "repository/extracted_objects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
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

// What a class's section accounted for, or what OBJT holds of the class: a count and the sum of
// the ids, which tells apart two sets of one size.
struct Tally {
    long long count = 0;
    long long sum = 0;
    bool operator==(const Tally&) const = default;
    // Ids 3 and 5 give {2, 8}, while 3 and 6 give {2, 9}: same count, yet unequal.
    void Add(LONG id) {
        ++count;
        sum += id;
    }
};

// Belongs to the outermost scope, whose window and model it holds. Each noted id goes into two
// sets, one keyed by class and id and one by id alone, and the two must be filled together: the
// second answers questions asked without a class.
struct ExtractedState {
    int scopes = 0;
    HWND hwnd = nullptr;
    LONG modelId = 0;
    bool failed = false;                            // a read of the model's objects failed
    bool knownRead = false;                         // `known` holds the model's OBJT rows
    std::unordered_map<LONG, std::uint32_t> known;  // id to class, read only when asked
    std::unordered_set<std::uint64_t> written;      // class and id
    std::unordered_set<LONG> writtenAny;
    std::unordered_set<std::uint64_t> leftOut;  // class and id
    std::unordered_set<LONG> leftOutAny;
    std::unordered_set<std::uint32_t> classesDone;
};

ExtractedState& State() {
    static ExtractedState state;
    return state;
}

// The class takes the high 32 bits and the id the low 32: class 5 with id 7 gives
// 0x0000000500000007. The id goes through an unsigned type first, since a negative one would
// otherwise extend its sign over the class half.
std::uint64_t Key(LONG id, std::uint32_t classId) {
    return (std::uint64_t{classId} << 32) | static_cast<std::uint32_t>(id);
}

std::uint32_t ClassOf(std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 32);
}

LONG IdOf(std::uint64_t key) {
    return static_cast<LONG>(static_cast<std::uint32_t>(key));
}

bool ReadModelObjects(ExtractedState& s) {
    DbCursor c = OpenStatementCursor(s.hwnd, IDS_SQL_OBJT_LIST_MODEL);
    if (c == 0) {
        return false;
    }
    std::int32_t model = s.modelId, id = 0, classId = 0;
    bool ok = BindParamLong(c, 1, &model) && ExecuteCursor(s.hwnd, c) && BindColumnLong(c, 1, &id) &&
              BindColumnLong(c, 2, &classId);
    while (ok && FetchCursor(s.hwnd, c)) {
        s.known[id] = static_cast<std::uint32_t>(classId);
    }
    // The fetch loop ends both after the last row and on an error; status 1 is what marks the
    // plain end, so a list cut short is not taken for a complete one.
    ok = ok && GetLastDbStatus() == 1;
    CloseCursor(c);
    return ok;
}

// OBJT's objects of the model by class; false when they could not be counted.
bool CountModelObjects(HWND hwnd, LONG modelId, std::map<std::uint32_t, Tally>& out) {
    DbCursor c = OpenStatementCursor(hwnd, IDS_SQL_OBJT_COUNT_MODEL_CLASSES);
    if (c == 0) {
        return false;
    }
    std::int32_t model = modelId, classId = 0, count = 0;
    // The sum passes 32 bits: it comes as its digits.
    char sum[32] = {};
    bool ok = BindParamLong(c, 1, &model) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &classId) &&
              BindColumnLong(c, 2, &count) && BindColumnString(c, 3, sum, sizeof sum);
    while (ok && FetchCursor(hwnd, c)) {
        out[static_cast<std::uint32_t>(classId)] = {count, std::strtoll(sum, nullptr, 10)};
        // Emptied after each row so that digits of one class cannot be carried into the next if a
        // fetch leaves the buffer untouched.
        sum[0] = '\0';
    }
    ok = ok && GetLastDbStatus() == 1;
    CloseCursor(c);
    return ok;
}

struct NamedObject {
    LONG id;
    std::string name;
    std::string code;
};

// The model's objects of the class that its section neither wrote nor left out, by id.
bool FindUnwrittenObjects(const ExtractedState& s, std::uint32_t classId, std::vector<NamedObject>& out) {
    DbCursor c = OpenStatementCursor(s.hwnd, IDS_SQL_OBJT_LIST_CLASS_NAMES);
    if (c == 0) {
        return false;
    }
    std::int32_t model = s.modelId, clss = static_cast<std::int32_t>(classId), id = 0;
    char name[31] = {}, code[31] = {};
    bool ok = BindParamLong(c, 1, &model) && BindParamLong(c, 2, &clss) && ExecuteCursor(s.hwnd, c) &&
              BindColumnLong(c, 1, &id) && BindColumnString(c, 2, name, sizeof name) &&
              BindColumnString(c, 3, code, sizeof code);
    while (ok && FetchCursor(s.hwnd, c)) {
        // Written objects are matched by class and id, left-out ones by id alone: an id left out
        // under another class is not named here either.
        if (s.written.count(Key(id, classId)) == 0 && s.leftOutAny.count(id) == 0) {
            out.push_back({id, name, code});
        }
        name[0] = code[0] = '\0';
    }
    ok = ok && GetLastDbStatus() == 1;
    CloseCursor(c);
    std::sort(out.begin(), out.end(), [](const NamedObject& a, const NamedObject& b) { return a.id < b.id; });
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
            // The length is bounded by the block's size, so a text without a terminating zero is
            // not read past its end.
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
    // A text of exactly 80 characters is shown whole; one of 81 becomes its first 80 and three
    // dots.
    return text.size() > kShown ? text.substr(0, kShown) + "..." : text;
}

}  // namespace

ExtractedObjectsScope::ExtractedObjectsScope(HWND hwnd, LONG modelId) {
    ExtractedState& s = State();
    // A nested scope only raises the count: its window and model are ignored in favour of the
    // outermost one's.
    if (s.scopes++ == 0) {
        s.hwnd = hwnd;
        s.modelId = modelId;
    }
}

ExtractedObjectsScope::~ExtractedObjectsScope() {
    if (--State().scopes == 0) {
        // The failure mark is wiped with the rest, so ok() has to be asked before the outermost
        // scope ends.
        State() = ExtractedState{};
    }
}

bool ExtractedObjectsScope::ok() const {
    return !State().failed;
}

bool TracksExtractedObjects() {
    return State().scopes > 0;
}

// Cheapest test first: the notes, then OBJT's class for the id. If row 12 names object 40 of the
// same class while that section is still running, 40 passes because it can still come; once the
// class is marked done, an unwritten 40 is refused.
bool IsExtractedObject(LONG id, std::uint32_t classId) {
    ExtractedState& s = State();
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
    if (!s.knownRead) {
        // Set before the read, so a failed read is not tried again for every later reference.
        s.knownRead = true;
        // The read stands on the left of the test so that it runs even when an earlier failure is
        // already recorded, and that failure is kept.
        s.failed = !ReadModelObjects(s) || s.failed;
    }
    const auto it = s.known.find(id);
    return it != s.known.end() && (classId == 0 || it->second == classId) &&
           s.classesDone.count(it->second) == 0;
}

void NoteObjectExtracted(LONG id, std::uint32_t classId) {
    if (State().scopes > 0) {
        State().written.insert(Key(id, classId));
        State().writtenAny.insert(id);
    }
}

void NoteObjectLeftOut(LONG id, std::uint32_t classId) {
    if (State().scopes > 0) {
        State().leftOut.insert(Key(id, classId));
        State().leftOutAny.insert(id);
    }
}

// Call it after the last note of the class: from then on its unwritten ids are refused, and only
// classes marked here are compared with OBJT at the end.
void NoteClassSectionExtracted(std::uint32_t classId) {
    if (State().scopes > 0) {
        State().classesDone.insert(classId);
    }
}

bool WarnObjectsWithoutClassRow(HWND hwnd) {
    ExtractedState& s = State();
    if (s.scopes == 0) {
        return true;
    }
    std::map<std::uint32_t, Tally> held;
    if (!CountModelObjects(hwnd, s.modelId, held)) {
        s.failed = true;
        return false;
    }
    std::map<std::uint32_t, Tally> accounted;
    // Left-out objects count as accounted for; otherwise each would make its class differ and cost
    // a needless read by name.
    for (const auto* keys : {&s.written, &s.leftOut}) {
        for (const std::uint64_t key : *keys) {
            accounted[ClassOf(key)].Add(IdOf(key));
        }
    }
    for (const auto& [classId, tally] : held) {
        // A class with nothing noted gets an empty tally here and so differs from what OBJT holds.
        // With ids 3, 5 and 9 in OBJT ({3, 17}) and only 3 and 5 noted ({2, 8}), the class is read
        // and 9 is named.
        if (s.classesDone.count(classId) == 0 || accounted[classId] == tally) {
            continue;
        }
        std::vector<NamedObject> missing;
        if (!FindUnwrittenObjects(s, classId, missing)) {
            s.failed = true;
            return false;
        }
        for (const NamedObject& object : missing) {
            const std::string designation = ExtractedObjectDesignation(
                classId, object.name.c_str(), object.code.c_str(), object.id, nullptr);
            SetText("@FILEOID", std::to_string(object.id).c_str());
            AppendToMessagesWindow(
                hwnd, ExpandObjectLine(IDS_EXTRACT_OBJECT_WITHOUT_CLASS_ROW, designation.c_str()).c_str());
        }
    }
    return true;
}

void WarnExtractedReference(HWND hwnd, UINT line, const char* designation, const char* column, LONG number) {
    SetText("@ATTRNAME", column);
    SetText("@FILEOID", std::to_string(number).c_str());
    AppendToMessagesWindow(hwnd, ExpandObjectLine(line, designation).c_str());
}

void ReportUnwritableRow(HWND hwnd, const TableRecord* row, const char* designation) {
    const int column = row != nullptr ? FindUnwritableTableValue(row) : -1;
    const ColumnDef* def = column >= 0 ? GetTableColumn(row->table, column) : nullptr;
    // Covers a null row, a row without a refused value and a column without a definition alike.
    if (def == nullptr) {
        return;
    }
    SetText("@ATTRNAME", def->name);
    SetText("@ATTRVAL1", CellText(row, column).c_str());
    AppendToMessagesWindow(hwnd, ExpandObjectLine(IDS_EXTRACT_VALUE_REFUSED, designation).c_str());
}

void ReportUnwritableSectionRow(HWND hwnd, const TableRecord* row, const char* table) {
    // Checked here before anything is formatted, so the message variables stay as they were when
    // the row has no refused value.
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
    // A non-null parents must point to three ids, since all three are read; null stands for three
    // zeros.
    const LONG* p = parents != nullptr ? parents : none;
    if (!FormatDictionaryObjectDesignation(classId, name, code, id, designation, sizeof designation, p[0],
                                           p[1], p[2], "%@THE%")) {
        // When no designation can be formatted the object is still identified by its number, as in
        // "Obj. #12".
        return "Obj. #" + std::to_string(id);
    }
    return designation;
}

}  // namespace tq
