#include "repository/class_engine/class_compare_rows.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/long_texts.h"
#include "foundation/memory_block.h"
#include "repository/class_engine/class_cursor.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_table_cells.h"
#include "repository/id_maps.h"
#include "resources/repository_ids.h"

namespace tq {
namespace {

int CellType(Show show) {
    switch (show) {
        case Show::Number:
            return CELL_LONG;
        case Show::Flag:
            return CELL_BOOL;
        case Show::LongText:
            return CELL_LONGTEXT;
        default:
            return CELL_TEXT;
    }
}

}  // namespace

namespace {

LONG NumberOf(const ObjectHeader* o, const RecordField& f) {
    if (f.kind == FieldKind::Short) {
        std::int16_t v = 0;
        std::memcpy(&v, FieldAddress(o, f), sizeof v);
        return v;
    }
    std::int32_t v = 0;
    std::memcpy(&v, FieldAddress(o, f), sizeof v);
    return v;
}

// parents[i]: the text that names parent i + 1 (empty when unknown).
void Fill(std::span<const CompareColumn> columns, TableRecord* row, const ObjectHeader* o,
          const std::string (&parents)[kMaxParents]) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const CompareColumn& c = columns[i];
        const int column = static_cast<int>(i);
        switch (c.show) {
            case Show::Text:
                SetRecordCellFromText(row, column, reinterpret_cast<const char*>(FieldAddress(o, c.field)));
                break;
            case Show::Number:
                SetRecordCellLong(row, column, NumberOf(o, c.field));
                break;
            case Show::Flag:
                SetRecordCellBool(row, column, NumberOf(o, c.field) != 0);
                break;
            case Show::LongText: {
                HGLOBAL text = nullptr;
                std::memcpy(&text, FieldAddress(o, c.field), sizeof text);
                tq::SetRecordCellHandle(row, column, text);
                break;
            }
            case Show::Parent:
                SetRecordCellFromText(row, column, parents[c.parent - 1].c_str());
                break;
            case Show::Word:
                // A value without a word leaves the cell empty; the row still loads.
                c.word(row, column, static_cast<int>(NumberOf(o, c.field)));
                break;
        }
    }
}

