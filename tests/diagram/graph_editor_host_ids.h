// Resources of the graph editor test host: its menu, accelerators, captions and the help
// texts of its commands.
#pragma once

#define IDR_HOST_MENU 59401
#define IDR_HOST_ACCELERATORS 59402
#define IDS_HOST_MODEL_CAPTION 59403
#define IDS_HOST_UNTITLED_MODEL 59404
#define IDS_HOST_SUBMODEL_CAPTION 59405
#define IDS_HOST_UNTITLED_SUBMODEL 59406
#define IDM_HOST_DELETE 21065
#define IDM_HOST_SELECT_ALL 21068
