// Text in a drawing context: fonts chosen at the context's zoom, text measured and laid out
// with word wrap, and drawn into rectangles. Screen widths are widened a little when measured,
// so that a layout made on the screen still fits when printed; metafiles get a zoomed font of
// their own, made and released around each text.

#include "foundation/context_text.h"

#include <algorithm>
#include <string>

#include "foundation/colors.h"
#include "foundation/text_scanner.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window_dc.h"

namespace {

// widen is a switch for the extra width in GetContextTextExtent. metafileFont is the one scaled
// font alive for metafiles; it is owned here and replaced through DeleteMetafileFont.
struct ContextTextState {
    int widen = 1;
    HFONT metafileFont = nullptr;
};

ContextTextState& State() {
    static ContextTextState state;
    return state;
}

void OrderRect(RECT* r) {
    if (r->left > r->right)
        std::swap(r->left, r->right);
    if (r->top > r->bottom)
        std::swap(r->top, r->bottom);
}

// The font a measurement uses, selected for the time of the measurement: on a metafile
// context a scaled copy measured on the window's own device context.
class MeasureScope {
public:
    MeasureScope(DrawingContext* ctx, HFONT font) : ctx_(ctx) {
        if (ctx->metafile) {
            // Without a font the context's own unscaled font is the source, so the scaling by zoom
            // is applied once. The scaled copy remains in the shared state after the scope ends,
            // until DeleteMetafileFont is called again.
            HFONT source = font != nullptr ? font : ctx->font;
            DeleteMetafileFont();
            State().metafileFont = source != nullptr ? CreateZoomedFont(source, ctx->zoom) : nullptr;
            windowDc_ = GetDC(ctx->window);
            dc_ = windowDc_;
            if (State().metafileFont != nullptr) {
                windowOld_ = SelectObject(windowDc_, State().metafileFont);
                SelectObject(ctx->dc, State().metafileFont);
            }
        } else {
            dc_ = ctx->dc;
            if (font != nullptr) {
                // SelectContextFont overwrites both fields, so they are kept first. The destructor
                // puts them and the device context's font back; otherwise a mere measurement would
                // change which font RestoreContextFont returns to.
                oldFont_ = ctx->font;
                oldPrevious_ = ctx->previousFont;
                selectedOld_ = SelectContextFont(ctx, font);
                selected_ = true;
            }
        }
    }
    ~MeasureScope() {
        if (windowDc_ != nullptr) {
            if (windowOld_ != nullptr)
                SelectObject(windowDc_, windowOld_);
            ReleaseDC(ctx_->window, windowDc_);
        } else if (selected_) {
            SelectObject(ctx_->dc, selectedOld_);
            ctx_->font = oldFont_;
            ctx_->previousFont = oldPrevious_;
        }
    }
    MeasureScope(const MeasureScope&) = delete;
    MeasureScope& operator=(const MeasureScope&) = delete;
    HDC dc() const { return dc_; }

private:
    DrawingContext* ctx_;
    HDC dc_ = nullptr;
    HDC windowDc_ = nullptr;
    HGDIOBJ windowOld_ = nullptr;
    HGDIOBJ selectedOld_ = nullptr;
    HFONT oldFont_ = nullptr;
    HGDIOBJ oldPrevious_ = nullptr;
    bool selected_ = false;
};

// The scanner is shared by the whole program: every use here puts its position back.
class ScanScope {
public:
    explicit ScanScope(LPCSTR text) {
        PushTextScanPointer();
        SetTextScanPointer(text);
    }
    ~ScanScope() { PopTextScanPointer(); }
    ScanScope(const ScanScope&) = delete;
    ScanScope& operator=(const ScanScope&) = delete;
};

// Width of the first count characters as one run in the font now selected in dc.
int Width(HDC dc, LPCSTR text, int count) {
    SIZE size{};
    GetTextExtentPoint(dc, text, count, &size);
    return size.cx;
}

// The zoom of the unzoomed forms: 1.0 for the call, except on printers.
class UnzoomScope {
public:
    explicit UnzoomScope(DrawingContext* ctx) : ctx_(ctx), zoom_(ctx != nullptr ? ctx->zoom : 1.0f) {
        // Printer contexts keep their zoom. The scope must enclose the whole measurement, because
        // the font is scaled by ctx->zoom when it is selected.
        if (ctx_ != nullptr && !ctx_->printer)
            ctx_->zoom = 1.0f;
    }
    ~UnzoomScope() {
        if (ctx_ != nullptr)
            ctx_->zoom = zoom_;
    }
    UnzoomScope(const UnzoomScope&) = delete;
    UnzoomScope& operator=(const UnzoomScope&) = delete;

private:
    DrawingContext* ctx_;
    float zoom_;
};

bool MeasurableText(DrawingContext* ctx, LPCSTR text) {
    return ctx != nullptr && ctx->dc != nullptr && text != nullptr;
}

}  // namespace

