#include "repository/id_maps.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/memory_block.h"
#include "foundation/object_header.h"
#include "foundation/string_utils.h"
#include "platform/kernel/memory.h"

namespace {

// A dictionary object a row of the run stands for.
struct Claim {
    std::int64_t fileNumber;
    std::int32_t classId;
};

// Values by 64-bit key, looked up by key only and never walked: one flat table, probed in
// order from the key's hash, so that a look-up of a large run reads one slot or a few
// neighbours instead of chasing nodes.
template <typename Value>
class FlatIdMap {
public:
    const Value* Find(std::int64_t key) const {
        if (slots_.empty()) {
            return nullptr;
        }
        for (std::size_t at = Home(key);; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[at];
            if (slot.key == key && slot.used) {
                return &slot.value;
            }
            if (!slot.used) {
                return nullptr;
            }
        }
    }

    // The value under the key, and whether the key is new: a new key takes the value given, one
    // taken keeps its first. The value stays where it is until the next key is added.
    std::pair<Value*, bool> Add(std::int64_t key, const Value& value) {
        if ((count_ + 1) * 2 > slots_.size()) {
            Grow();
        }
        std::size_t at = Home(key);
        while (slots_[at].used && slots_[at].key != key) {
            at = (at + 1) & (slots_.size() - 1);
        }
        Slot& slot = slots_[at];
        const bool added = !slot.used;
        if (added) {
            slot = Slot{key, value, true};
            ++count_;
        }
        return {&slot.value, added};
    }

private:
    struct Slot {
        std::int64_t key = 0;
        Value value{};
        bool used = false;
    };

    std::size_t Home(std::int64_t key) const {
        std::uint64_t h = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 32;
        return static_cast<std::size_t>(h) & (slots_.size() - 1);
    }

