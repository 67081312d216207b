// Windows metafiles: recording into a metafile DC, playing onto any DC, copying, the bits
// in their standard binary layout, and placeable metafile files.
//
// A metafile is a 18-byte header (METAHEADER) and records of 16-bit words, byte-compatible
// with what Windows writes and reads. Bits that come from outside are checked record by
// record against their length; records the player does not know are skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi_types.h"

#pragma pack(push, 2)
struct METAHEADER {
    WORD mtType;        // 1 memory, 2 disk
    WORD mtHeaderSize;  // in words: 9
    WORD mtVersion;     // 0x0300
    DWORD mtSize;       // whole metafile, in words
    WORD mtNoObjects;
    DWORD mtMaxRecord;  // largest record, in words
    WORD mtNoParameters;
};
#pragma pack(pop)
static_assert(sizeof(METAHEADER) == 18);

struct METARECORD {
    DWORD rdSize;  // in words, these 3 included
    WORD rdFunction;
    WORD rdParm[1];
};

// Record functions (the high byte is a hint of the usual parameter count).
#define META_EOF 0x0000
#define META_SETBKCOLOR 0x0201
#define META_SETBKMODE 0x0102
#define META_SETMAPMODE 0x0103
#define META_SETROP2 0x0104
#define META_SETRELABS 0x0105
#define META_SETPOLYFILLMODE 0x0106
#define META_SETSTRETCHBLTMODE 0x0107
#define META_SETTEXTCHAREXTRA 0x0108
#define META_SETTEXTCOLOR 0x0209
#define META_SETTEXTJUSTIFICATION 0x020A
#define META_SETWINDOWORG 0x020B
#define META_SETWINDOWEXT 0x020C
#define META_SETVIEWPORTORG 0x020D
#define META_SETVIEWPORTEXT 0x020E
#define META_OFFSETWINDOWORG 0x020F
#define META_SCALEWINDOWEXT 0x0410
#define META_OFFSETVIEWPORTORG 0x0211
#define META_SCALEVIEWPORTEXT 0x0412
#define META_LINETO 0x0213
#define META_MOVETO 0x0214
#define META_EXCLUDECLIPRECT 0x0415
#define META_INTERSECTCLIPRECT 0x0416
#define META_ARC 0x0817
#define META_ELLIPSE 0x0418
#define META_FLOODFILL 0x0419
#define META_PIE 0x081A
#define META_RECTANGLE 0x041B
#define META_ROUNDRECT 0x061C
#define META_PATBLT 0x061D
#define META_SAVEDC 0x001E
#define META_SETPIXEL 0x041F
#define META_OFFSETCLIPRGN 0x0220
#define META_TEXTOUT 0x0521
#define META_BITBLT 0x0922
#define META_STRETCHBLT 0x0B23
#define META_POLYGON 0x0324
#define META_POLYLINE 0x0325
#define META_ESCAPE 0x0626
#define META_RESTOREDC 0x0127
#define META_FILLREGION 0x0228
#define META_FRAMEREGION 0x0429
#define META_INVERTREGION 0x012A
#define META_PAINTREGION 0x012B
#define META_SELECTCLIPREGION 0x012C
#define META_SELECTOBJECT 0x012D
#define META_SETTEXTALIGN 0x012E
#define META_CHORD 0x0830
#define META_SETMAPPERFLAGS 0x0231
#define META_EXTTEXTOUT 0x0A32
#define META_SETDIBTODEV 0x0D33
#define META_SELECTPALETTE 0x0234
#define META_REALIZEPALETTE 0x0035
#define META_ANIMATEPALETTE 0x0436
#define META_SETPALENTRIES 0x0037
#define META_POLYPOLYGON 0x0538
#define META_RESIZEPALETTE 0x0139
#define META_DIBBITBLT 0x0940
#define META_DIBSTRETCHBLT 0x0B41
#define META_DIBCREATEPATTERNBRUSH 0x0142
#define META_STRETCHDIB 0x0F43
#define META_EXTFLOODFILL 0x0548
#define META_DELETEOBJECT 0x01F0
#define META_CREATEPALETTE 0x00F7
#define META_CREATEPATTERNBRUSH 0x01F9
#define META_CREATEPENINDIRECT 0x02FA
#define META_CREATEFONTINDIRECT 0x02FB
#define META_CREATEBRUSHINDIRECT 0x02FC
#define META_CREATEREGION 0x06FF

// The key of a placeable metafile header.
#define TQ_PLACEABLE_KEY 0x9AC6CDD7u

// With a file name the metafile is written to that file on CloseMetaFile; else in memory.
HDC CreateMetaFile(LPCSTR file);
HMETAFILE CloseMetaFile(HDC hdc);
// Plays every record onto hdc; the DC's state and selected objects are as before afterwards.
BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile);
// To a file (which the new handle then stands for) or, without a name, into memory.
HMETAFILE CopyMetaFile(HMETAFILE metafile, LPCSTR file);
BOOL DeleteMetaFile(HMETAFILE metafile);
// A metafile file (not a placeable one: see tq::gdi::ReadPlaceableFile).
HMETAFILE GetMetaFile(LPCSTR file);
// The bits: with a null buffer, their size in bytes; else copies at most `size` bytes and
// returns the size, 0 on failure.
UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID buffer);
// A memory metafile from bits, null when they are not a well-formed metafile.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* bits);
// The bits as a new global block; the metafile handle is no longer valid afterwards.
HGLOBAL GetMetaFileBits(HMETAFILE metafile);
// Takes over the block (freed here) and gives a memory metafile, null for bad bits.
HMETAFILE SetMetaFileBits(HGLOBAL bits);

namespace tq::gdi {

// The 22-byte header leading a placeable metafile file.
struct PlaceableHeader {
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    std::uint16_t unitsPerInch = 0;
};
inline constexpr std::size_t kPlaceableHeaderSize = 22;
// Writes the header with key and checksum into out[22].
void BuildPlaceableHeader(const PlaceableHeader& header, std::uint8_t* out);
// False when the bytes are too few or the key is wrong.
bool ParsePlaceableHeader(const void* data, std::size_t size, PlaceableHeader& header);
// Whether the bits are a well-formed metafile: header sizes, record sizes and parameter
// counts within the data, ending with an EOF record.
bool CheckMetaFileBits(const void* bits, std::size_t size);

}  // namespace tq::gdi
