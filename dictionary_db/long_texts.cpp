#include "dictionary_db/long_texts.h"

#include <cstring>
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

}  // namespace

std::int32_t WriteBlob(HWND hwnd, std::int32_t modelId, std::int16_t type, HGLOBAL data,
                       std::int32_t length) {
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
    std::int32_t id = blobId, total = 0, segmentSize = 0, count = 0;
    std::int16_t type = 0;
    DbCursor head = OpenById(hwnd, IDS_SQL_BLBJ_READ, "BLBJ", &id);
    if (head == 0) {
        return nullptr;
    }
    bool found = ExecuteCursor(hwnd, head) && BindColumnShort(head, 1, &type) &&
                 BindColumnLong(head, 2, &total) && BindColumnLong(head, 3, &segmentSize) &&
                 BindColumnLong(head, 4, &count) && FetchCursor(hwnd, head);
    CloseCursor(head);
    // The row comes from a shared database: sizes it could not have been written with mean a
    // damaged value, never an allocation of whatever it says.
    if (!found || type != expectedType || total < 0 || segmentSize <= 0 || segmentSize > kMaxSegmentChars ||
        count < 0 || static_cast<std::int64_t>(count) * segmentSize < total) {
        return nullptr;
    }
    HGLOBAL result = AllocGlobalHandle(static_cast<SIZE_T>(total) + 1);
    if (result == nullptr) {
        return nullptr;
    }
    bool complete = false;
    {
        LockedGlobal out(result);
        std::vector<char> buffer(static_cast<std::size_t>(segmentSize) + 1, '\0');
        std::int32_t number = 0;
        DbCursor parts = OpenById(hwnd, IDS_SQL_TXTS_READ, "TXTS", &id);
        bool ok = parts && ExecuteCursor(hwnd, parts) && BindColumnLong(parts, 1, &number) &&
                  BindColumnString(parts, 2, buffer.data(), segmentSize + 1);
        std::int64_t filled = 0;
        for (std::int32_t i = 0; ok && i < count; ++i) {
            // A NULL segment would leave the previous bytes in the buffer: cleared first.
            buffer[0] = '\0';
            if (!FetchCursor(hwnd, parts)) {
                break;
            }
            buffer[static_cast<std::size_t>(segmentSize)] = '\0';
            std::int64_t offset = static_cast<std::int64_t>(segmentSize) * i;
            if (offset >= total) {
                break;
            }
            std::int32_t expected = i + 1 < count ? segmentSize : static_cast<std::int32_t>(total - offset);
            expected = std::min<std::int32_t>(expected, static_cast<std::int32_t>(total - offset));
            std::size_t got = std::strlen(buffer.data());
            // The DBMS may drop trailing blanks of a segment: they are put back.
            for (std::size_t k = got; k < static_cast<std::size_t>(expected); ++k) {
                buffer[k] = ' ';
            }
            std::memcpy(out.get() + offset, buffer.data(), static_cast<std::size_t>(expected));
            filled = offset + expected;
        }
        if (parts) {
            CloseCursor(parts);
        }
        complete = ok && filled == total;
    }
    // Segments missing from a value would leave part of it unwritten.
    if (!complete) {
        FreeGlobalHandle(result);
        return nullptr;
    }
    if (length) {
        *length = total;
    }
    return result;
}

HGLOBAL ReadBlobText(HWND hwnd, std::int16_t expectedType, std::int32_t blobId) {
    return ReadBlob(hwnd, expectedType, blobId, nullptr);
}

BOOL DeleteBlob(HWND hwnd, std::int32_t blobId) {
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
