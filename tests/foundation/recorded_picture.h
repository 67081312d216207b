// A picture recorded as the program records one, for tests that store, read or copy pictures.
#pragma once

#include <vector>

#include "foundation/pictures.h"
#include "platform/gdi/metafile.h"
#include "platform/windows.h"

namespace tq::test {

// A rectangle and `lines` lines, 7062 x 3439 hundredths of a millimetre.
inline HGLOBAL RecordedPicture(int lines = 40) {
    HDC mdc = CreateMetaFile(nullptr);
    Rectangle(mdc, 0, 0, 100, 50);
    for (int i = 0; i < lines; ++i)
        LineTo(mdc, i * 3, i);
    HMETAFILE mf = CloseMetaFile(mdc);
    std::vector<BYTE> bits(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, static_cast<UINT>(bits.size()), bits.data());
    DeleteMetaFile(mf);
    BYTE header[22];
    tq::gdi::BuildPlaceableHeader({0, 0, 2002, 975, 720}, header);
    return tq::PictureFromPlaceable(header, bits.data(), bits.size());
}

}  // namespace tq::test
