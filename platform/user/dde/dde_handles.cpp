// DDE string and data handles. A string handle stands for its text in any case, as an atom
// does: the same text gives the same handle while any use of it remains, so handles are
// compared by value. Data handles own a copy of their bytes and their length.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/kernel/handles.h"
#include "platform/kernel/text.h"
#include "platform/user/dde/dde_internal.h"

namespace tq::user::dde {
namespace {

// DdeCreateStringHandle refuses longer text with an error of its own; UseString just returns null
// for it, as it does for empty text.
constexpr std::size_t kMaxStringHandle = 255;

// One entry per text in any case. The first spelling is kept: after "Sales", a use of "SALES"
// gives the same handle, and its text still reads "Sales".
struct StringEntry {
    std::string text;
    std::string folded;
    int uses = 0;
};

// MakeData is what builds a block, and it appends the extra zero byte, so bytes is at least one
// long and size() - 1 cannot wrap around.
struct DataBlock {
    // One zero byte past the end, so that a reader that wrongly stops at a NUL stops
    // there instead of running on; the length never counts it.
    std::string bytes;
    HSZ item = nullptr;
    UINT format = 0;
    bool appOwned = false;
};

constexpr kernel::HandleTable<StringEntry> kStrings(kernel::HandleKind::DdeString);
constexpr kernel::HandleTable<DataBlock> kData(kernel::HandleKind::DdeData);

// Maps folded text to its handle. The map is not destroyed at exit, so it can still be used while
// static objects are torn down.
std::map<std::string, std::uintptr_t>& ByText() {
    static auto* byText = new std::map<std::string, std::uintptr_t>;
    return *byText;
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    CharUpperBuff(folded.data(), static_cast<DWORD>(folded.size()));
    return folded;
}

}  // namespace

// Copies the text out, so the result outlives the handle; on failure *text is left as it was.
bool StringText(HSZ hsz, std::string* text) {
    const StringEntry* e = kStrings.Get(hsz);
    if (e == nullptr) {
        return false;
    }
    *text = e->text;
    return true;
}

// Looks the folded text up first and counts one more use of a live entry; otherwise it adds an
// entry with one use. Each success needs its own ReleaseString.
HSZ UseString(std::string_view text) {
    if (text.empty() || text.size() > kMaxStringHandle) {
        return nullptr;
    }
    std::string folded = Folded(text);
    auto& byText = ByText();
    auto it = byText.find(folded);
    if (it != byText.end()) {
        // A mapped handle that is no longer live falls through, and the new handle replaces it in
        // the map.
        if (StringEntry* e = kStrings.Get(it->second)) {
            ++e->uses;
            return reinterpret_cast<HSZ>(it->second);
        }
    }
    auto entry = std::make_shared<StringEntry>(StringEntry{std::string(text), folded, 1});
    const std::uintptr_t h = kStrings.Add(entry);
    // If the table gives no handle, the map stays untouched and the caller gets null.
    if (h != 0) {
        byText[folded] = h;
    }
    return reinterpret_cast<HSZ>(h);
}

void ReleaseString(HSZ hsz) {
    StringEntry* e = kStrings.Get(hsz);
    if (e != nullptr && --e->uses <= 0) {
        // The map goes first: e->folded lives in the entry that Remove lets go of.
        ByText().erase(e->folded);
        kStrings.Remove(hsz);
    }
}

bool DataBytes(HDDEDATA data, std::string* bytes, bool* appOwned) {
    const DataBlock* d = kData.Get(data);
    if (d == nullptr) {
        return false;
    }
    // Leaves out the extra zero byte: a block made from "abc" stores four bytes and gives back
    // three.
    bytes->assign(d->bytes, 0, d->bytes.size() - 1);
    if (appOwned != nullptr) {
        *appOwned = d->appOwned;
    }
    return true;
}

HDDEDATA MakeData(std::string bytes, HSZ item, UINT format, bool appOwned) {
    bytes.push_back('\0');
    return reinterpret_cast<HDDEDATA>(
        kData.Add(std::make_shared<DataBlock>(DataBlock{std::move(bytes), item, format, appOwned})));
}

}  // namespace tq::user::dde

using namespace tq::user::dde;

