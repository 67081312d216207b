// Command and string ids of the accessory items of the system menu. For each accessory the
// window class string is its command id - 591 and the program string its command id - 581.
#pragma once

#define IDM_ACCESSORY_FIRST 21001
#define IDM_ACCESSORY_LAST 21007

#define IDS_ACCESSORY_TEXT_FIRST 20400
#define IDS_ACCESSORY_CLASS_FIRST 20410
#define IDS_ACCESSORY_PROGRAM_FIRST 20420
