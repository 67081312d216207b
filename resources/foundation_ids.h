// String ids of the foundation's own texts.
#pragma once

// Captions of the message boxes by string id.
#define IDS_CAPTION_CONFIRM 20008
#define IDS_CAPTION_MESSAGE 20009
#define IDS_CAPTION_ERROR 20010
