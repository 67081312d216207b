// Metafile pictures: a metafile with its natural size, kept in a moveable global block
// and handed around by that block's handle (the picture handle). Placeable metafile
// files, METAFILE resources, copies, playing, and the hexadecimal text of PIC cells.
#pragma once

#include "foundation/files/file_io.h"
#include "foundation/log_rect.h"
#include "platform/windows.h"

struct PictureRecord {
    LONG mappingMode;  // always MM_ANISOTROPIC
    LONG xExt;         // hundredths of a millimetre
    LONG yExt;
    HMETAFILE metafile;
};

HGLOBAL LoadPictureResource(const char* name);
HGLOBAL LoadPictureResourceById(WORD id);
HGLOBAL ReadPlaceableMetafile(HWND owner, const char* path);
int WritePlaceableMetafile(HWND owner, HGLOBAL picture, const char* path);
HGLOBAL CopyPicture(HGLOBAL picture);
void DeletePicture(HGLOBAL picture);
// Plays the picture stretched over the device rectangle (ordered in place).
void PlayPictureInRect(HDC hdc, HGLOBAL picture, RECT* rect);
int SetPictureExtentFromDeviceRect(void* unused, HGLOBAL picture, const RECT* rect);
// The view port argument is not read (the view-port operations are in diagram/views/view_pictures.h).
int SetPictureExtentFromLogicalRect(const void* view, HGLOBAL picture, const LogRect* rect);
// The picture's natural size in logical units (7200 to the inch), set about the rectangle's centre.
int GetPictureSizeRect(HGLOBAL picture, LogRect* rect);
int WritePictureHex(FileStream* stream, HGLOBAL picture);
int WritePictureBitsAsHex(FileStream* stream, HGLOBAL picture, int continuation);
HGLOBAL ReadPictureHex(FileStream* stream);

namespace tq {

// A picture over a placeable header and metafile bits; 0 for a wrong key, a header without
// units per inch, or bits that are not a well-formed metafile.
HGLOBAL PictureFromPlaceable(const BYTE* header, const BYTE* bits, std::size_t size);
// A new picture record over a metafile (taken over, deleted when the record cannot be had).
HGLOBAL NewPictureRecord(LONG xExt, LONG yExt, HMETAFILE metafile);
// Reads the hexadecimal lines that continue a value whose first line was refused, so that
// the stream stands at the next value. Nothing is kept.
void SkipHexContinuation(FileStream* stream);
// The first line of a bitmap or picture: at most max - 1 characters of it without its mark,
// the rest of a longer line passed over; `continued` tells whether the whole line ends in
// the mark that announces the bits.
int ReadHexHeaderLine(FileStream* stream, char* line, int max, bool* continued);

}  // namespace tq
