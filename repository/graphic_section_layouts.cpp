#include "repository/graphic_sections.h"
#include "repository/section_layouts.h"

using tq::BuildSectionLayout;
using Column = tq::LayoutColumn;

RecordTable* BuildFontRecordLayout() {
    static const Column kColumns[] = {
        {"FONT", CELL_INT, 5}, {"FNAM", CELL_TEXT, 32}, {"FSIZ", CELL_INT, 5}, {"FSTY", CELL_INT, 5}};
    return BuildSectionLayout(kColumns);
}

RecordTable* BuildPenRecordLayout() {
    static const Column kColumns[] = {
        {"PENS", CELL_INT, 5}, {"PSTY", CELL_INT, 5}, {"PCLR", CELL_LONG, 8}, {"PWID", CELL_INT, 5}};
    return BuildSectionLayout(kColumns);
}

RecordTable* BuildBrushRecordLayout() {
    static const Column kColumns[] = {
        {"BRSH", CELL_INT, 5}, {"BSTY", CELL_INT, 5}, {"BCLR", CELL_LONG, 8}, {"BHAT", CELL_INT, 5}};
    return BuildSectionLayout(kColumns);
}

RecordTable* BuildPropertyRecordLayout() {
    static const Column kColumns[] = {{"PROP", CELL_INT, 5}, {"NPRO", CELL_TEXT, 30}, {"VPRO", CELL_LONG, 8}};
    return BuildSectionLayout(kColumns);
}

RecordTable* BuildSubGraphRecordLayout() {
    static const Column kColumns[] = {
        {"@", CELL_INT, 5}, {"SUBG", CELL_LONG, 8}, {"SUBM", CELL_LONG, 8}, {"SGID", CELL_LONG, 8}};
    return BuildSectionLayout(kColumns);
}

RecordTable* BuildSymbolRecordLayout() {
    static const Column kColumns[] = {
        {"@", CELL_INT, 5},         {"SID", CELL_LONG, 8},     {"TSYM", CELL_INT, 5},
        {"SSYM", CELL_LONG, 8},     {"NUMR", CELL_LONG, 8},    {"CSID", CELL_LONG, 8},
        {"SID1", CELL_LONG, 8},     {"SID2", CELL_LONG, 8},    {"CLND", CELL_LONG, 8},
        {"CLNN", CELL_INT, 5},      {"RCX1", CELL_LONG, 8},    {"RCY1", CELL_LONG, 8},
        {"RCX2", CELL_LONG, 8},     {"RCY2", CELL_LONG, 8},    {"PENS", CELL_LONG, 5},
        {"BRSH", CELL_LONG, 5},     {"CTXT", CELL_LONG, 8},    {"FONT", CELL_INT, 5},
        {"JUST", CELL_INT, 5},      {"WOVL", CELL_LONG, 8},    {"HOVL", CELL_LONG, 8},
        {"SARR", CELL_INT, 5},      {"CARR", CELL_INT, 5},     {"TARR", CELL_INT, 5},
        {"NBPT", CELL_LONG, 8},     {"LSPT", CELL_BINARY, 0},  {"LSTY", CELL_INT, 5},
        {"TEXT", CELL_LONGTEXT, 0}, {"PICT", CELL_PICTURE, 0}, {"BTMP", CELL_BITMAP, 0},
        {"GRPH", CELL_LONG, 8},     {"OID", CELL_LONG, 8},
    };
    static_assert(sizeof kColumns / sizeof kColumns[0] == kSymbColumnCount);
    return BuildSectionLayout(kColumns);
}
