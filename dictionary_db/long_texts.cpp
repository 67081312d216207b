#include "dictionary_db/long_texts.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/sequences.h"
#include "foundation/memory_block.h"
#include "platform/windows.h"
#include "resources/schema_ids.h"

namespace {

constexpr std::int16_t kTypeText = 1, kTypeFile = 2;
// The width of the TXTS column that holds a segment.
constexpr std::int32_t kMaxSegmentChars = 254;

// Holds a global block locked for the life of the object.
class LockedGlobal {
public:
    explicit LockedGlobal(HGLOBAL handle) : handle_(handle), data_(handle ? GlobalLock(handle) : nullptr) {}
    ~LockedGlobal() {
        if (data_) {
            GlobalUnlock(handle_);
        }
    }
    LockedGlobal(const LockedGlobal&) = delete;
    LockedGlobal& operator=(const LockedGlobal&) = delete;
    char* get() const { return static_cast<char*>(data_); }

private:
    HGLOBAL handle_;
    void* data_;
};

DbCursor OpenById(HWND hwnd, UINT statement, const char* name, std::int32_t* id) {
    DbCursor cursor = OpenNamedStatementCursor(hwnd, statement, name);
    if (cursor && !BindParamLong(cursor, 1, id)) {
        CloseCursor(cursor);
        return 0;
    }
    return cursor;
}

bool ExecuteById(HWND hwnd, UINT statement, const char* name, std::int32_t id) {
    DbCursor cursor = OpenById(hwnd, statement, name, &id);
    if (cursor == 0) {
        return false;
    }
    bool ok = ExecuteCursor(hwnd, cursor);
    CloseCursor(cursor);
    return ok;
}

// A value's BLBJ row.
struct BlobHead {
    std::int16_t type = 0;
    std::int32_t total = 0, segmentSize = 0, count = 0;
};

// The row comes from a shared database: sizes it could not have been written with mean a
// damaged value, never an allocation of whatever it says.
bool Plausible(const BlobHead& head, std::int16_t expectedType) {
    return head.type == expectedType && head.total >= 0 && head.segmentSize > 0 &&
           head.segmentSize <= kMaxSegmentChars && head.count >= 0 &&
           static_cast<std::int64_t>(head.count) * head.segmentSize >= head.total;
}

// The value's pieces in order, each given to `put(offset, bytes, count)`; `next(buffer)` fills
// the buffer of segmentSize + 1 characters with the next segment and is false when there is
// none. False when the pieces do not make the whole value: segments missing from a value would
// leave part of it unwritten, and that is no value.
template <typename Next, typename Put>
bool WalkSegments(const BlobHead& head, Next&& next, Put&& put) {
    if (head.segmentSize <= 0 || head.segmentSize > kMaxSegmentChars) {
        return false;
    }
    char buffer[kMaxSegmentChars + 1];
    std::int64_t filled = 0;
    for (std::int32_t i = 0; i < head.count; ++i) {
        buffer[0] = '\0';
        if (!next(buffer)) {
            break;
        }
        buffer[static_cast<std::size_t>(head.segmentSize)] = '\0';
        std::int64_t offset = static_cast<std::int64_t>(head.segmentSize) * i;
        if (offset >= head.total) {
            break;
        }
        std::int32_t expected =
            i + 1 < head.count ? head.segmentSize : static_cast<std::int32_t>(head.total - offset);
        expected = std::min<std::int32_t>(expected, static_cast<std::int32_t>(head.total - offset));
        std::size_t got = std::strlen(buffer);
        // The DBMS may drop trailing blanks of a segment: they are put back.
        for (std::size_t k = got; k < static_cast<std::size_t>(expected); ++k) {
            buffer[k] = ' ';
        }
        put(offset, buffer, static_cast<std::size_t>(expected));
        filled = offset + expected;
    }
    return filled == head.total;
}

// The value put together from its segments in order (WalkSegments).
template <typename Next>
HGLOBAL Assemble(const BlobHead& head, bool ready, Next&& next, std::int32_t* length) {
    if (!ready) {
        return nullptr;
    }
    HGLOBAL result = AllocGlobalHandle(static_cast<SIZE_T>(head.total) + 1);
    if (result == nullptr) {
        return nullptr;
    }
    bool whole;
    {
        LockedGlobal out(result);
        whole = WalkSegments(head, next, [&](std::int64_t offset, const char* bytes, std::size_t count) {
            std::memcpy(out.get() + offset, bytes, count);
        });
    }
    if (!whole) {
        FreeGlobalHandle(result);
        return nullptr;
    }
    if (length) {
        *length = head.total;
    }
    return result;
}

HGLOBAL AssembleStored(HWND hwnd, std::int32_t blobId, std::int16_t expectedType, std::int32_t* length) {
    BlobHead head;
    std::int32_t id = blobId;
    DbCursor row = OpenById(hwnd, IDS_SQL_BLBJ_READ, "BLBJ", &id);
    if (row == 0) {
        return nullptr;
    }
    bool found = ExecuteCursor(hwnd, row) && BindColumnShort(row, 1, &head.type) &&
                 BindColumnLong(row, 2, &head.total) && BindColumnLong(row, 3, &head.segmentSize) &&
                 BindColumnLong(row, 4, &head.count) && FetchCursor(hwnd, row);
    CloseCursor(row);
    if (!found || !Plausible(head, expectedType)) {
        return nullptr;
    }
    std::vector<char> segment(static_cast<std::size_t>(head.segmentSize) + 1, '\0');
    std::int32_t number = 0;
    DbCursor parts = OpenById(hwnd, IDS_SQL_TXTS_READ, "TXTS", &id);
    const bool ready = parts && ExecuteCursor(hwnd, parts) && BindColumnLong(parts, 1, &number) &&
                       BindColumnString(parts, 2, segment.data(), head.segmentSize + 1);
    HGLOBAL result = Assemble(
        head, ready,
        [&](char* buffer) {
            // A NULL segment would leave the previous bytes in the buffer: cleared first.
            segment[0] = '\0';
            if (!FetchCursor(hwnd, parts)) {
                return false;
            }
            std::memcpy(buffer, segment.data(), segment.size());
            return true;
        },
        length);
    if (parts) {
        CloseCursor(parts);
    }
    return result;
}

struct Segment {
    std::int32_t number = 0;  // TXNO
    std::string text;
};

// Every long text of one model, read ahead with one statement, so that an extraction does not
// pay two round trips for each text.
struct PrefetchedBlob {
    BlobHead head;
    std::vector<Segment> segments;  // in TXNO order
};

using PrefetchedBlobs = std::unordered_map<std::int32_t, PrefetchedBlob>;

struct LongTextsState {
    DbConnection* connection = nullptr;
    PrefetchedBlobs prefetched;
};

// The texts of the models a run writes, read a model at a time while a RunTextsScope lives.
// The run's own deletions are applied; a text it writes gets a new id, unknown here.
struct RunTextsState {
    int scopes = 0;
    DbConnection* connection = nullptr;
    // Null: the model's texts could not be read.
    std::unordered_map<std::int32_t, std::unique_ptr<PrefetchedBlobs>> models;
};

RunTextsState& RunTexts() {
    static RunTextsState state;
    return state;
}

LongTextsState& State() {
    static LongTextsState state;
    return state;
}

// What a read can take from the prefetch: only a value read ahead on this connection.
const PrefetchedBlob* FindPrefetched(std::int32_t blobId) {
    if (State().connection == nullptr || State().connection != GetCurrentDbConnection()) {
        return nullptr;
    }
    auto it = State().prefetched.find(blobId);
    return it != State().prefetched.end() ? &it->second : nullptr;
}

// The next segment of a prefetched value, as the column binding would cut it: at the
// value's segment size.
class PrefetchedSegments {
public:
    explicit PrefetchedSegments(const PrefetchedBlob& blob) : blob_(blob) {}
    bool operator()(char* buffer) {
        if (next_ == blob_.segments.size()) {
            return false;
        }
        const std::string& segment = blob_.segments[next_++].text;
        const std::size_t n = std::min(segment.size(), static_cast<std::size_t>(blob_.head.segmentSize));
        std::memcpy(buffer, segment.data(), n);
        buffer[n] = '\0';
        return true;
    }

private:
    const PrefetchedBlob& blob_;
    std::size_t next_ = 0;
};

HGLOBAL AssemblePrefetched(const PrefetchedBlob& blob, std::int16_t expectedType, std::int32_t* length) {
    if (!Plausible(blob.head, expectedType)) {
        return nullptr;
    }
    return Assemble(blob.head, true, PrefetchedSegments(blob), length);
}

// Whether the prefetched value is the text, as AssemblePrefetched would put it together.
bool PrefetchedHolds(const PrefetchedBlob& blob, std::int16_t expectedType, std::string_view text) {
    if (!Plausible(blob.head, expectedType) || static_cast<std::size_t>(blob.head.total) != text.size()) {
        return false;
    }
    bool same = true;
    const bool whole = WalkSegments(blob.head, PrefetchedSegments(blob),
                                    [&](std::int64_t offset, const char* bytes, std::size_t count) {
                                        same = same && std::memcmp(text.data() + offset, bytes, count) == 0;
                                    });
    return whole && same;
}

// Every text of the model with its segments, in one statement: a text comes with each of its
// segments, or once with no segment (its number NULL, read as 0; segments are numbered from 1).
// The statement leaves the order to the database, which then goes through the model's texts
// alone (an ORDER BY had SQLite go through every text of the dictionary): a text whose segments
// came out of order is put in order here.
bool ReadModelTexts(HWND hwnd, std::int32_t modelId, PrefetchedBlobs& blobs) {
    std::int32_t model = modelId, id = 0, number = 0;
    BlobHead head;
    char segment[kMaxSegmentChars + 1] = "";
    DbCursor c = OpenStatementCursor(hwnd, IDS_SQL_BLBJ_READ_MODEL);
    bool ok = c && BindParamLong(c, 1, &model) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &id) &&
              BindColumnShort(c, 2, &head.type) && BindColumnLong(c, 3, &head.total) &&
              BindColumnLong(c, 4, &head.segmentSize) && BindColumnLong(c, 5, &head.count) &&
              BindColumnLong(c, 6, &number) && BindColumnString(c, 7, segment, sizeof segment);
    std::vector<PrefetchedBlob*> unordered;
    while (ok && FetchCursor(hwnd, c)) {
        PrefetchedBlob& blob = blobs[id];
        blob.head = head;
        if (number != 0) {
            if (!blob.segments.empty() && blob.segments.back().number > number) {
                unordered.push_back(&blob);
            }
            blob.segments.push_back({number, segment});
        }
    }
    ok = ok && GetLastDbStatus() != -1;
    if (c) {
        CloseCursor(c);
    }
    for (PrefetchedBlob* blob : unordered) {
        std::sort(blob->segments.begin(), blob->segments.end(),
                  [](const Segment& a, const Segment& b) { return a.number < b.number; });
    }
    return ok;
}

}  // namespace

