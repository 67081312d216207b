// Texts of the object classes the diagram tests register.
#pragma once

#define IDS_TD_ENTITY 59301
#define IDS_TD_ENTITY_CODE 59302
#define IDS_TD_RELATIONSHIP 59303
#define IDS_TD_RELATIONSHIP_CODE 59304
#define IDS_TD_PROPERTY 59305
#define IDS_TD_PERSON 59306
#define IDS_TD_PEOPLE 59307
#define IDS_TD_MODEL 59308
#define IDS_TD_MODEL_CODE 59309
#define IDS_TD_COLUMN 59310
#define IDS_TD_LONG_CODE 59311
