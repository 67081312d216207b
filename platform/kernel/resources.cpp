/*
 * Finds program resources by type and name in static tables and serves them through the Windows
 * resource calls and through typed look-ups. Type and name become keys first, then one locked
 * registry answers from an index that it builds on the first look-up and again after a further
 * table is registered. The handle calls add a step: FindResource turns the entry into a handle,
 * and LockResource and SizeofResource turn it back. Pointers and views handed out lead into the
 * tables, so a registered table must stay in place for good.
 */
#include "platform/kernel/resources.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel/handles.h"

namespace {

using tq::res::Resource;
using tq::res::ResourceSet;

// Upper case as names are compared (Windows-1252 letters included), matching tqrc.
std::string UpperName(const char* text) {
    std::string out(text);
    for (char& c : out) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 'a' && b <= 'z') {
            b = static_cast<unsigned char>(b - 32);
        } else if (b >= 0xE0 && b <= 0xFE && b != 0xF7) {
            // 0xE0 to 0xFE lie 32 above their capitals, so 0xE9 becomes 0xC9; 0xF7 is the division
            // sign and has no case.
            b = static_cast<unsigned char>(b - 32);
        } else if (b == 0x9A || b == 0x9C || b == 0x9E) {
            // These three lie only 16 above their capitals: 0x9A becomes 0x8A.
            b = static_cast<unsigned char>(b - 0x10);
        } else if (b == 0xFF) {
            b = 0x9F;
        }
        c = static_cast<char>(b);
    }
    return out;
}

// A type or name as given to a look-up: an ordinal (MAKEINTRESOURCE, "#n", or a
// digit-led name) or an upper-cased name.
struct Key {
    bool is_name = false;
    WORD id = 0;
    std::string name;
    // When false, Find answers null without searching.
    bool valid = true;
};

Key MakeKey(LPCSTR p) {
    Key k;
    // Null is tested before IS_INTRESOURCE, which would take it for ordinal 0. So
    // MAKEINTRESOURCE(0) finds nothing, while "#0" does give ordinal 0.
    if (p == nullptr) {
        k.valid = false;
        return k;
    }
    if (IS_INTRESOURCE(p)) {
        k.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(p));
        return k;
    }
    const char* digits = p[0] == '#' ? p + 1 : p;
    // "12", "#12" and "12abc" all give ordinal 12, as reading stops at the first non-digit. "#abc"
    // has no digit there and becomes the name "#ABC".
    if (digits[0] >= '0' && digits[0] <= '9') {
        unsigned long v = 0;
        for (const char* d = digits; *d >= '0' && *d <= '9'; ++d) {
            v = v * 10 + static_cast<unsigned long>(*d - '0');
            // Tested after each digit, so v cannot wrap on a long number, and "65536" is refused
            // instead of being cut to 0.
            if (v > 0xFFFF) {
                k.valid = false;
                return k;
            }
        }
        k.id = static_cast<WORD>(v);
        return k;
    }
    if (p[0] == '\0') {
        k.valid = false;
        return k;
    }
    k.is_name = true;
    k.name = UpperName(p);
    return k;
}

// Type 10 with the name LOGO gives "#10", the byte 1 and "LOGO". The separator keeps AB with C
// apart from A with BC.
std::string NameKey(const Key& type, const Key& name) {
    std::string s = type.is_name ? type.name : "#" + std::to_string(type.id);
    s.push_back('\x01');
    s += name.is_name ? name.name : "#" + std::to_string(name.id);
    return s;
}

class Registry {
public:
    static Registry& Get() {
        static Registry r;
        return r;
    }

    // Keeps the pointer, not a copy, and leaves the indexing to the next Find.
    void Add(const ResourceSet* set) {
        std::lock_guard lock(mutex_);
        extra_.push_back(set);
        built_ = false;
    }

    const Resource* Find(const Key& type, const Key& name) {
        if (!type.valid || !name.valid)
            return nullptr;
        std::lock_guard lock(mutex_);
        Build();
        // Only a pair of two ordinals is in the number index; one name on either side puts the
        // entry in the other.
        if (!type.is_name && !name.is_name) {
            auto it = by_number_.find(NumberKey(type.id, name.id));
            return it == by_number_.end() ? nullptr : it->second;
        }
        auto it = by_name_.find(NameKey(type, name));
        return it == by_name_.end() ? nullptr : it->second;
    }

private:
    // Type 6 with id 5 gives 0x00060005, so no two pairs share a key.
    static std::uint32_t NumberKey(WORD type, WORD id) {
        return (static_cast<std::uint32_t>(type) << 16) | id;
    }

    void Index(const ResourceSet* set) {
        for (std::size_t i = 0; i < set->count; ++i) {
            const Resource& r = set->resources[i];
            // The first set to define an id keeps it.
            if (!r.type_name && !r.name) {
                by_number_.emplace(NumberKey(r.type_id, r.id), &r);
                continue;
            }
            // Names go in as the table spells them, while MakeKey upper-cases what is asked for: a
            // table name must already be upper case to be found.
            Key type, name;
            type.is_name = r.type_name != nullptr;
            type.id = r.type_id;
            if (r.type_name)
                type.name = r.type_name;
            name.is_name = r.name != nullptr;
            name.id = r.id;
            if (r.name)
                name.name = r.name;
            by_name_.emplace(NameKey(type, name), &r);
        }
    }