// The device context gets the scaled font while ctx->font keeps the unscaled one, so a later
// change of zoom starts from the original size. A null result from a failed scaling leaves font
// and previousFont unchanged.
HGDIOBJ SelectContextFont(DrawingContext* ctx, HFONT font) {
    if (ctx == nullptr)
        return nullptr;
    if (font == nullptr || ctx->dc == nullptr)
        return nullptr;
    HFONT use = font;
    if (ctx->metafile) {
        DeleteMetafileFont();
        State().metafileFont = CreateZoomedFont(font, ctx->zoom);
        use = State().metafileFont;
    } else if (ctx->printer || ctx->zoom != 1.0f) {
        use = GetContextZoomedFont(ctx, font);
    }
    if (use == nullptr)
        return nullptr;
    HGDIOBJ previous = SelectObject(ctx->dc, use);
    ctx->previousFont = previous;
    ctx->font = font;
    return previous;
}

HGDIOBJ RestoreContextFont(DrawingContext* ctx) {
    if (ctx == nullptr)
        return nullptr;
    if (ctx->dc != nullptr && ctx->previousFont != nullptr)
        SelectObject(ctx->dc, ctx->previousFont);
    ctx->font = static_cast<HFONT>(ctx->previousFont);
    return ctx->font;
}

HFONT GetContextZoomedFont(DrawingContext* ctx, HFONT font) {
    if (ctx == nullptr || font == nullptr)
        return font;
    // The list is made on first need and then kept in the context, which lets later calls use the
    // same one.
    if (ctx->zoomedFonts == nullptr)
        ctx->zoomedFonts = CreateZoomedFontList();
    return GetZoomedFont(ctx->zoomedFonts, font, ctx->zoom);
}

void DeleteMetafileFont() {
    if (State().metafileFont != nullptr)
        DeleteObject(State().metafileFont);
    State().metafileFont = nullptr;
}

int GetContextTextMetrics(DrawingContext* ctx, HFONT font, int* avgCharWidth, int* lineHeight, int* ascent,
                          int* descent, int* externalLeading) {
    if (ctx == nullptr || ctx->dc == nullptr)
        return 0;
    // A null font measures what the device context has selected now, or on a metafile a scaled
    // copy of ctx->font. On failure none of the outputs is written. A height of 16 with external
    // leading of 2 gives a line height of 18.
    MeasureScope scope(ctx, font);
    TEXTMETRIC tm{};
    if (scope.dc() == nullptr || !GetTextMetrics(scope.dc(), &tm))
        return 0;
    if (avgCharWidth != nullptr)
        *avgCharWidth = tm.tmAveCharWidth;
    if (lineHeight != nullptr)
        *lineHeight = tm.tmHeight + tm.tmExternalLeading;
    if (ascent != nullptr)
        *ascent = tm.tmAscent;
    if (descent != nullptr)
        *descent = tm.tmDescent;
    if (externalLeading != nullptr)
        *externalLeading = tm.tmExternalLeading;
    return 1;
}

int GetContextTextExtent(DrawingContext* ctx, HFONT font, LPCSTR text, int* width, int* height) {
    if (!MeasurableText(ctx, text))
        return 0;
    MeasureScope scope(ctx, font);
    HDC dc = scope.dc();
    if (dc == nullptr)
        return 0;
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int w = 0;
    int h = 0;
    {
        // Empty text is measured as one blank, so it still has the height of a line.
        ScanScope scan(text[0] != '\0' ? text : " ");
        int length = 0;
        while (LPCSTR line = ScanNextLine(&length)) {
            SIZE size{};
            if (length > 0) {
                GetTextExtentPoint(dc, line, length, &size);
            } else {
                // An empty line would have no height of its own; a blank supplies it.
                GetTextExtentPoint(dc, " ", 1, &size);
            }
            h += size.cy + tm.tmExternalLeading;
            w = std::max<int>(w, size.cx);
        }
    }
    // Adds a tenth in whole units: 200 becomes 220, and widths below 10 stay as they are. Printer
    // contexts are left exact.
    if (!ctx->printer && State().widen)
        w += w / 10;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    return 1;
}

