// Text measured through a view port, in logical units. The "unzoomed" measures give the
// size a text has at 100 %, whatever the view's zoom: layouts stored with symbols stay the
// same when the user zooms. A printer view is measured as it prints, without correction.
#pragma once

#include "diagram/views/view_port.h"

// A null font measures with the context's current font; every output may be null.
int GetViewTextMetrics(ViewPort* view, HFONT font, LONG* avgCharWidth, LONG* lineHeight, LONG* ascent,
                       LONG* descent, LONG* externalLeading);
int GetViewTextExtent(ViewPort* view, HFONT font, LPCSTR text, LONG* width, LONG* height);
int LayoutViewText(ViewPort* view, HFONT font, LPCSTR text, LONG* width, LONG* height);
LONG GetViewTextBlockHeight(ViewPort* view, HFONT font, LPCSTR text);
LONG GetViewUnzoomedTextBlockHeight(ViewPort* view, HFONT font, LPCSTR text);
// Word-wrapped into a logical width.
int WrapViewText(ViewPort* view, HFONT font, LPCSTR text, LONG width, LONG* outWidth, LONG* outHeight);
int WrapViewUnzoomedText(ViewPort* view, HFONT font, LPCSTR text, LONG width, LONG* outWidth,
                         LONG* outHeight);