    // Runs with mutex_ held. Clearing the maps leaves earlier results valid, because they point to
    // table entries and not into the maps.
    void Build() {
        if (built_)
            return;
        by_number_.clear();
        by_name_.clear();
        // Indexed first, so the program's own entries win over registered sets, and those win in
        // order of registration.
        Index(&tq_program_resource_set);
        for (const ResourceSet* set : extra_)
            Index(set);
        built_ = true;
    }

    std::mutex mutex_;
    std::vector<const ResourceSet*> extra_;
    bool built_ = false;
    std::unordered_map<std::uint32_t, const Resource*> by_number_;
    std::unordered_map<std::string, const Resource*> by_name_;
};

const Resource* Lookup(LPCSTR type, LPCSTR name) {
    return Registry::Get().Find(MakeKey(type), MakeKey(name));
}

}  // namespace

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    // MAKEINTRESOURCE keeps 16 bits, so a larger id would otherwise find another string: 0x10001
    // would read as 1.
    if (id > 0xFFFF)
        return 0;
    const Resource* r = Lookup(RT_STRING, MAKEINTRESOURCE(id));
    if (r == nullptr)
        return 0;
    // One byte is kept for the NUL: with size 5, an 8-byte string yields 4 characters and the
    // result 4.
    std::size_t n =
        r->size < static_cast<std::size_t>(size - 1) ? r->size : static_cast<std::size_t>(size - 1);
    std::memcpy(buffer, r->data, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

namespace {

// Resource handles come from the handle space, so that LockResource and SizeofResource
// read only through what FindResource gave. Resources live as long as the program and so
// do their handles: one for each, made when it is first found.
constexpr tq::kernel::HandleTable<Resource> kResources(tq::kernel::HandleKind::Resource);

HRSRC HandleOf(const Resource* r) {
    if (r == nullptr)
        return nullptr;
    static std::mutex mutex;
    // Never deleted, so it can still be used while static objects are destroyed at exit.
    static auto* handles = new std::unordered_map<const Resource*, HRSRC>();
    std::lock_guard lock(mutex);
    // The null placeholder is filled before the lock is released, so no other thread sees it.
    auto [it, inserted] = handles->try_emplace(r, nullptr);
    if (inserted) {
        // The tables are static: the slot holds them without owning them.
        std::shared_ptr<Resource> unowned(const_cast<Resource*>(r), [](Resource*) {});
        it->second = reinterpret_cast<HRSRC>(kResources.Add(std::move(unowned)));
    }
    return it->second;
}

const Resource* FromHandle(const void* handle) {
    return kResources.Get(reinterpret_cast<std::uintptr_t>(handle));
}

}  // namespace

HRSRC FindResource(HMODULE, LPCSTR name, LPCSTR type) {
    return HandleOf(Lookup(type, name));
}

HRSRC FindResourceEx(HMODULE module, LPCSTR type, LPCSTR name, WORD) {
    return FindResource(module, name, type);
}

// Nothing is loaded: a known handle comes back as it is, ready for LockResource.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    return FromHandle(resource) ? static_cast<HGLOBAL>(resource) : nullptr;
}

LPVOID LockResource(HGLOBAL resource) {
    const Resource* r = FromHandle(resource);
    if (r == nullptr)
        return nullptr;
    // An entry's object goes before its raw data. The cast only fits the return type; the memory
    // is to be read, not written.
    return const_cast<void*>(r->object ? r->object : r->data);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    const Resource* r = FromHandle(resource);
    return r ? r->size : 0;
}

BOOL FreeResource(HGLOBAL) {
    // Windows' result for success here is FALSE, and there is nothing to release.
    return FALSE;
}

namespace tq::res {

const DialogTemplate* FindDialog(LPCSTR name) {
    const Resource* r = Lookup(RT_DIALOG, name);
    // The cast relies on each RT_DIALOG entry's object being a DialogTemplate; the menu and
    // accelerator look-ups rely on their types likewise.
    return r ? static_cast<const DialogTemplate*>(r->object) : nullptr;
}

const MenuTemplate* FindMenu(LPCSTR name) {
    const Resource* r = Lookup(RT_MENU, name);
    return r ? static_cast<const MenuTemplate*>(r->object) : nullptr;
}

const AcceleratorTable* FindAccelerators(LPCSTR name) {
    const Resource* r = Lookup(RT_ACCELERATOR, name);
    return r ? static_cast<const AcceleratorTable*>(r->object) : nullptr;
}

std::optional<std::string_view> FindString(UINT id) {
    if (id > 0xFFFF)
        return std::nullopt;
    const Resource* r = Lookup(RT_STRING, MAKEINTRESOURCE(id));
    if (r == nullptr)
        return std::nullopt;
    // The length comes from the entry, so an empty string is still told apart from a missing one.
    return std::string_view(static_cast<const char*>(r->data), r->size);
}

std::optional<std::span<const BYTE>> FindBytes(LPCSTR type, LPCSTR name) {
    const Resource* r = Lookup(type, name);
    // An entry without raw data counts as missing here, even if it has an object.
    if (r == nullptr || r->data == nullptr)
        return std::nullopt;
    return std::span<const BYTE>(static_cast<const BYTE*>(r->data), r->size);
}

void RegisterResourceSet(const ResourceSet* set) {
    if (set != nullptr)
        Registry::Get().Add(set);
}

}  // namespace tq::res