int GetContextUnzoomedTextExtent(DrawingContext* ctx, HFONT font, LPCSTR text, int* width, int* height) {
    UnzoomScope unzoom(ctx);
    // The context's font is passed explicitly so that it is selected again at the temporary zoom.
    // A null font would measure the zoomed font already in the device context. The null check on
    // ctx comes first because the fallback reads ctx->font.
    return GetContextTextExtent(ctx, font != nullptr || ctx == nullptr ? font : ctx->font, text, width,
                                height);
}

// Multiplies the line height by the number of lines, counting at least one even for null or empty
// text. When the metrics cannot be read the answer is 8.
int GetContextTextBlockHeight(DrawingContext* ctx, HFONT font, LPCSTR text) {
    int lineHeight = 0;
    if (!GetContextTextMetrics(ctx, font, nullptr, &lineHeight, nullptr, nullptr, nullptr))
        return 8;
    PushTextScanPointer();
    const int lines = CountTextLines(text != nullptr ? text : "");
    PopTextScanPointer();
    return lineHeight * std::max(lines, 1);
}

int GetContextUnzoomedTextBlockHeight(DrawingContext* ctx, HFONT font, LPCSTR text) {
    if (!MeasurableText(ctx, text))
        return 8;
    UnzoomScope unzoom(ctx);
    return GetContextTextBlockHeight(ctx, font != nullptr ? font : ctx->font, text);
}

// Greedy word wrap: each word is added to the line while the run from the line's start still fits.
// With a limit of 100 and runs measuring 40, 85 and 130 after three words, the third starts a new
// line and the width so far is 85. The height starts at one line and grows with each break.
// DrawContextTextLines breaks by the same tests, so change both together or the block height will
// not match the drawing.
int LayoutContextText(DrawingContext* ctx, HFONT font, LPCSTR text, int widthLimit, int* width, int* height) {
    if (!MeasurableText(ctx, text))
        return 0;
    MeasureScope scope(ctx, font);
    HDC dc = scope.dc();
    if (dc == nullptr)
        return 0;
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    const int lineHeight = tm.tmHeight + tm.tmExternalLeading;
    LPCSTR source = text[0] != '\0' ? text : " ";
    int h = lineHeight;
    int widest = 0;
    int lineWidth = 0;
    LPCSTR lineStart = source;
    bool broken = false;
    {
        ScanScope scan(source);
        int length = 0;
        int endOfLine = 0;
        while (LPCSTR word = ScanNextWord(&length, &endOfLine)) {
            if (length > 0) {
                // Measures from the start of the line rather than adding up words, so the blanks
                // between them are included.
                const int measured = Width(dc, lineStart, static_cast<int>(word + length - lineStart));
                if (measured <= widthLimit) {
                    lineWidth = measured;
                    broken = false;
                } else if (word == lineStart) {
                    widest = std::max(widest, measured);
                    lineWidth = 0;
                    lineStart = word + length;
                    h += lineHeight;
                    broken = true;
                } else {
                    widest = std::max(widest, lineWidth);
                    lineStart = word;
                    lineWidth = Width(dc, word, length);
                    h += lineHeight;
                    broken = false;
                }
            }
            if (endOfLine) {
                widest = std::max(widest, lineWidth);
                // After a lone wide word the height has already been raised for the next line, so
                // the line end must not raise it again.
                if (!broken)
                    h += lineHeight;
                // The next line is measured from where the scanner now stands, which keeps the
                // text of the finished line out of its width.
                LPCSTR next = GetTextScanPointer();
                lineStart = next != nullptr ? next : word + length;
                lineWidth = 0;
                broken = false;
            }
        }
    }
    widest = std::max(widest, lineWidth);
    if (width != nullptr)
        *width = widest;
    if (height != nullptr)
        *height = h;
    return 1;
}

