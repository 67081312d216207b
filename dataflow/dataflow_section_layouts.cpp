/*
 * Builds the empty record tables that give a data-flow file its columns. The model section spells
 * its columns out here; the ten object sections take theirs from the class descriptions, so a
 * column of a class is changed in its description and both reading and writing follow.
 */
#include "dataflow/dataflow_section_layouts.h"

#include <cstring>

#include "dataflow/dataflow_descriptions.h"
#include "foundation/message_boxes.h"
#include "foundation/tabular_file.h"
#include "repository/class_engine/class_sections.h"
#include "repository/class_engine/model_header.h"
#include "repository/section_layouts.h"
#include "resources/repository_ids.h"

using namespace tq;

RecordTable* BuildDfdModlLayout() {
    static const LayoutColumn kColumns[] = {
        {"@", CELL_INT, 5},         {"OID", CELL_LONG, 8},      {"MODL", CELL_LONG, 8},
        {"NAME", CELL_TEXT, 30},    {"CODE", CELL_TEXT, 30},    {"LABL", CELL_TEXT, 80},
        {"DESC", CELL_LONGTEXT, 0}, {"NOTE", CELL_LONGTEXT, 0}, {"POID", CELL_LONG, 8},
        {"PNAM", CELL_TEXT, 30},    {"PCOD", CELL_TEXT, 30},    {"USER", CELL_TEXT, 30},
        {"VERS", CELL_TEXT, 8},     {"CDAT", CELL_LONG, 12},    {"MDAT", CELL_LONG, 12},
        {"EDAT", CELL_LONG, 12},    {"ACCS", CELL_INT, 5},
    };
    // The list has 17 columns, indexes 0 to 16, so its size must equal the index of NUMR, the
    // first column left out. A column added or dropped stops the build; two columns swapped would
    // pass, so keep the order by hand.
    static_assert(sizeof kColumns / sizeof kColumns[0] == kModlNumr);
    return BuildSectionLayout(kColumns);
}

RecordTable* BuildDfdPrcsLayout() {
    return BuildClassSectionLayout(kDfdPrcsDescription);
}
RecordTable* BuildDfdEnttLayout() {
    return BuildClassSectionLayout(kDfdEnttDescription);
}
RecordTable* BuildDfdStorLayout() {
    return BuildClassSectionLayout(kDfdStorDescription);
}
RecordTable* BuildDfdSpmgLayout() {
    return BuildClassSectionLayout(kDfdSpmgDescription);
}
RecordTable* BuildDfdDomnLayout() {
    return BuildClassSectionLayout(kDfdDomnDescription);
}
RecordTable* BuildDfdInfoLayout() {
    return BuildClassSectionLayout(kDfdInfoDescription);
}
RecordTable* BuildDfdFlowLayout() {
    return BuildClassSectionLayout(kDfdFlowDescription);
}
RecordTable* BuildDfdOffpLayout() {
    return BuildClassSectionLayout(kDfdOffpDescription);
}
RecordTable* BuildDfdDfdiLayout() {
    return BuildClassSectionLayout(kDfdDfdiDescription);
}
RecordTable* BuildDfdDsdiLayout() {
    return BuildClassSectionLayout(kDfdDsdiDescription);
}

// Data-flow files open with the header shared by the model types, hence no check of their own.
int CheckDfdFileHeader(HWND hwnd, FileStream* stream, int showError) {
    return CheckModelFileHeader(hwnd, stream, showError);
}
