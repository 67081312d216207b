// Resource ids of the report writers: report types of the settings file.
#pragma once

#define IDS_RPT_TYPE_NEW_QUESTION 22320
#define IDS_RPT_TYPE_DELETE_QUESTION 22321
