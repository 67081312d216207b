// A logical font realised at one pixel size: the face Cairo draws with and the metrics
// every kind of DC measures with, so screen, bitmap and PDF agree.
#pragma once

#include <cairo.h>

#include <array>
#include <memory>
#include <string>

#include "platform/gdi/gdi_types.h"

namespace tq::gdi {

struct RealFont {
    cairo_font_face_t* face = nullptr;
    std::string family;  // the family fontconfig matched
    double em = 0;       // pixels per em
    double xScale = 1;   // horizontal stretch for a requested average width
    TEXTMETRIC tm{};
    std::array<int, 256> advance{};  // device pixels, per Windows-1252 character
    std::array<unsigned long, 256> glyph{};
    double underlinePos = 0;  // below the baseline, pixels
    double underlineSize = 1;
    double strikePos = 0;  // above the baseline, pixels
    double strikeSize = 1;

    RealFont() = default;
    ~RealFont();
    RealFont(const RealFont&) = delete;
    RealFont& operator=(const RealFont&) = delete;
};

// The font at `scaleY` device pixels per logical unit (and `scaleX` across). Never null:
// a face that cannot be found falls back to fontconfig's default sans face.
std::shared_ptr<const RealFont> RealizeFont(const LOGFONT& lf, double scaleX, double scaleY, int dpiY);

// The Windows face a name stands for on this system (for "Arial": "Liberation Sans").
std::string MapFaceName(const char* face, BYTE pitchAndFamily);

}  // namespace tq::gdi