std::int32_t WriteBlob(HWND hwnd, std::int32_t modelId, std::int16_t type, HGLOBAL data,
                       std::int32_t length) {
    tq::EndModelTextsPrefetch();
    LockedGlobal locked(data);
    const char* bytes = locked.get();
    if (bytes == nullptr) {
        return 0;
    }
    std::int32_t total = length > 0 ? length : static_cast<std::int32_t>(std::strlen(bytes));
    if (total <= 0 || (type != kTypeText && type != kTypeFile)) {
        return 0;
    }
    std::int32_t segmentSize = GetBlobSegmentSize();
    std::vector<char> buffer(static_cast<std::size_t>(segmentSize) + 1, '\0');
    std::int32_t id = NextSequenceId(hwnd, "BLOB");
    if (id == 0) {
        return 0;
    }
    std::int32_t segment = 0, model = modelId;
    std::int16_t blobType = type;
    DbCursor row = OpenNamedStatementCursor(hwnd, IDS_SQL_BLBJ_INSERT, "BLBJ");
    DbCursor segments = row ? OpenNamedStatementCursor(hwnd, IDS_SQL_TXTS_INSERT, "TXTS") : 0;
    bool ok = segments && BindParamLong(segments, 1, &id) && BindParamLong(segments, 2, &segment) &&
              BindParamString(segments, 3, buffer.data(), segmentSize + 1) && BindParamLong(row, 1, &id) &&
              BindParamShort(row, 2, &blobType) && BindParamLong(row, 3, &total) &&
              BindParamLong(row, 4, &segmentSize) && BindParamLong(row, 5, &segment) &&
              BindParamLong(row, 6, &model);
    for (std::int32_t offset = 0; ok && offset < total; offset += segmentSize) {
        std::int32_t chunk = std::min(segmentSize, total - offset);
        ++segment;
        std::memcpy(buffer.data(), bytes + offset, static_cast<std::size_t>(chunk));
        buffer[static_cast<std::size_t>(chunk)] = '\0';
        ok = ExecuteCursor(hwnd, segments);
    }
    ok = ok && ExecuteCursor(hwnd, row);
    if (segments) {
        CloseCursor(segments);
    }
    if (row) {
        CloseCursor(row);
    }
    return ok ? id : 0;
}

