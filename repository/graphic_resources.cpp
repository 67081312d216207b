#include "repository/graphic_resources.h"

#include "foundation/status_bar.h"
#include "repository/db_statement.h"
#include "resources/repository_ids.h"

int DeleteModelResources(HWND hwnd, LONG modelId) {
    SetStatusBarTextById(GetStatusBarWindow(), IDS_STATUS_DELETING_RESOURCES, FALSE);
    int ok = tq::RunStatementsForId(hwnd,
                                    {IDS_SQL_FONT_DELETE_MODEL, IDS_SQL_PENS_DELETE_MODEL,
                                     IDS_SQL_BRSH_DELETE_MODEL, IDS_SQL_PROP_DELETE_MODEL},
                                    modelId);
    SetStatusBarText(GetStatusBarWindow(), "", FALSE);
    return ok;
}