int LayoutContextUnzoomedText(DrawingContext* ctx, HFONT font, LPCSTR text, int widthLimit, int* width,
                              int* height) {
    UnzoomScope unzoom(ctx);
    return LayoutContextText(ctx, font != nullptr || ctx == nullptr ? font : ctx->font, text, widthLimit,
                             width, height);
}

// A negative length means terminated text. The low four bits of flags choose the horizontal
// placement and the next four the vertical one. The caller's rectangle is changed: its sides are
// put in order and its top moves down by a third of the external leading.
void DrawContextText(DrawingContext* ctx, RECT* rect, LPCSTR text, int length, UINT flags) {
    if (ctx == nullptr || ctx->dc == nullptr || rect == nullptr || text == nullptr)
        return;
    if (length < 0)
        length = static_cast<int>(std::char_traits<char>::length(text));
    if (length == 0)
        return;
    // Only one-line text without wrapping, outside metafiles, is drawn here. The hand-over comes
    // before the rectangle is touched, so the top is not moved twice.
    if (ctx->metafile || !(flags & CTX_TEXT_ONELINE) || (flags & CTX_TEXT_WORDWRAP)) {
        DrawContextTextLines(ctx, rect, text, length, flags);
        return;
    }
    HDC dc = ctx->dc;
    OrderRect(rect);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    rect->top += tm.tmExternalLeading / 3;
    // DT_VCENTER and DT_BOTTOM work only together with DT_SINGLELINE, and DT_NOPREFIX draws an
    // ampersand as it is.
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS;
    if ((flags & CTX_TEXT_NOCLIP) && ctx->zoom >= 0.25f)
        format |= DT_NOCLIP;
    if ((flags & 0xF) == CTX_TEXT_CENTER)
        format |= DT_CENTER;
    if ((flags & 0xF) == CTX_TEXT_RIGHT)
        format |= DT_RIGHT;
    if ((flags & 0xF0) == CTX_TEXT_VCENTER)
        format |= DT_VCENTER;
    if ((flags & 0xF0) == CTX_TEXT_BOTTOM)
        format |= DT_BOTTOM;
    if (flags & CTX_TEXT_OPAQUE) {
        SetBkMode(dc, OPAQUE);
        // Printed text gets a white ground instead of the context's back colour.
        SetBkColor(dc, ColorToColorRef(ctx->printer ? 0xFFFFFF : ctx->backColor));
    } else {
        SetBkMode(dc, TRANSPARENT);
    }
    DrawText(dc, text, length, rect, format);
    // Each drawing ends with an opaque background and text colour 0, so a caller that wants
    // another colour sets it before every text.
    SetBkMode(dc, OPAQUE);
    SetContextTextColor(ctx, 0);
}

