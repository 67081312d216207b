#include "repository/extended_attributes.h"

#include "foundation/status_bar.h"
#include "repository/db_statement.h"
#include "resources/repository_ids.h"

int DeleteModelExtAttributes(HWND hwnd, LONG modelId) {
    SetStatusBarTextById(GetStatusBarWindow(), IDS_STATUS_DELETING_EXT_ATTRIBUTES, FALSE);
    int ok = tq::RunStatementsForId(
        hwnd, {IDS_SQL_CNST_DELETE_MODEL, IDS_SQL_EXAT_DELETE_MODEL, IDS_SQL_EXAV_DELETE_MODEL}, modelId);
    SetStatusBarText(GetStatusBarWindow(), "", FALSE);
    return ok;
}
