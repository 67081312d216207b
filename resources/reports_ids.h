// Resource ids of the report engine: its file dialogs and the outcome of file reports.
#pragma once

#define IDS_REPORT_TEXT_FILE_TITLE 22314
#define IDS_REPORT_RTF_FILE_TITLE 22315
#define IDS_REPORT_WRITTEN 22317
#define IDS_REPORT_FAILED 22318
