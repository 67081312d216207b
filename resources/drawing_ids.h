// Ids of the drawing strings: style names in font descriptions.
#pragma once

#define IDS_FONT_STYLE_REGULAR 22401
#define IDS_FONT_STYLE_BOLD 22402
#define IDS_FONT_STYLE_ITALIC 22403
#define IDS_FONT_STYLE_UNDERLINE 22404
#define IDS_FONT_STYLE_STRIKEOUT 22405