void DrawContextTextLines(DrawingContext* ctx, RECT* rect, LPCSTR text, int length, UINT flags) {
    if (ctx == nullptr || ctx->dc == nullptr || rect == nullptr || text == nullptr)
        return;
    if (length < 0)
        length = static_cast<int>(std::char_traits<char>::length(text));
    if (length == 0)
        return;
    // The scanner walks terminated texts.
    const std::string copy(text, static_cast<size_t>(length));
    HDC dc = ctx->dc;
    OrderRect(rect);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    const int lineHeight = tm.tmHeight + tm.tmExternalLeading;
    rect->top += tm.tmExternalLeading / 3;
    const LONG rightLimit = rect->right;
    const LONG bottomLimit = rect->bottom;

    // With point output the lines are placed by TextOut at an anchor and may run past the
    // rectangle. Otherwise DrawText clips each one to it. Below a zoom of 0.25 the no-clip flag is
    // ignored, except on metafiles, which use point output whatever the flags.
    const bool pointOutput = ctx->metafile || ((flags & CTX_TEXT_NOCLIP) && ctx->zoom >= 0.25f);
    UINT format = DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX;
    if (flags & CTX_TEXT_OPAQUE) {
        SetBkMode(dc, OPAQUE);
        const bool screen = !ctx->metafile && !ctx->printer;
        SetBkColor(dc, ColorToColorRef(screen ? ctx->backColor : 0xFFFFFF));
    } else {
        SetBkMode(dc, TRANSPARENT);
    }
    LONG x = rect->left;
    const UINT align = flags & 0xF;
    if (pointOutput) {
        if (align == CTX_TEXT_CENTER) {
            SetTextAlign(dc, TA_CENTER | TA_TOP);
            // TA_CENTER makes x the middle of the text: sides at 10 and 110 give 60.
            x = (rect->left + rect->right) >> 1;
        } else if (align == CTX_TEXT_RIGHT) {
            SetTextAlign(dc, TA_RIGHT | TA_TOP);
            x = rect->right;
        } else {
            SetTextAlign(dc, TA_LEFT | TA_TOP);
        }
    } else if (align == CTX_TEXT_CENTER) {
        format |= DT_CENTER;
    } else if (align == CTX_TEXT_RIGHT) {
        format |= DT_RIGHT;
    }

    const bool wrap = (flags & CTX_TEXT_WORDWRAP) != 0;
    LONG y = rect->top;
    const UINT vertical = flags & 0xF0;
    if (vertical == CTX_TEXT_VCENTER || vertical == CTX_TEXT_BOTTOM) {
        // The height of the whole block is needed before the first line can be placed. The null
        // font keeps the one now chosen in the context, and the wrapped case uses the same width
        // limit as the drawing loop below.
        int block = 0;
        if (wrap) {
            LayoutContextText(ctx, nullptr, copy.c_str(), rect->right - rect->left, nullptr, &block);
        } else {
            block = GetContextTextBlockHeight(ctx, nullptr, copy.c_str());
        }
        if (vertical == CTX_TEXT_VCENTER) {
            // With top 0, bottom 100 and a block of 40, y is 30. A block taller than the rectangle
            // starts at its top, so the first lines are the ones that stay visible.
            y = std::max<LONG>(rect->top, rect->top + ((rect->bottom - rect->top + 1 - block) >> 1));
        } else {
            y = std::max<LONG>(rect->top, rect->bottom - block);
        }
    }

    auto draw = [&](LPCSTR line, int count) {
        if (count <= 0 || x >= rightLimit || y >= bottomLimit)
            return;
        if (pointOutput) {
            TextOut(dc, x, y, line, count);
        } else {
            RECT r{wrap ? x : rect->left, y, rect->right, rect->bottom};
            DrawText(dc, line, count, &r, format);
        }
    };

    {
        ScanScope scan(copy.c_str());
        int n = 0;
        if (!wrap) {
            while (LPCSTR line = ScanNextLine(&n)) {
                draw(line, n);
                // Empty lines draw nothing but still move y down.
                y += lineHeight;
            }
        } else {
            const int widthLimit = rect->right - rect->left;
            LPCSTR lineStart = copy.c_str();
            int lineLength = 0;
            bool lone = false;
            int endOfLine = 0;
            while (LPCSTR word = ScanNextWord(&n, &endOfLine)) {
                if (n > 0) {
                    const int upTo = static_cast<int>(word + n - lineStart);
                    if (Width(dc, lineStart, upTo) <= widthLimit) {
                        lineLength = upTo;
                        lone = false;
                    } else if (word == lineStart) {
                        // A word too wide for any line is drawn alone at once; lone then stops the
                        // line end below from adding an empty line after it.
                        draw(word, n);
                        y += lineHeight;
                        lineStart = word + n;
                        lineLength = 0;
                        lone = true;
                    } else {
                        // Draws the line up to the last word that fitted; the present word becomes
                        // the start of the next.
                        draw(lineStart, lineLength);
                        y += lineHeight;
                        lineStart = word;
                        lineLength = n;
                        lone = false;
                    }
                }
                if (endOfLine) {
                    if (!lone) {
                        draw(lineStart, lineLength);
                        y += lineHeight;
                    }
                    LPCSTR next = GetTextScanPointer();
                    lineStart = next != nullptr ? next : word + n;
                    lineLength = 0;
                    lone = false;
                }
            }
            // Draws what is left when the text stops without a reported line end; after one,
            // lineLength is 0 and draw does nothing.
            draw(lineStart, lineLength);
        }
    }
    SetBkMode(dc, OPAQUE);
    // Puts back the alignment that DrawText and later output expect, since point output may have
    // changed it.
    SetTextAlign(dc, TA_TOP | TA_LEFT);
    SetContextTextColor(ctx, 0);
}

int GetTextWidthAllowance() {
    return State().widen;
}
// Any non-zero value turns the allowance on, for all contexts at once.
void SetTextWidthAllowance(int flag) {
    State().widen = flag;
}
