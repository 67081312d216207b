/*
 * Builds the empty record tables for two model-file sections from fixed lists of column name, cell
 * type and width. An entry's position in its list is the column index other code uses, so each
 * list must keep the order of its enum in the header.
 */
#include "repository/section_layouts.h"

using tq::BuildSectionLayout;
using Column = tq::LayoutColumn;

RecordTable* BuildModelSectionLayout() {
    static const Column kColumns[] = {
        {"@", CELL_INT, 5},         {"OID", CELL_LONG, 8},      {"MODL", CELL_LONG, 8},
        {"NAME", CELL_TEXT, 30},    {"CODE", CELL_TEXT, 30},    {"LABL", CELL_TEXT, 80},
        {"DESC", CELL_LONGTEXT, 0}, {"NOTE", CELL_LONGTEXT, 0}, {"POID", CELL_LONG, 8},
        {"PNAM", CELL_TEXT, 30},    {"PCOD", CELL_TEXT, 30},    {"USER", CELL_TEXT, 30},
        {"VERS", CELL_TEXT, 8},     {"CDAT", CELL_LONG, 12},    {"MDAT", CELL_LONG, 12},
        {"EDAT", CELL_LONG, 12},    {"ACCS", CELL_INT, 5},      {"NUMR", CELL_LONG, 8},
    };
    // Checks the number of columns only; two entries swapped would still compile and put values
    // under the wrong index.
    static_assert(sizeof kColumns / sizeof kColumns[0] == kModlColumnCount);
    return BuildSectionLayout(kColumns);
}

// Not the model layout with columns added at the end: SUBM comes before MODL, so MODL is index 3
// here and 2 there, and EDAT is absent.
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
    return BuildSectionLayout(kColumns);
}
