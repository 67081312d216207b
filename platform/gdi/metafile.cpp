/*
 * Stores Windows metafiles as plain byte vectors behind handles, and moves them between memory,
 * disk files and global memory blocks. Bytes from outside pass CheckMetaFileBits before
 * NewMetaFile gives them a handle, while copies of a stored metafile skip the check. The header's
 * type word is set to 1 or 2 when a metafile is copied or saved. Separate helpers build and parse
 * the placeable header that can precede the bits in a file.
 */
#include "platform/gdi/metafile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/metafile_internal.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/memory.h"

namespace tq::gdi {

namespace {

struct MetaFile {
    std::vector<std::uint8_t> bits;
};

const kernel::HandleTable<MetaFile>& MetaFiles() {
    // This is the kernel's table, told apart by handle kind, not the gdi template of the same
    // name. Being constexpr, it is ready before any code runs.
    static constexpr kernel::HandleTable<MetaFile> table(kernel::HandleKind::MetaFile);
    return table;
}

// The shared pointer keeps the bits alive for the caller even if the handle is deleted meanwhile.
std::shared_ptr<MetaFile> Find(HMETAFILE h) {
    return MetaFiles().Find(reinterpret_cast<std::uintptr_t>(h));
}

std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Read32(const std::uint8_t* p) {
    // The top byte is widened first because shifting a value of 0x80 or more left by 24 would run
    // into the sign bit of an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool WriteBytes(const std::string& file, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so the file is closed even after a short write; its result counts because
    // buffered data may fail only at that point.
    return std::fclose(f) == 0 && ok;
}

// Bits as stored for `type` (1 memory, 2 disk): only the header's type word differs.
std::vector<std::uint8_t> WithType(std::vector<std::uint8_t> bits, WORD type) {
    if (bits.size() >= 2) {
        bits[0] = static_cast<std::uint8_t>(type);
        bits[1] = 0;
    }
    return bits;
}

}  // namespace

HMETAFILE NewMetaFile(std::vector<std::uint8_t> bits) {
    auto m = std::make_shared<MetaFile>();
    m->bits = std::move(bits);
    return reinterpret_cast<HMETAFILE>(MetaFiles().Add(std::move(m)));
}

HMETAFILE SaveMetaFile(std::vector<std::uint8_t> bits, const std::string& file) {
    // The handle returned holds the disk form too, and exists only if the file was written in
    // full.
    bits = WithType(std::move(bits), 2);
    if (!WriteBytes(file, bits))
        return nullptr;
    return NewMetaFile(std::move(bits));
}

bool CheckMetaFileBits(const void* data, std::size_t size) {
    if (!data || size < sizeof(METAHEADER))
        return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    const WORD type = Read16(p);
    // The header size is given in 16-bit words: 9 words are 18 bytes.
    if ((type != 1 && type != 2) || Read16(p + 2) != 9)
        return false;
    std::size_t at = sizeof(METAHEADER);
    while (at < size) {
        if (size - at < 6)
            return false;
        const std::uint32_t words = Read32(p + at);
        // Record sizes are in words too, and 3 is the least: two for the size, one for the
        // function. That minimum also guarantees the loop advances. Comparing with the bytes left,
        // halved, avoids overflow from doubling a huge size: 20 bytes left allow 10 words.
        if (words < 3 || words > (size - at) / 2)
            return false;
        // Anything after the EOF record is not looked at.
        if (Read16(p + at + 4) == META_EOF)
            return true;
        at += static_cast<std::size_t>(words) * 2;
    }
    // Bits that end on a record boundary without an EOF record are taken as they are.
    return true;
}

void BuildPlaceableHeader(const PlaceableHeader& h, std::uint8_t* out) {
    const std::uint16_t words[10] = {static_cast<std::uint16_t>(TQ_PLACEABLE_KEY & 0xFFFF),
                                     static_cast<std::uint16_t>(TQ_PLACEABLE_KEY >> 16),
                                     0,
                                     static_cast<std::uint16_t>(h.left),
                                     static_cast<std::uint16_t>(h.top),
                                     static_cast<std::uint16_t>(h.right),
                                     static_cast<std::uint16_t>(h.bottom),
                                     h.unitsPerInch,
                                     0,
                                     0};
    // XOR of the ten words before it, stored low byte first as the eleventh. The caller's buffer
    // must hold 22 bytes.
    std::uint16_t checksum = 0;
    for (int i = 0; i < 10; ++i) {
        out[i * 2] = static_cast<std::uint8_t>(words[i]);
        out[i * 2 + 1] = static_cast<std::uint8_t>(words[i] >> 8);
        checksum ^= words[i];
    }
    out[20] = static_cast<std::uint8_t>(checksum);
    out[21] = static_cast<std::uint8_t>(checksum >> 8);
}

bool ParsePlaceableHeader(const void* data, std::size_t size, PlaceableHeader& h) {
    if (!data || size < kPlaceableHeaderSize)
        return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (Read32(p) != TQ_PLACEABLE_KEY)
        return false;
    // The cast restores the sign: 0xFFF6 becomes -10. On failure h is left untouched.
    h.left = static_cast<std::int16_t>(Read16(p + 6));
    h.top = static_cast<std::int16_t>(Read16(p + 8));
    h.right = static_cast<std::int16_t>(Read16(p + 10));
    h.bottom = static_cast<std::int16_t>(Read16(p + 12));
    h.unitsPerInch = Read16(p + 14);
    return true;
}

}  // namespace tq::gdi