// Empty text passes these checks but still gives null from UseString, with no error set.
HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int codePage) {
    if (!IsInstance(instance)) {
        return nullptr;
    }
    if (text == nullptr || (codePage != 0 && codePage != CP_WINANSI) || std::strlen(text) > 255) {
        SetInstanceError(instance, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    return UseString(text);
}

// The handle is checked here because ReleaseString does not report whether it was live.
BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz) {
    if (!IsInstance(instance) || kStrings.Get(hsz) == nullptr) {
        return FALSE;
    }
    ReleaseString(hsz);
    return TRUE;
}

BOOL DdeKeepStringHandle(DWORD instance, HSZ hsz) {
    StringEntry* e = kStrings.Get(hsz);
    if (!IsInstance(instance) || e == nullptr) {
        return FALSE;
    }
    ++e->uses;
    return TRUE;
}

// A null buffer asks for the length without the NUL. Otherwise the text is cut to fit: "Sales"
// with size 4 gives "Sal" and returns 3.
DWORD DdeQueryString(DWORD instance, HSZ hsz, LPSTR buffer, DWORD size, int codePage) {
    const StringEntry* e = kStrings.Get(hsz);
    if (!IsInstance(instance) || e == nullptr || (codePage != 0 && codePage != CP_WINANSI)) {
        return 0;
    }
    if (buffer == nullptr) {
        return static_cast<DWORD>(e->text.size());
    }
    if (size == 0) {
        return 0;
    }
    const std::size_t n = std::min<std::size_t>(e->text.size(), size - 1);
    std::memcpy(buffer, e->text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// The order of different handles follows their values, not their texts.
int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2) {
    // One handle per text in any case: equal texts are equal handles.
    const auto a = reinterpret_cast<std::uintptr_t>(hsz1);
    const auto b = reinterpret_cast<std::uintptr_t>(hsz2);
    return a == b ? 0 : (a < b ? -1 : 1);
}

HDDEDATA DdeCreateDataHandle(DWORD instance, LPBYTE source, DWORD size, DWORD offset, HSZ item, UINT format,
                             UINT flags) {
    if (!IsInstance(instance)) {
        return nullptr;
    }
    if (size > kMaxDdeData) {
        SetInstanceError(instance, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    // The offset is into the source: the block holds `size` bytes from there.
    std::string bytes(size, '\0');
    // Without a source the block is size zero bytes, and the offset plays no part.
    if (source != nullptr) {
        std::memcpy(bytes.data(), source + offset, size);
    }
    return MakeData(std::move(bytes), item, format, (flags & HDATA_APPOWNED) != 0);
}

// The pointer leads into the block itself, so it must not be used after DdeFreeDataHandle.
LPBYTE DdeAccessData(HDDEDATA data, LPDWORD size) {
    DataBlock* d = kData.Get(data);
    if (d == nullptr) {
        return nullptr;
    }
    if (size != nullptr) {
        *size = static_cast<DWORD>(d->bytes.size() - 1);
    }
    return reinterpret_cast<LPBYTE>(d->bytes.data());
}

// DdeAccessData locks nothing, so there is nothing to undo; the answer tells whether the handle is
// live.
BOOL DdeUnaccessData(HDDEDATA data) {
    return kData.Get(data) != nullptr ? TRUE : FALSE;
}

// A null buffer asks how much is left from the offset: ten bytes with offset 4 give 6. With a
// buffer, at most size bytes are copied.
DWORD DdeGetData(HDDEDATA data, LPBYTE buffer, DWORD size, DWORD offset) {
    const DataBlock* d = kData.Get(data);
    if (d == nullptr) {
        return 0;
    }
    const std::size_t length = d->bytes.size() - 1;
    if (offset > length) {
        return 0;
    }
    const std::size_t available = length - offset;
    if (buffer == nullptr) {
        return static_cast<DWORD>(available);
    }
    const std::size_t n = std::min<std::size_t>(available, size);
    std::memcpy(buffer, d->bytes.data() + offset, n);
    return static_cast<DWORD>(n);
}

BOOL DdeFreeDataHandle(HDDEDATA data) {
    return kData.Remove(data) != nullptr ? TRUE : FALSE;
}