void FreeTexts(const ClassDescription& d, ObjectHeader* o) {
    FreeClassRecordTexts(d, o);
    for (HGLOBAL* text : {&o->description, &o->annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

struct Record {
    explicit Record(std::size_t size)
        : words((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)) {}
    ObjectHeader* get() { return reinterpret_cast<ObjectHeader*>(words.data()); }
    const ObjectHeader* get() const { return reinterpret_cast<const ObjectHeader*>(words.data()); }
    std::vector<std::max_align_t> words;
};

}  // namespace

namespace {

// Rows read ahead, with their texts and parent ids, until they are handed out. They are kept
// in blocks of many rows: a class of 100,000 rows takes a few hundred allocations, not one a row,
// and once the process holds a second thread each allocation takes a lock.
class HeldRows {
public:
    explicit HeldRows(std::size_t recordSize)
        : words_((recordSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)),
          perBlock_(std::max<std::size_t>(1, kBlockBytes / (words_ * sizeof(std::max_align_t)))) {}

    std::size_t size() const { return count_; }
    ObjectHeader* record(std::size_t i) {
        return reinterpret_cast<ObjectHeader*>(blocks_[i / perBlock_].words.data() + i % perBlock_ * words_);
    }
    const ObjectHeader* record(std::size_t i) const {
        return reinterpret_cast<const ObjectHeader*>(blocks_[i / perBlock_].words.data() +
                                                     i % perBlock_ * words_);
    }
    LONG* parents(std::size_t i) { return blocks_[i / perBlock_].parents[i % perBlock_].data(); }
    const LONG* parents(std::size_t i) const { return blocks_[i / perBlock_].parents[i % perBlock_].data(); }

    // A zero-filled row after the last, for the next read; Keep makes it one of the rows.
    std::size_t Next() {
        if (count_ == blocks_.size() * perBlock_) {
            blocks_.push_back(Block{std::vector<std::max_align_t>(words_ * perBlock_),
                                    std::vector<std::array<LONG, kMaxParents>>(perBlock_)});
        }
        return count_;
    }
    void Keep() { ++count_; }
    void clear() {
        blocks_.clear();
        count_ = 0;
    }

private:
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    struct Block {
        std::vector<std::max_align_t> words;
        std::vector<std::array<LONG, kMaxParents>> parents;
    };
    std::size_t words_, perBlock_, count_ = 0;
    std::vector<Block> blocks_;
};

// A class's rows in the order its statement gave them: the comparison asks for them in about
// that order (its file lists objects as the statement sorts them), so the row after the last one
// handed out is tried first, and the ids sorted find the others.
struct ClassRows {
    explicit ClassRows(const ClassDescription& d) : description(&d), rows(d.recordSize) {}
    const ClassDescription* description = nullptr;
    LONG modelId = 0;
    bool complete = false;  // false: the class read failed, every ask reads alone
    HeldRows rows;
    std::vector<bool> taken;
    std::size_t held = 0;                            // rows not yet handed out
    std::vector<std::pair<LONG, std::size_t>> byId;  // (id, row), by id
    std::size_t next = 0;                            // the row after the last one handed out

    // The row of the id, or rows.size().
    std::size_t Find(LONG id) const {
        if (next < rows.size() && rows.record(next)->id == id) {
            return next;
        }
        const auto it = std::lower_bound(byId.begin(), byId.end(), std::make_pair(id, std::size_t{0}));
        return it != byId.end() && it->first == id ? it->second : rows.size();
    }
};

struct ReadAheadState {
    int scopes = 0;
    LONG textsModel = 0;
    // The classes of the sections being compared; a section's rows are asked for together,
    // so two classes (an object and the row it reads beside it) are enough to keep.
    std::vector<std::unique_ptr<ClassRows>> classes;
    // Classes let go: read again they would cost a whole class per row asked.
    std::set<std::pair<const ClassDescription*, LONG>> letGo;
    // Each class's columns with their labels loaded, by the class's table of columns.
    std::unordered_map<const CompareColumn*, std::vector<ColumnDef>> described;
    // The look-ups that class reads answer, and the classes by id.
    const ClassDescription* (*find)(std::uint32_t classId) = nullptr;
    std::span<const ClassReadLookup> lookups;
};

ReadAheadState& ReadAhead() {
    static ReadAheadState ahead;
    return ahead;
}

constexpr std::size_t kClassesKept = 2;

void DropClassRows(ClassRows& c) {
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        if (!c.taken[i]) {
            FreeTexts(*c.description, c.rows.record(i));
        }
    }
    c.rows.clear();
    c.taken.clear();
    c.byId.clear();
    c.held = 0;
}

// A text of a record as a look-up's column holds it.
std::string Cut(const char* text) {
    return std::string(text, strnlen(text, 30));
}

// The rows of each look-up that the class's read holds, given while every row is still there.
void ProvideClassLookups(const ClassRows& c) {
    for (const ClassReadLookup& lookup : ReadAhead().lookups) {
        if (lookup.classId != c.description->classId) {
            continue;
        }
        std::string kinds;
        for (const char* f = lookup.fields; *f != '\0'; ++f) {
            kinds.push_back(*f == 'n' || *f == 'c' ? 'S' : 'L');
        }
        ModelRows rows;
        for (std::size_t row = 0; row < c.rows.size(); ++row) {
            const ObjectHeader* o = c.rows.record(row);
            if (lookup.classParam && static_cast<std::uint32_t>(o->classId) != lookup.classId) {
                continue;
            }
            for (const char* f = lookup.fields; *f != '\0'; ++f) {
                switch (*f) {
                    case 'i':
                        rows.ids.push_back(o->id);
                        break;
                    case 'n':
                        rows.texts.push_back(Cut(o->name));
                        break;
                    case 'c':
                        rows.texts.push_back(Cut(o->code));
                        break;
                    default:
                        rows.ids.push_back(c.rows.parents(row)[*f - '1']);
                        break;
                }
            }
            ++rows.rows;
        }
        std::vector<LONG> params{c.modelId};
        if (lookup.classParam) {
            params.push_back(static_cast<LONG>(lookup.classId));
        }
        ProvideModelRows(lookup.sql, params, kinds, std::move(rows));
    }
}

std::unique_ptr<ClassRows> ReadClassRows(const ClassDescription& d, HWND hwnd, LONG modelId) {
    auto c = std::make_unique<ClassRows>(d);
    c->modelId = modelId;
    if (ReadAhead().textsModel != modelId) {
        // Without it each text is read alone, as it would be anyway.
        tq::PrefetchModelTexts(hwnd, modelId);
        ReadAhead().textsModel = modelId;
    }
    const DbCursor cursor = OpenClassCursor(d, hwnd, modelId, 0);
    if (cursor == 0) {
        return c;
    }
    for (;;) {
        const std::size_t row = c->rows.Next();
        LONG* parents = c->rows.parents(row);
        if (!FetchClassRow(d, hwnd, cursor, c->rows.record(row), &parents[0], &parents[1], &parents[2])) {
            break;
        }
        c->rows.Keep();
        const LONG id = c->rows.record(row)->id;
        c->byId.emplace_back(id, row);
        c->taken.push_back(false);
        if (id == 0) {
            CloseClassCursor(hwnd, cursor);
            DropClassRows(*c);
            return c;
        }
    }
    c->held = c->rows.size();
    std::sort(c->byId.begin(), c->byId.end());
    // An id twice would hand out one of its rows for both.
    if (std::adjacent_find(c->byId.begin(), c->byId.end(), [](const auto& a, const auto& b) {
            return a.first == b.first;
        }) != c->byId.end()) {
        DropClassRows(*c);
        return c;
    }
    const DbConnection* connection = GetCurrentDbConnection();
    if (connection == nullptr || connection->lastStatus != 1) {
        DropClassRows(*c);
        return c;
    }
    c->complete = true;
    ProvideClassLookups(*c);
    return c;
}

// The rows of the class, read now if need be; null when its rows are read alone.
ClassRows* ClassRowsFor(const ClassDescription& d, HWND hwnd, LONG modelId) {
    for (auto& c : ReadAhead().classes) {
        if (c->description == &d && c->modelId == modelId) {
            return c.get();
        }
    }
    if (ReadAhead().letGo.count({&d, modelId}) != 0) {
        return nullptr;
    }
    if (ReadAhead().classes.size() >= kClassesKept) {
        ClassRows& oldest = *ReadAhead().classes.front();
        ReadAhead().letGo.insert({oldest.description, oldest.modelId});
        DropClassRows(oldest);
        ReadAhead().classes.erase(ReadAhead().classes.begin());
    }
    ReadAhead().classes.push_back(ReadClassRows(d, hwnd, modelId));
    return ReadAhead().classes.back().get();
}

// Before a look-up's own statement: the class whose read answers it is read now, when it is
// read for the first time in the run and that lets go no class with rows still to hand out.
void ReadClassForLookup(HWND hwnd, UINT sql, const std::vector<LONG>& params) {
    ReadAheadState& ahead = ReadAhead();
    if (ahead.scopes == 0 || ahead.find == nullptr || params.empty()) {
        return;
    }
    for (const ClassReadLookup& lookup : ahead.lookups) {
        const std::size_t count = lookup.classParam ? 2 : 1;
        if (lookup.sql != sql || params.size() != count ||
            (lookup.classParam && static_cast<std::uint32_t>(params[1]) != lookup.classId)) {
            continue;
        }
        const ClassDescription* d = ahead.find(lookup.classId);
        const LONG modelId = params[0];
        if (d == nullptr || ahead.letGo.count({d, modelId}) != 0) {
            return;
        }
        for (const auto& c : ahead.classes) {
            if (c->description == d && c->modelId == modelId) {
                return;  // read already: what it could give, it gave
            }
        }
        if (ahead.classes.size() >= kClassesKept && ahead.classes.front()->held != 0) {
            return;
        }
        ClassRowsFor(*d, hwnd, modelId);
        return;
    }
}

// The row read ahead, handed over with its texts; false when it must be read alone.
bool TakeRowReadAhead(const ClassDescription& d, HWND hwnd, LONG modelId, LONG objectId, ObjectHeader* o,
                      LONG* parents) {
    if (ReadAhead().scopes == 0 || objectId == 0) {
        return false;
    }
    ClassRows* c = ClassRowsFor(d, hwnd, modelId);
    if (c == nullptr || !c->complete) {
        return false;
    }
    const std::size_t at = c->Find(objectId);
    if (at == c->rows.size() || c->taken[at]) {
        return false;
    }
    std::memcpy(o, c->rows.record(at), d.recordSize);
    std::memcpy(parents, c->rows.parents(at), sizeof(LONG) * kMaxParents);
    c->taken[at] = true;
    --c->held;
    c->next = at + 1;
    return true;
}

}  // namespace

ComparisonReadAhead::ComparisonReadAhead() {
    ++ReadAhead().scopes;
}

ComparisonReadAhead::~ComparisonReadAhead() {
    if (--ReadAhead().scopes > 0) {
        return;
    }
    for (auto& c : ReadAhead().classes) {
        DropClassRows(*c);
    }
    if (ReadAhead().textsModel != 0) {
        tq::EndModelTextsPrefetch();
    }
    ReadAhead() = ReadAheadState{};
}

std::shared_ptr<void> HoldComparisonReadAhead() {
    return std::make_shared<ComparisonReadAhead>();
}

std::shared_ptr<void> HoldComparisonReadAhead(const ClassDescription* (*find)(std::uint32_t classId),
                                              std::span<const ClassReadLookup> lookups) {
    auto hold = std::make_shared<ComparisonReadAhead>();
    // An inner hold keeps the outer one's look-ups.
    if (ReadAhead().scopes == 1) {
        ReadAhead().find = find;
        ReadAhead().lookups = lookups;
        SetModelRowsSource(ReadClassForLookup);
    }
    return hold;
}

int ComparisonRowsHeld() {
    std::size_t held = 0;
    for (const auto& c : ReadAhead().classes) {
        held += c->held;
    }
    return static_cast<int>(held);
}

bool ReadOneObject(const ClassDescription& d, HWND hwnd, LONG modelId, LONG objectId, ObjectHeader* o,
                   LONG* parents) {
    if (TakeRowReadAhead(d, hwnd, modelId, objectId, o, parents)) {
        return true;
    }
    const DbCursor cursor = OpenClassCursor(d, hwnd, modelId, objectId);
    if (cursor == 0) {
        return false;
    }
    const bool found = FetchClassRow(d, hwnd, cursor, o, &parents[0], &parents[1], &parents[2]) != 0;
    CloseClassCursor(hwnd, cursor);
    return found;
}

namespace {

std::string DictionaryParentText(const CompareFamily& family, HWND hwnd, LONG modelId, LONG parentId,
                                 std::uint32_t classId) {
    const ClassDescription* d = family.find(classId);
    if (d == nullptr || parentId == 0) {
        return {};
    }
    if (ReadAhead().scopes > 0) {
        // The statement the matching reads the class's keys with: one read serves both. Class 0
        // (an object of any class) is looked for among the model's objects, read once too.
        const auto* names =
            classId != 0
                ? FindModelRows(hwnd, IDS_SQL_OBJT_LIST_CLASS_NAMES, {modelId, static_cast<LONG>(classId)},
                                "kts", {{parentId}})
                : FindModelRows(hwnd, IDS_SQL_OBJT_LIST_MODEL_NAMES, {modelId}, "kots", {{parentId}});
        if (names != nullptr) {
            return names->empty() ? std::string{}
                                  : family.parentText(classId, names->front().text.c_str(),
                                                      names->front().second.c_str());
        }
    }
    Record parent(d->recordSize);
    LONG unused[kMaxParents] = {};
    std::string text;
    if (ReadOneObject(*d, hwnd, modelId, parentId, parent.get(), unused)) {
        text = family.parentText(classId, parent.get()->name, parent.get()->code);
    }
    FreeTexts(*d, parent.get());
    return text;
}

// The row takes the long texts it shows; the others the record read are released.
void ReleaseUnshown(const ClassDescription& d, std::span<const CompareColumn> columns, ObjectHeader* o) {
    auto shown = [&](const RecordField& f) {
        for (const CompareColumn& c : columns) {
            if (c.show == Show::LongText && c.field.offset == f.offset) {
                return true;
            }
        }
        return false;
    };
    auto release = [&](const RecordField& f) {
        HGLOBAL text = nullptr;
        std::memcpy(&text, FieldAddress(o, f), sizeof text);
        if (text != nullptr && !shown(f)) {
            FreeGlobalHandle(text);
        }
    };
    for (const RecordField& f : d.longTexts) {
        release(f);
    }
    release(kHeaderDescription);
    release(kHeaderAnnotation);
}

}  // namespace

BOOL CompareRowFromDictionary(const CompareFamily& family, const ClassDescription& d,
                              std::span<const CompareColumn> columns, HWND hwnd, TableRecord* row,
                              LONG modelId, LONG objectId) {
    if (row == nullptr || modelId == 0 || objectId == 0) {
        return FALSE;
    }
    Record record(d.recordSize);
    LONG parents[kMaxParents] = {};
    if (!ReadOneObject(d, hwnd, modelId, objectId, record.get(), parents)) {
        FreeTexts(d, record.get());
        return FALSE;
    }
    if (family.adjustParents != nullptr) {
        family.adjustParents(hwnd, modelId, record.get(), parents);
    }
    std::string names[kMaxParents];
    for (const CompareColumn& c : columns) {
        if (c.show == Show::Parent) {
            names[c.parent - 1] =
                DictionaryParentText(family, hwnd, modelId, parents[c.parent - 1], c.parentClass);
        }
    }
    Fill(columns, row, record.get(), names);
    ReleaseUnshown(d, columns, record.get());
    return TRUE;
}

BOOL CompareRowFromObject(const CompareFamily& family, std::span<const CompareColumn> columns,
                          TableRecord* row, ObjectHeader* object, LONG p1, LONG p2, LONG p3) {
    if (row == nullptr || object == nullptr) {
        return FALSE;
    }
    const LONG ids[kMaxParents] = {p1, p2, p3};
    std::string names[kMaxParents];
    for (const CompareColumn& c : columns) {
        if (c.show != Show::Parent || ids[c.parent - 1] == 0) {
            continue;
        }
        if (const IdMapEntry* e =
                FindIdMappingByDictId(ids[c.parent - 1], static_cast<std::int32_t>(c.parentClass))) {
            names[c.parent - 1] = family.parentText(c.parentClass, e->name, e->code);
        }
    }
    Fill(columns, row, object, names);
    return TRUE;
}

RecordTable* DescribeCompareColumns(std::span<const CompareColumn> columns) {
    if (ReadAhead().scopes > 0) {
        if (const auto it = ReadAhead().described.find(columns.data()); it != ReadAhead().described.end()) {
            return CreateRecordTable(it->second.data(), static_cast<int>(it->second.size()));
        }
    }
    std::vector<ColumnDef> defs(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const CompareColumn& c = columns[i];
        if (!AddClassTableColumn(defs.data(), static_cast<int>(i), c.label, CellType(c.show), c.width)) {
            return nullptr;
        }
    }
    if (ReadAhead().scopes > 0) {
        ReadAhead().described.emplace(columns.data(), defs);
    }
    return CreateRecordTable(defs.data(), static_cast<int>(defs.size()));
}

}  // namespace tq
