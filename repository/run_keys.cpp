#include "repository/run_keys.h"

#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/string_utils.h"
#include "repository/generic_objects.h"
#include "repository/run_object_rows.h"

namespace tq {
namespace {

constexpr DWORD kFileMarks = OBJECT_STATUS_CREATED | OBJECT_STATUS_MODIFIED | OBJECT_STATUS_DELETED;

std::string_view Text(const char* text) {
    return {text, strnlen(text, 30)};
}

// How a row's object stands once the file is applied: as its marks say, until its run tells.
enum class Standing {
    Takes,  // takes the keys its row gives
    Stays,  // keeps the keys the dictionary holds
    Gone,   // deleted, or deleted with a parent: holds none
};

enum class Refusal { Unknown, Visiting, No, Yes };

struct KeyRow {
    FileKeyRow file;
    std::string scope;  // the numbers of the parents its code is unique within
    bool byId = false;  // it stands for the dictionary object of its id
    char storedCode[31] = {};
    char storedName[31] = {};
    Standing standing = Standing::Stays;
    Refusal refused = Refusal::Unknown;
    LONG storedHolder = 0;  // the object that holds the code the row gives, where none of its rows
    // Changed in the dictionary since the file was extracted: its user may yet keep the
    // dictionary's version, so it holds both its keys against every other row, whatever the answer.
    bool pinned = false;
};

struct KeysState {
    int scopes = 0;
    std::size_t settled = 0;  // the rows settled so far
    std::vector<KeyRow> rows;
    std::map<std::pair<std::int32_t, LONG>, std::size_t> byNumber;
    std::map<LONG, std::size_t> byAnyNumber;
    std::map<std::pair<std::int32_t, LONG>, std::size_t> byId;
    // The rows by the key they give and the key they held, "class|scope|code" and "class|name".
    std::unordered_multimap<std::string, std::size_t> codes;
    std::unordered_multimap<std::string, std::size_t> names;
};

KeysState& State() {
    static KeysState state;
    return state;
}

std::string CodeKey(std::int32_t classId, const std::string& scope, const char* code) {
    return std::to_string(classId) + '|' + scope + '|' + std::string(Text(code));
}

std::string NameKey(std::int32_t classId, const char* name) {
    return std::to_string(classId) + '|' + std::string(Text(name));
}

KeyRow* RowOfNumber(std::int32_t classId, LONG fileNumber) {
    KeysState& s = State();
    const auto it = s.byNumber.find({classId, fileNumber});
    return it != s.byNumber.end() ? &s.rows[it->second] : nullptr;
}

KeyRow* RowOfObject(std::int32_t classId, LONG objectId) {
    KeysState& s = State();
    const auto it = s.byId.find({classId, objectId});
    return it != s.byId.end() ? &s.rows[it->second] : nullptr;
}

bool ChangesCode(const KeyRow& r) {
    return r.file.code[0] != '\0' && Text(r.file.code) != Text(r.storedCode);
}

bool ChangesName(const KeyRow& r) {
    return r.file.uniqueName && r.file.name[0] != '\0' && Text(r.file.name) != Text(r.storedName);
}

// Whether the row gives its object a key another may hold: a code, or a name no two share.
bool ChangesKeys(const KeyRow& r) {
    return ChangesCode(r) || ChangesName(r);
}

bool Refused(KeyRow& r);

// The code (or name) the row's object holds once the file is applied; null for none.
const char* FinalKey(KeyRow& r, bool byName) {
    switch (r.standing) {
        case Standing::Gone:
            return nullptr;
        case Standing::Stays:
            return byName ? r.storedName : r.storedCode;
        case Standing::Takes: {
            const bool stored = ChangesKeys(r) && Refused(r);
            return byName ? (stored ? r.storedName : r.file.name) : (stored ? r.storedCode : r.file.code);
        }
    }
    return nullptr;
}

// Whether the row's object may hold `key` once the file is applied, as every other row sees it.
bool Holds(KeyRow& r, const char* key, bool byName) {
    if (r.pinned && r.standing == Standing::Takes) {
        const char* stored = byName ? r.storedName : r.storedCode;
        const char* given = byName ? r.file.name : r.file.code;
        return Text(stored) == Text(key) || (Text(given) == Text(key) && !Refused(r));
    }
    const char* held = FinalKey(r, byName);
    return held != nullptr && Text(held) == Text(key);
}

// Whether `other` holds the key `r` gives its object (its code, or its name), once the file is
// applied, ahead of `r`: it held it already, or it takes it too from a row of a lower number.
bool HoldsAhead(KeyRow& other, const KeyRow& r, bool byName) {
    if (&other == &r || !other.byId) {
        return false;
    }
    const char* wanted = byName ? r.file.name : r.file.code;
    if (!Holds(other, wanted, byName)) {
        return false;
    }
    return Text(wanted) == Text(byName ? other.storedName : other.storedCode) ||
           other.file.fileNumber < r.file.fileNumber;
}

// Whether a key the row gives is another's once the file is applied. Rows that pass their keys
// round wait on one another: each is taken to give its own up.
bool Refused(KeyRow& r) {
    switch (r.refused) {
        case Refusal::Visiting:
        case Refusal::No:
            return false;
        case Refusal::Yes:
            return true;
        case Refusal::Unknown:
            break;
    }
    r.refused = Refusal::Visiting;
    KeysState& s = State();
    bool refused = ChangesCode(r) && r.storedHolder != 0 && r.storedHolder != r.file.id &&
                   RowOfObject(r.file.classId, r.storedHolder) == nullptr;
    if (ChangesCode(r)) {
        const auto [from, to] = s.codes.equal_range(CodeKey(r.file.classId, r.scope, r.file.code));
        for (auto it = from; !refused && it != to; ++it) {
            refused = HoldsAhead(s.rows[it->second], r, false);
        }
    }
    if (ChangesName(r)) {
        const auto [from, to] = s.names.equal_range(NameKey(r.file.classId, r.file.name));
        for (auto it = from; !refused && it != to; ++it) {
            refused = HoldsAhead(s.rows[it->second], r, true);
        }
    }
    r.refused = refused ? Refusal::Yes : Refusal::No;
    return refused;
}

// A row's run turned out otherwise than the keys took it: what they decided from it goes.
void Forget() {
    for (KeyRow& r : State().rows) {
        r.refused = Refusal::Unknown;
    }
}

void Index(std::size_t at) {
    KeysState& s = State();
    const KeyRow& r = s.rows[at];
    for (const char* code : {r.file.code, r.storedCode}) {
        if (code[0] != '\0' && (code == r.file.code || Text(code) != Text(r.file.code))) {
            s.codes.emplace(CodeKey(r.file.classId, r.scope, code), at);
        }
    }
    if (r.file.byName || r.file.uniqueName) {
        for (const char* name : {r.file.name, r.storedName}) {
            if (name[0] != '\0' && (name == r.file.name || Text(name) != Text(r.file.name))) {
                s.names.emplace(NameKey(r.file.classId, name), at);
            }
        }
    }
}

}  // namespace

RunKeysScope::RunKeysScope() {
    ++State().scopes;
}

RunKeysScope::~RunKeysScope() {
    if (--State().scopes == 0) {
        State() = KeysState{};
    }
}

bool InRunKeysScope() {
    return State().scopes > 0;
}

void NoteFileKeyRow(const FileKeyRow& row) {
    KeysState& s = State();
    if (s.scopes == 0 || s.byNumber.count({row.classId, row.fileNumber}) != 0) {
        return;
    }
    KeyRow r;
    r.file = row;
    for (int i = 0; i < row.parentCount && i < 3; ++i) {
        if ((row.keyParents & (1u << i)) != 0) {
            r.scope += std::to_string(row.parents[i]) + ' ';
        }
    }
    s.byNumber[{row.classId, row.fileNumber}] = s.rows.size();
    s.byAnyNumber.emplace(row.fileNumber, s.rows.size());
    s.rows.push_back(std::move(r));
}

int SettleRunKeys(HWND hwnd, LONG modelId, TimeValue extracted) {
    KeysState& s = State();
    for (std::size_t at = s.settled; at < s.rows.size(); ++at) {
        KeyRow& r = s.rows[at];
        const DWORD marks = r.file.marks & kFileMarks;
        TimeValue modified = 0;
        if ((marks & OBJECT_STATUS_CREATED) == 0 && r.file.id != 0 &&
            s.byId.count({r.file.classId, r.file.id}) == 0) {
            char name[31] = {}, code[31] = {};
            if (r.file.storedKnown) {
                CopyStringN(name, r.file.storedName, 30);
                CopyStringN(code, r.file.storedCode, 30);
            }
            if (r.file.storedKnown ||
                ReadObjectStamp(hwnd, modelId, r.file.classId, r.file.id, name, code, &modified, nullptr)) {
                r.byId = true;
                CopyStringN(r.storedName, name, 30);
                CopyStringN(r.storedCode, code, 30);
                s.byId[{r.file.classId, r.file.id}] = at;
            }
        }
        // Parents come before their rows: a row goes with a parent the file deletes, and stays as
        // the dictionary has it with one the run passes over.
        Standing parents = Standing::Takes;
        for (int i = 0; i < r.file.parentCount && i < 3; ++i) {
            const auto it =
                r.file.parents[i] != 0 ? s.byAnyNumber.find(r.file.parents[i]) : s.byAnyNumber.end();
            if (it == s.byAnyNumber.end() || it->second >= at) {
                continue;
            }
            const KeyRow& parent = s.rows[it->second];
            if (parent.standing == Standing::Gone && (r.file.detachedParents & (1u << i)) == 0) {
                parents = Standing::Gone;
            } else if (!parent.file.takesPart && parents != Standing::Gone) {
                parents = Standing::Stays;
            }
        }
        if (!r.file.takesPart) {
            r.standing = Standing::Stays;
        } else if (parents != Standing::Takes) {
            r.standing = parents;
        } else if ((marks & OBJECT_STATUS_DELETED) != 0) {
            r.standing = Standing::Gone;
        } else {
            // A row the file does not mark changed writes nothing of its object.
            r.standing = marks != 0 ? Standing::Takes : Standing::Stays;
        }
        r.pinned = r.byId && r.standing == Standing::Takes && (marks & OBJECT_STATUS_MODIFIED) != 0 &&
                   modified > extracted && ChangesKeys(r);
        if (r.byId && r.standing == Standing::Takes && ChangesCode(r) && r.scope.empty() &&
            !r.file.storedKnown) {
            RunObjectRow holder;
            if (FindRunObjectRowByCode(hwnd, modelId, r.file.classId, r.file.code, &holder) ==
                RunRowAnswer::Found) {
                r.storedHolder = holder.id;
            }
        }
        if (r.byId) {
            Index(at);
        }
    }
    s.settled = s.rows.size();
    return 1;
}

CodeVerdict DecideKeyChange(std::int32_t classId, LONG fileNumber, LONG id, const char* key, bool byName,
                            LONG holder) {
    KeyRow* r = InRunKeysScope() ? RowOfNumber(classId, fileNumber) : nullptr;
    if (r == nullptr || !r->byId || r->file.id != id) {
        return holder == 0 || holder == id ? CodeVerdict::Free : CodeVerdict::Held;
    }
    if (Refused(*r)) {
        return CodeVerdict::Held;
    }
    if (holder == 0 || holder == id) {
        return CodeVerdict::Free;
    }
    // The object that holds the key now: kept by a row of the file, it holds it still only where
    // that row leaves it the key (Refused said whether ahead of this one); else it keeps it.
    KeyRow* other = RowOfObject(classId, holder);
    if (other == nullptr) {
        return CodeVerdict::Held;
    }
    return Holds(*other, key, byName) && (byName || other->scope == r->scope) ? CodeVerdict::Held
                                                                              : CodeVerdict::Free;
}

namespace {

// The object a row of the file other than `fileNumber`'s gives the key once the file is
// applied; 0 for none.
LONG KeyTaker(std::int32_t classId, LONG fileNumber, const char* key, bool byName) {
    if (key == nullptr || key[0] == '\0') {
        return 0;
    }
    KeysState& s = State();
    const KeyRow* self = RowOfNumber(classId, fileNumber);
    const std::string at =
        byName ? NameKey(classId, key) : CodeKey(classId, self != nullptr ? self->scope : "", key);
    const auto [from, to] = (byName ? s.names : s.codes).equal_range(at);
    KeyRow* taker = nullptr;
    for (auto it = from; it != to; ++it) {
        KeyRow& other = s.rows[it->second];
        if (&other == self || (taker != nullptr && taker->file.fileNumber < other.file.fileNumber)) {
            continue;
        }
        if (Holds(other, key, byName)) {
            taker = &other;
        }
    }
    return taker != nullptr ? taker->file.id : 0;
}

}  // namespace

LONG KeyHolderOnceApplied(std::int32_t classId, LONG fileNumber, LONG found, const char* key, bool byName,
                          bool* ofAnotherRow) {
    *ofAnotherRow = false;
    if (!InRunKeysScope()) {
        return found;
    }
    if (const LONG taker = KeyTaker(classId, fileNumber, key, byName); taker != 0) {
        *ofAnotherRow = true;
        return taker;
    }
    // No row of the file leaves its object the key: the dictionary's holder keeps it only where
    // the file leaves that object alone.
    return found != 0 && RowOfObject(classId, found) != nullptr ? 0 : found;
}

void NoteRowOutcome(std::int32_t classId, LONG fileNumber, DWORD status) {
    KeyRow* r = InRunKeysScope() ? RowOfNumber(classId, fileNumber) : nullptr;
    // What the user answered about a pinned row changes nothing others were told.
    if (r == nullptr || !r->byId || r->pinned) {
        return;
    }
    Standing now = r->standing;
    switch (status) {
        case OBJECT_STATUS_MODIFIED:
            now = Standing::Takes;
            break;
        case OBJECT_STATUS_DELETED:
        case OBJECT_STATUS_CREATED:  // made anew: the object of the file's id is no more
            now = Standing::Gone;
            break;
        default:  // kept as the dictionary has it, skipped or left aside
            if (now == Standing::Takes &&
                (ChangesKeys(*r) ? !Refused(*r) : Text(r->file.name) != Text(r->storedName))) {
                now = Standing::Stays;
            }
            break;
    }
    if (now != r->standing) {
        r->standing = now;
        Forget();
    }
}

}  // namespace tq
