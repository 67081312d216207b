// Pictures in a report: a metafile picture centred in a box, scaled down to fit it, and
// picture pages, where each picture fills the rest of its page.
#pragma once

#include "printing/report_model.h"

bool InitPictureBlock(ReportPicture* block);
// The block takes the picture over when it succeeds. width, height: the picture's size in
// twips; boxHeight 0: the rest of the page less two body lines.
bool BeginPictureBlock(ReportPicture* block, HGLOBAL picture, LONG width, LONG height, LONG boxHeight);
// Fits the box to the page and the picture to the box. A box with no room left on the page
// moves to a new page; one that has no room on an empty page fails the report.
bool EndPictureBlock();
bool FreePictureBlock(ReportPicture* block);
// The picture at its natural size on the rest of the page; the next block starts a new
// page. The picture is the report's from here on, also when this fails.
bool AddPicturePage(ReportPicture* block, HGLOBAL picture);
