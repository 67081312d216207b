// Object classes of the repository tests, registered by the tests themselves over OBJT.
#pragma once

#define IDS_TC_ENTITY 59101
#define IDS_TC_DOMAIN 59102
#define IDS_TC_LINK 59103
#define IDS_TC_ASSOCIATION 59104
#define IDS_TC_COUPLE 59105
#define IDS_TC_TRIGGER 59106
#define IDS_TC_HEADER 59107
#define IDS_TC_MODEL 59108

#define IDS_TC_SELECT_MODEL_OBJECTS 59120
#define IDS_TC_OPEN_OBJECT 59121