HGLOBAL ReadBlob(HWND hwnd, std::int16_t expectedType, std::int32_t blobId, std::int32_t* length) {
    const PrefetchedBlob* blob = FindPrefetched(blobId);
    return blob ? AssemblePrefetched(*blob, expectedType, length)
                : AssembleStored(hwnd, blobId, expectedType, length);
}

HGLOBAL ReadBlobText(HWND hwnd, std::int16_t expectedType, std::int32_t blobId) {
    return ReadBlob(hwnd, expectedType, blobId, nullptr);
}

BOOL DeleteBlob(HWND hwnd, std::int32_t blobId) {
    tq::EndModelTextsPrefetch();
    for (auto& [model, blobs] : RunTexts().models) {
        if (blobs != nullptr) {
            blobs->erase(blobId);
        }
    }
    std::int32_t id = blobId;
    std::int16_t type = 0;
    DbCursor head = OpenById(hwnd, IDS_SQL_BLBJ_TYPE, "BLBJ", &id);
    if (head == 0) {
        return FALSE;
    }
    bool found = ExecuteCursor(hwnd, head) && BindColumnShort(head, 1, &type) && FetchCursor(hwnd, head);
    std::int32_t status = GetLastDbStatus();
    CloseCursor(head);
    if (!found) {
        return status == 1;
    }
    if ((type == kTypeText || type == kTypeFile) && !ExecuteById(hwnd, IDS_SQL_TXTS_DELETE, "TXTS", id)) {
        return FALSE;
    }
    return ExecuteById(hwnd, IDS_SQL_BLBJ_DELETE, "BLBJ", id);
}

