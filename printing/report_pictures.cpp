// Picture blocks: the box on the page, the picture scaled into it, and picture pages.

#include "printing/report_pictures.h"

#include <algorithm>

#include "foundation/log_rect.h"
#include "foundation/pictures.h"
#include "printing/report_layout.h"

namespace {

enum { kLeft, kRight, kTop, kBottom };

ReportState& S() {
    return tq::Report();
}

// The box for a picture at the current y: the height asked when it fits above two lines of
// the body font, else what is left of the body down to those lines.
LONG FitBox(LONG asked) {
    const LONG reserve = static_cast<LONG>(GetBodyFontSize()) * 40;
    const LONG bottom = tq::ReportPage().bodyBottom;
    if (asked <= 0 || reserve + asked + S().currentY > bottom)
        return bottom - S().currentY - reserve;
    return asked;
}

// Starts the next page for an open picture block without printing it on this one.
bool MoveToNewPage(ReportPicture* b) {
    ReportState& s = S();
    s.currentBlock = nullptr;
    const bool paged = NewReportPage();
    s.currentBlock = b;
    if (!paged)
        return false;
    b->top = s.currentY;
    s.currentY += b->borderWidths[kTop];
    s.pageStart = 0;  // the picture is this page's first content
    return true;
}

bool Fail() {
    S().failed = 1;
    return false;
}

}  // namespace

bool InitPictureBlock(ReportPicture* b) {
    if (b == nullptr)
        return false;
    b->kind = BLOCK_PICTURE;
    InitBlock(b);
    SetBlockBorders(b, 31);
    b->picture.reset();
    b->pictureWidth = 0;
    b->pictureHeight = 0;
    return true;
}

bool BeginPictureBlock(ReportPicture* b, HGLOBAL picture, LONG width, LONG height, LONG boxHeight) {
    ReportState& s = S();
    if (b == nullptr || picture == nullptr || s.failed || !LayoutBlock(b))
        return false;
    b->kind = BLOCK_PICTURE;
    b->picture = tq::TakePicture(picture);
    b->pictureWidth = width;
    b->pictureHeight = height;
    b->lineHeight = boxHeight;
    s.currentY += b->borderWidths[kTop];
    if (b->spaceBefore > 0)
        s.currentY += b->spaceBefore;
    s.currentBlock = b;
    s.pageStart = 0;
    return true;
}

bool EndPictureBlock() {
    ReportState& s = S();
    ReportPicture* b = s.currentBlock;
    if (b == nullptr || b->kind != BLOCK_PICTURE)
        return false;
    const LONG asked = b->lineHeight;
    LONG box = FitBox(asked);
    if (box <= 0) {
        if (!MoveToNewPage(b))
            return false;
        box = FitBox(asked);
    }
    const LONG innerWidth = b->width - b->borderWidths[kLeft] - b->borderWidths[kRight];
    const LONG innerHeight = box - b->borderWidths[kTop] - b->borderWidths[kBottom];
    // Even an empty page has no room for it: the picture cannot be printed.
    if (box <= 0 || innerWidth <= 0 || innerHeight <= 0) {
        s.currentBlock = nullptr;
        b->picture.reset();
        return Fail();
    }
    b->lineHeight = box;
    if (b->pictureWidth > innerWidth || b->pictureHeight > innerHeight) {
        const float byWidth = static_cast<float>(b->pictureWidth) / static_cast<float>(innerWidth);
        const float byHeight = static_cast<float>(b->pictureHeight) / static_cast<float>(innerHeight);
        const float factor = std::max(byWidth, byHeight) * 1.05f;
        b->pictureWidth = static_cast<LONG>(static_cast<float>(b->pictureWidth) / factor);
        b->pictureHeight = static_cast<LONG>(static_cast<float>(b->pictureHeight) / factor);
    }
    AddPageItem(b);
    b->picture.reset();  // it prints from the item now
    s.currentY += box + b->borderWidths[kBottom];
    s.currentBlock = nullptr;
    return true;
}

bool FreePictureBlock(ReportPicture* b) {
    if (b == nullptr)
        return false;
    b->picture.reset();
    return true;
}

bool AddPicturePage(ReportPicture* b, HGLOBAL picture) {
    LogRect size{};
    if (b == nullptr || picture == nullptr || !GetPictureSizeRect(picture, &size)) {
        DeletePicture(picture);
        return false;
    }
    // The picture's size is in 1/7200 inch.
    const LONG width = GetLogRectWidth(&size) / 5;
    const LONG height = GetLogRectHeight(&size) / 5;
    InitPictureBlock(b);
    if (!BeginPictureBlock(b, picture, width, height, 0)) {
        DeletePicture(picture);
        return false;
    }
    return EndPictureBlock() && NewReportPage();
}
