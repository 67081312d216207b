#include "repository/class_engine/class_run_rows.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/long_texts.h"
#include "repository/class_engine/class_cursor.h"
#include "repository/run_object_rows.h"

namespace tq {
namespace {

// The rows of one class of one model, each the record the cursor filled with its parents and
// text ids.
struct ClassRows {
    std::uint16_t recordSize = 0;
    std::vector<BYTE> records;
    std::vector<std::array<LONG, kMaxParents>> parents;
    std::vector<std::array<std::int32_t, kMaxLongTexts>> texts;
    std::unordered_map<std::int32_t, std::size_t> byId;

    const ObjectHeader* Record(std::size_t at) const {
        return reinterpret_cast<const ObjectHeader*>(records.data() + at * recordSize);
    }
};

struct RunRowsState {
    // Null: the class cannot be compared, or its rows could not be read.
    std::map<std::pair<LONG, std::uint32_t>, std::unique_ptr<ClassRows>> classes;
    bool deleted = false;
};

RunRowsState& State() {
    static RunRowsState state;
    return state;
}

void Forget(LONG modelId) {
    RunRowsState& state = State();
    if (modelId == 0) {
        state = RunRowsState{};
        return;
    }
    for (auto it = state.classes.begin(); it != state.classes.end();) {
        it = it->first.first == modelId ? state.classes.erase(it) : std::next(it);
    }
}

bool IsValueField(const RecordField& f) {
    return f.kind == FieldKind::Text || f.kind == FieldKind::Long || f.kind == FieldKind::Short;
}

// Whether the cursor reads back every value the update writes: a field into the same place,
// each parent and each text. Otherwise a value the cursor leaves 0 could look unchanged.
bool CursorReadsUpdate(const ClassDescription& d) {
    const auto reads = [&](CursorTarget target, const RecordField& field, int index) {
        for (const CursorColumn& col : d.cursorColumns) {
            if (col.target != target) {
                continue;
            }
            if (target == CursorTarget::Parent
                    ? col.index == index
                    : col.field.offset == field.offset && col.field.kind == field.kind) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t i = 1; i < d.insertParams.size(); ++i) {
        const RowParam& p = d.insertParams[i];
        bool read = true;
        switch (p.source) {
            case ParamSource::Field:
            case ParamSource::Flag:
                read = IsValueField(p.field) && reads(CursorTarget::Field, p.field, 0);
                break;
            case ParamSource::Parent:
                read = p.index >= 1 && p.index <= d.parentCount && reads(CursorTarget::Parent, {}, p.index);
                break;
            case ParamSource::TextId:
                read = p.index >= 0 && static_cast<std::size_t>(p.index) < d.longTexts.size() &&
                       reads(CursorTarget::TextId, d.longTexts[static_cast<std::size_t>(p.index)], 0);
                break;
            case ParamSource::Constant:
                break;
        }
        if (!read) {
            return false;
        }
    }
    return d.insertParams.size() > 0 && d.recordSize >= sizeof(ObjectHeader);
}

std::unique_ptr<ClassRows> ReadClass(const ClassDescription& d, HWND hwnd, LONG modelId) {
    if (!CursorReadsUpdate(d)) {
        return nullptr;
    }
    DbCursor cursor = OpenClassCursor(d, hwnd, modelId, 0);
    if (cursor == 0) {
        return nullptr;
    }
    auto rows = std::make_unique<ClassRows>();
    rows->recordSize = d.recordSize;
    std::vector<BYTE> record(d.recordSize);
    auto* object = reinterpret_cast<ObjectHeader*>(record.data());
    std::array<LONG, kMaxParents> parents{};
    std::array<std::int32_t, kMaxLongTexts> texts{};
    while (FetchClassRowIds(d, hwnd, cursor, object, parents.data(), texts.data())) {
        rows->byId.emplace(object->id, rows->parents.size());
        rows->records.insert(rows->records.end(), record.begin(), record.end());
        rows->parents.push_back(parents);
        rows->texts.push_back(texts);
    }
    // The fetch closed the cursor: only the end of the rows completes the read.
    return GetLastDbStatus() == 1 ? std::move(rows) : nullptr;
}

std::int32_t IntField(const ObjectHeader* object, const RecordField& f) {
    const BYTE* at = FieldAddress(object, f);
    if (f.kind == FieldKind::Short) {
        std::int16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    std::int32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

HGLOBAL TextHandle(const ObjectHeader* object, const RecordField& f) {
    HGLOBAL h;
    std::memcpy(&h, FieldAddress(object, f), sizeof h);
    return h;
}

bool SameValue(const RecordField& f, const ObjectHeader* stored, const ObjectHeader* object, bool flag) {
    if (f.kind == FieldKind::Text) {
        return std::strncmp(reinterpret_cast<const char*>(FieldAddress(stored, f)),
                            reinterpret_cast<const char*>(FieldAddress(object, f)), f.size) == 0;
    }
    const std::int32_t a = IntField(stored, f), b = IntField(object, f);
    return flag ? (a != 0) == (b != 0) : a == b;
}

}  // namespace

bool ClassRowHolds(const ClassDescription& d, HWND hwnd, LONG modelId, const ObjectHeader* object,
                   const LONG* parents, LONG foundId) {
    RunRowsState& state = State();
    if (object == nullptr || state.deleted) {
        return false;
    }
    const auto key = std::make_pair(modelId, d.classId);
    auto it = state.classes.find(key);
    if (it == state.classes.end()) {
        AddRunObjectRowsListener(Forget);
        it = state.classes.emplace(key, ReadClass(d, hwnd, modelId)).first;
    }
    const ClassRows* rows = it->second.get();
    if (rows == nullptr) {
        return false;
    }
    const auto found = rows->byId.find(foundId);
    if (found == rows->byId.end()) {
        return false;
    }
    const ObjectHeader* stored = rows->Record(found->second);
    const auto& storedParents = rows->parents[found->second];
    const auto& storedTexts = rows->texts[found->second];
    for (std::size_t i = 1; i < d.insertParams.size(); ++i) {
        const RowParam& p = d.insertParams[i];
        bool same = true;
        switch (p.source) {
            case ParamSource::Field:
            case ParamSource::Flag:
                same = SameValue(p.field, stored, object, p.source == ParamSource::Flag);
                break;
            case ParamSource::Parent:
                same = storedParents[static_cast<std::size_t>(p.index - 1)] ==
                       (parents != nullptr ? parents[p.index - 1] : 0);
                break;
            case ParamSource::TextId: {
                const auto t = static_cast<std::size_t>(p.index);
                same = StoredTextHolds(hwnd, modelId, storedTexts[t], TextHandle(object, d.longTexts[t]));
                break;
            }
            case ParamSource::Constant:
                break;
        }
        if (!same) {
            return false;
        }
    }
    return true;
}

void NoteRunClassRowDeleted() {
    if (InRunObjectRowsScope()) {
        AddRunObjectRowsListener(Forget);
        State().deleted = true;
    }
}

}  // namespace tq