BOOL DeleteModelBlobs(HWND hwnd, std::int32_t modelId) {
    tq::EndModelTextsPrefetch();
    RunTexts().models.erase(modelId);
    std::int32_t model = modelId;
    DbCursor cursor = AllocateCursor(hwnd);
    if (cursor == 0) {
        return FALSE;
    }
    bool ok = PrepareCursorById(cursor, IDS_SQL_TXTS_DELETE_MODEL) && BindParamLong(cursor, 1, &model) &&
              ExecuteCursor(hwnd, cursor) && PrepareCursorById(cursor, IDS_SQL_BLBJ_DELETE_MODEL) &&
              BindParamLong(cursor, 1, &model) && ExecuteCursor(hwnd, cursor);
    CloseCursor(cursor);
    return ok;
}

namespace tq {

bool PrefetchModelTexts(HWND hwnd, std::int32_t modelId) {
    EndModelTextsPrefetch();
    if (!ReadModelTexts(hwnd, modelId, State().prefetched)) {
        EndModelTextsPrefetch();
        return false;
    }
    State().connection = GetCurrentDbConnection();
    return true;
}

void EndModelTextsPrefetch() {
    State() = LongTextsState{};
}

int PrefetchedTextCount() {
    return State().connection != nullptr ? static_cast<int>(State().prefetched.size()) : 0;
}

RunTextsScope::RunTextsScope() {
    ++RunTexts().scopes;
}

RunTextsScope::~RunTextsScope() {
    if (--RunTexts().scopes == 0) {
        RunTexts() = RunTextsState{};
    }
}

namespace {

// The run's copy of a text of the model, its texts read the first time one is asked for;
// null outside a scope, or for a text the run does not know.
const PrefetchedBlob* FindRunBlob(HWND hwnd, std::int32_t modelId, std::int32_t blobId) {
    RunTextsState& state = RunTexts();
    if (state.scopes == 0 || (state.connection != nullptr && state.connection != GetCurrentDbConnection())) {
        return nullptr;
    }
    state.connection = GetCurrentDbConnection();
    auto it = state.models.find(modelId);
    if (it == state.models.end()) {
        auto blobs = std::make_unique<PrefetchedBlobs>();
        if (!ReadModelTexts(hwnd, modelId, *blobs)) {
            blobs = nullptr;
        }
        it = state.models.emplace(modelId, std::move(blobs)).first;
    }
    if (it->second == nullptr) {
        return nullptr;
    }
    const auto blob = it->second->find(blobId);
    return blob != it->second->end() ? &blob->second : nullptr;
}

}  // namespace

bool StoredTextHolds(HWND hwnd, std::int32_t modelId, std::int32_t blobId, HGLOBAL text) {
    LockedGlobal locked(text);
    const char* wanted = locked.get() != nullptr ? locked.get() : "";
    if (blobId == 0 || wanted[0] == '\0') {
        // A text is stored only when it holds a character.
        return blobId == 0 && wanted[0] == '\0';
    }
    const PrefetchedBlob* blob = FindRunBlob(hwnd, modelId, blobId);
    return blob != nullptr && PrefetchedHolds(*blob, kTypeText, wanted);
}

HGLOBAL ReadRunText(HWND hwnd, std::int32_t modelId, std::int32_t blobId) {
    if (blobId == 0) {
        return nullptr;
    }
    if (const PrefetchedBlob* blob = FindRunBlob(hwnd, modelId, blobId)) {
        std::int32_t length = 0;
        return AssemblePrefetched(*blob, kTypeText, &length);
    }
    return ReadBlobText(hwnd, kTypeText, blobId);
}

void ResetLongTextsState() {
    EndModelTextsPrefetch();
    RunTexts() = RunTextsState{};
}

}  // namespace tq
