// The two model-file layouts that the header reader needs and the model and sub-model
// sections reuse: QELMODL (18 columns, read alike from conceptual and physical files,
// whose extra columns are ignored) and QELSUBM (19 columns). The caller owns the table.
#pragma once

#include "foundation/records/record_table.h"

namespace tq {

// One column of a section layout, as the format names it.
struct LayoutColumn {
    const char* name;
    int type;
    int width;
};

// A table of the given columns; null when one could not be made.
template <int N>
RecordTable* BuildSectionLayout(const LayoutColumn (&columns)[N]) {
    ColumnDef defs[N] = {};
    for (int i = 0; i < N; ++i) {
        if (!InitColumnDefEntry(defs, i, columns[i].name, columns[i].type, columns[i].width)) {
            return nullptr;
        }
    }
    return CreateRecordTable(defs, N);
}

}  // namespace tq

// Column indexes of QELMODL.
enum ModelSectionColumn {
    kModlStatus,
    kModlOid,
    kModlModl,
    kModlName,
    kModlCode,
    kModlLabel,
    kModlDescription,
    kModlNote,
    kModlProjectId,
    kModlProjectName,
    kModlProjectCode,
    kModlUser,
    kModlVersion,
    kModlCreated,
    kModlModified,
    kModlExtracted,
    kModlAccess,
    kModlNumr,
    kModlColumnCount
};

// Column indexes of QELSUBM.
enum ObjectListColumn {
    kSubmStatus,
    kSubmOid,
    kSubmSubm,
    kSubmModl,
    kSubmName,
    kSubmCode,
    kSubmLabel,
    kSubmDescription,
    kSubmNote,
    kSubmProjectId,
    kSubmProjectName,
    kSubmProjectCode,
    kSubmUser,
    kSubmVersion,
    kSubmCreated,
    kSubmModified,
    kSubmAccess,
    kSubmSmid,
    kSubmNumr,
    kSubmColumnCount
};

RecordTable* BuildModelSectionLayout();
RecordTable* CreateObjectListTable();