using namespace tq::gdi;

HMETAFILE CopyMetaFile(HMETAFILE metafile, LPCSTR file) {
    auto m = Find(metafile);
    if (!m)
        return nullptr;
    if (file)
        return SaveMetaFile(m->bits, file);
    // Without a file name the copy is marked as a memory metafile; the source handle stays valid
    // either way.
    return NewMetaFile(WithType(m->bits, 1));
}

BOOL DeleteMetaFile(HMETAFILE metafile) {
    return MetaFiles().Remove(reinterpret_cast<std::uintptr_t>(metafile)) ? TRUE : FALSE;
}

HMETAFILE GetMetaFile(LPCSTR file) {
    if (!file)
        return nullptr;
    std::FILE* f = std::fopen(file, "rb");
    if (!f)
        return nullptr;
    std::vector<std::uint8_t> bits;
    std::uint8_t buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bits.insert(bits.end(), buf, buf + n);
    std::fclose(f);
    if (!CheckMetaFileBits(bits.data(), bits.size()))
        return nullptr;
    return NewMetaFile(std::move(bits));
}

UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID buffer) {
    auto m = Find(metafile);
    if (!m)
        return 0;
    const UINT total = static_cast<UINT>(m->bits.size());
    // A null buffer asks for the size, so callers can allocate and call again.
    if (!buffer)
        return total;
    std::memcpy(buffer, m->bits.data(), std::min(size, total));
    return total;
}

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* bits) {
    if (!CheckMetaFileBits(bits, size))
        return nullptr;
    return NewMetaFile(std::vector<std::uint8_t>(bits, bits + size));
}

HGLOBAL GetMetaFileBits(HMETAFILE metafile) {
    auto m = Find(metafile);
    if (!m)
        return nullptr;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, m->bits.size());
    if (!h)
        return nullptr;
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, m->bits.data(), m->bits.size());
        GlobalUnlock(h);
    }
    // The bits now belong to the global block and the metafile handle is used up. If allocation
    // failed above, the handle is still valid.
    DeleteMetaFile(metafile);
    return h;
}

HMETAFILE SetMetaFileBits(HGLOBAL bits) {
    if (!bits)
        return nullptr;
    HMETAFILE result = nullptr;
    if (const void* p = GlobalLock(bits)) {
        result = SetMetaFileBitsEx(static_cast<UINT>(GlobalSize(bits)), static_cast<const BYTE*>(p));
        GlobalUnlock(bits);
    }
    // The block is consumed even when its bits are rejected, so the caller must not use it again.
    // SetMetaFileBitsEx has made its own copy by now.
    GlobalFree(bits);
    return result;
}