    void Grow() {
        std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
        old.swap(slots_);
        count_ = 0;
        for (const Slot& slot : old) {
            if (slot.used) {
                Add(slot.key, slot.value);
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// The entries stay where they were put (a deque only ever grows at its end), so the maps may
// hold their addresses.
struct IdMapState {
    std::deque<IdMapEntry> entries;
    FlatIdMap<IdMapEntry*> byFileNumber;
    FlatIdMap<IdMapEntry*> byDictId;
    FlatIdMap<Claim> claimed;
};

IdMapState& Maps() {
    static IdMapState maps;
    return maps;
}

// The rows passed over with a parent, by file number and class: whether that parent was
// deleted (else skipped).
std::map<std::pair<std::int64_t, std::int32_t>, bool>& SkippedWithParent() {
    static std::map<std::pair<std::int64_t, std::int32_t>, bool> rows;
    return rows;
}

// The noted row of the file number and class (0: any), or null.
const bool* FindRowWithParent(std::int64_t fileNumber, std::int32_t classId) {
    if (fileNumber == 0) {
        return nullptr;
    }
    auto& rows = SkippedWithParent();
    const auto at =
        classId != 0 ? rows.find({fileNumber, classId}) : rows.lower_bound({fileNumber, INT32_MIN});
    return at != rows.end() && at->first.first == fileNumber ? &at->second : nullptr;
}

// The rows left aside that keep their dictionary object: file number, class -> its id.
std::map<std::pair<std::int64_t, std::int32_t>, std::int64_t>& LeftAside() {
    static std::map<std::pair<std::int64_t, std::int32_t>, std::int64_t> rows;
    return rows;
}

// The objects noted by NoteDeletionBeyondChoice: file number, class.
std::set<std::pair<std::int64_t, std::int32_t>>& DeletionsBeyondChoice() {
    static std::set<std::pair<std::int64_t, std::int32_t>> objects;
    return objects;
}

bool NoteRowWithParent(std::int64_t fileNumber, std::int32_t classId, bool deleted) {
    if (fileNumber == 0) {
        return false;
    }
    SkippedWithParent().emplace(std::pair{fileNumber, classId}, deleted);
    return true;
}

bool ClassMatches(const IdMapEntry* entry, std::int32_t classId) {
    return entry != nullptr && (classId == 0 || entry->classId == classId);
}

// A line of a list without the blanks around it.
std::string_view TrimBlanks(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    return line;
}

// One line of a list, its blanks cut: a decimal file number of 32 bits.
bool ParseFileNumber(std::string_view line, std::int64_t* value) {
    if (!line.empty() && line.front() == '+') {
        line.remove_prefix(1);
    }
    std::int32_t number = 0;
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
    if (line.empty() || error != std::errc{} || end != line.data() + line.size()) {
        return false;
    }
    *value = number;
    return true;
}

}  // namespace

bool CreateConsolidationIdMap() {
    return true;
}

void DestroyConsolidationIdMap() {
    Maps() = IdMapState{};
    SkippedWithParent().clear();
    LeftAside().clear();
    DeletionsBeyondChoice().clear();
}

bool AddIdMapping(std::int32_t status, std::int32_t classId, const char* name, const char* code,
                  std::int64_t fileNumber, std::int64_t fileDictId, std::int64_t dictId, std::int32_t extra1,
                  std::int32_t extra2, std::int32_t extra3) {
    if (name == nullptr || code == nullptr) {
        return false;
    }
    IdMapState& maps = Maps();
    auto [stored, added] = maps.byFileNumber.Add(fileNumber, nullptr);
    if (added) {
        IdMapEntry& entry = maps.entries.emplace_back();
        entry.status = status;
        entry.classId = classId;
        CopyStringN(entry.name, name, sizeof entry.name - 1);
        CopyStringN(entry.code, code, sizeof entry.code - 1);
        entry.fileNumber = fileNumber;
        entry.fileDictId = fileDictId;
        entry.dictId = dictId;
        entry.extra1 = extra1;
        entry.extra2 = extra2;
        entry.extra3 = extra3;
        *stored = &entry;
    }
    maps.byDictId.Add(dictId, *stored);
    return true;
}

IdMapEntry* FindIdMappingByFileNumber(std::int64_t fileNumber, std::int32_t classId) {
    if (fileNumber == 0) {
        return nullptr;
    }
    IdMapEntry* const* found = Maps().byFileNumber.Find(fileNumber);
    IdMapEntry* entry = found != nullptr ? *found : nullptr;
    return ClassMatches(entry, classId) ? entry : nullptr;
}

IdMapEntry* FindIdMappingByDictId(std::int64_t dictId, std::int32_t classId) {
    if (dictId == 0) {
        return nullptr;
    }
    IdMapEntry* const* found = Maps().byDictId.Find(dictId);
    IdMapEntry* entry = found != nullptr ? *found : nullptr;
    return ClassMatches(entry, classId) ? entry : nullptr;
}

std::int64_t TranslateFileNumber(std::int64_t fileNumber, std::int32_t classId) {
    const IdMapEntry* entry = FindIdMappingByFileNumber(fileNumber, classId);
    if (entry == nullptr) {
        return 0;
    }
    return entry->dictId != 0 ? entry->dictId : entry->fileNumber;
}

RunObjectState FindRunObject(std::int64_t fileNumber, std::int32_t classId, const IdMapEntry** entry,
                             std::int64_t* dictId) {
    std::int64_t id = 0;
    RunObjectState state = RunObjectState::Unknown;
    *entry = FindIdMappingByFileNumber(fileNumber, classId);
    if (*entry != nullptr) {
        switch ((*entry)->status) {
            case static_cast<std::int32_t>(OBJECT_STATUS_SKIPPED):
                state = RunObjectState::Skipped;
                id = (*entry)->dictId;
                break;
            case static_cast<std::int32_t>(OBJECT_STATUS_DELETED):
                state = RunObjectState::Deleted;
                break;
            default:
                state = RunObjectState::Kept;
                id = (*entry)->dictId;
                break;
        }
    } else if (const bool* deleted = FindRowWithParent(fileNumber, classId)) {
        state = *deleted ? RunObjectState::Deleted : RunObjectState::Skipped;
    } else if (fileNumber != 0) {
        auto& rows = LeftAside();
        const auto at =
            classId != 0 ? rows.find({fileNumber, classId}) : rows.lower_bound({fileNumber, INT32_MIN});
        if (at != rows.end() && at->first.first == fileNumber) {
            state = RunObjectState::LeftAside;
            id = at->second;
        }
    }
    if (dictId != nullptr) {
        *dictId = id;
    }
    return state;
}

bool NoteRowLeftAside(std::int64_t fileNumber, std::int32_t classId, std::int64_t dictId) {
    if (fileNumber == 0 || dictId == 0) {
        return false;
    }
    LeftAside().emplace(std::pair{fileNumber, classId}, dictId);
    return true;
}

HGLOBAL TranslateIdList(HGLOBAL text, std::vector<DroppedListLine>* dropped, bool (*names)(std::int32_t)) {
    if (text == nullptr) {
        return nullptr;
    }
    SIZE_T size = GlobalSize(text);
    const auto* bytes = static_cast<const char*>(GlobalLock(text));
    if (bytes == nullptr) {
        return nullptr;
    }
    std::string_view all(bytes, strnlen(bytes, size));
    std::string out;
    while (!all.empty()) {
        std::size_t end = all.find_first_of("\r\n");
        std::string_view line = all.substr(0, end);
        all.remove_prefix(end == std::string_view::npos ? all.size() : end);
        // CR LF, CR or LF ends a line.
        if (!all.empty() && all.front() == '\r') {
            all.remove_prefix(1);
        }
        if (!all.empty() && all.front() == '\n') {
            all.remove_prefix(1);
        }
        line = TrimBlanks(line);
        if (line.empty()) {
            continue;
        }
        std::int64_t number = 0;
        if (!ParseFileNumber(line, &number)) {
            if (dropped != nullptr) {
                dropped->push_back({std::string(line), DroppedLineReason::NotANumber});
            }
            continue;
        }
        // An object the run skipped without a dictionary object (declined, or not found by its
        // key) has no id to give: its file number would name some other object of the
        // dictionary, or none. One the run deleted is gone.
        // A row left aside keeps its dictionary object, which the list goes on naming.
        const IdMapEntry* entry = nullptr;
        std::int64_t id = 0;
        const RunObjectState state = FindRunObject(number, 0, &entry, &id);
        const bool refused = names != nullptr && entry != nullptr && !names(entry->classId);
        if (state == RunObjectState::Deleted || state == RunObjectState::Unknown || refused) {
            const DroppedLineReason reason = state == RunObjectState::Deleted ? DroppedLineReason::Deleted
                                             : state == RunObjectState::Unknown
                                                 ? DroppedLineReason::NamesNothing
                                                 : DroppedLineReason::OtherKind;
            if (dropped != nullptr) {
                dropped->push_back({std::string(line), reason});
            }
            continue;
        }
        if (state == RunObjectState::Kept && id == 0) {
            id = entry->fileNumber;
        }
        if (id == 0) {
            continue;
        }
        if (!out.empty()) {
            out += "\r\n";
        }
        out += std::to_string(id);
    }
    GlobalUnlock(text);
    return out.empty() ? nullptr : CopyTextToGlobalHandle(out.c_str());
}

bool NoteRowSkippedWithItsParent(std::int64_t fileNumber, std::int32_t classId) {
    return NoteRowWithParent(fileNumber, classId, false);
}

bool NoteRowDeletedWithItsParent(std::int64_t fileNumber, std::int32_t classId) {
    return NoteRowWithParent(fileNumber, classId, true);
}

bool IsRowSkippedWithItsParent(std::int64_t fileNumber, std::int32_t classId) {
    return FindRowWithParent(fileNumber, classId) != nullptr;
}

bool NoteDeletionBeyondChoice(std::int64_t fileNumber, std::int32_t classId) {
    return DeletionsBeyondChoice().emplace(fileNumber, classId).second;
}

bool ClaimDictionaryObject(std::int64_t dictId, std::int32_t classId, std::int64_t fileNumber) {
    if (dictId == 0) {
        return true;
    }
    if (IsDictionaryObjectClaimed(dictId, classId, fileNumber)) {
        return false;
    }
    Maps().claimed.Add(dictId, Claim{fileNumber, classId});
    return true;
}

bool IsDictionaryObjectClaimed(std::int64_t dictId, std::int32_t classId, std::int64_t fileNumber) {
    const Claim* claim = dictId != 0 ? Maps().claimed.Find(dictId) : nullptr;
    return claim != nullptr && (classId == 0 || claim->classId == classId) && claim->fileNumber != fileNumber;
}

namespace tq {

void ResetIdMapState() {
    DestroyConsolidationIdMap();
}

}  // namespace tq
