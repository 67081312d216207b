#include "repository/section_layouts.h"

namespace {

struct Column {
    const char* name;
    int type;
    int width;
};

template <int N>
RecordTable* BuildLayout(const Column (&columns)[N]) {
    ColumnDef defs[N] = {};
    for (int i = 0; i < N; ++i) {
        if (!InitColumnDefEntry(defs, i, columns[i].name, columns[i].type, columns[i].width)) {
            return nullptr;
        }
    }
    return CreateRecordTable(defs, N);
}

}  // namespace

RecordTable* BuildModelSectionLayout() {
    static const Column kColumns[] = {
        {"@", CELL_INT, 5},         {"OID", CELL_LONG, 8},      {"MODL", CELL_LONG, 8},
        {"NAME", CELL_TEXT, 30},    {"CODE", CELL_TEXT, 30},    {"LABL", CELL_TEXT, 80},
        {"DESC", CELL_LONGTEXT, 0}, {"NOTE", CELL_LONGTEXT, 0}, {"POID", CELL_LONG, 8},
        {"PNAM", CELL_TEXT, 30},    {"PCOD", CELL_TEXT, 30},    {"USER", CELL_TEXT, 30},
        {"VERS", CELL_TEXT, 8},     {"CDAT", CELL_LONG, 12},    {"MDAT", CELL_LONG, 12},
        {"EDAT", CELL_LONG, 12},    {"ACCS", CELL_INT, 5},      {"NUMR", CELL_LONG, 8},
    };
    static_assert(sizeof kColumns / sizeof kColumns[0] == kModlColumnCount);
    return BuildLayout(kColumns);
}

RecordTable* CreateObjectListTable() {
    static const Column kColumns[] = {
        {"@", CELL_INT, 5},      {"OID", CELL_LONG, 8},      {"SUBM", CELL_LONG, 8},
        {"MODL", CELL_LONG, 8},  {"NAME", CELL_TEXT, 30},    {"CODE", CELL_TEXT, 30},
        {"LABL", CELL_TEXT, 80}, {"DESC", CELL_LONGTEXT, 0}, {"NOTE", CELL_LONGTEXT, 0},
        {"POID", CELL_LONG, 8},  {"PNAM", CELL_TEXT, 30},    {"PCOD", CELL_TEXT, 30},
        {"USER", CELL_TEXT, 30}, {"VERS", CELL_TEXT, 8},     {"CDAT", CELL_LONG, 12},
        {"MDAT", CELL_LONG, 12}, {"ACCS", CELL_INT, 5},      {"SMID", CELL_LONG, 8},
        {"NUMR", CELL_LONG, 8},
    };
    static_assert(sizeof kColumns / sizeof kColumns[0] == kSubmColumnCount);
    return BuildLayout(kColumns);
}
