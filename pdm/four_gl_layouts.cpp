/*
 * Describes the columns of three file sections, each column by its name, cell type and width, and
 * has tq::BuildSectionLayout make a table from them on each call.
 */
#include "pdm/four_gl_layouts.h"

#include "repository/section_layouts.h"

using tq::LayoutColumn;

namespace {

// The order is that of EditStyleSectionColumn, so a column added or moved here needs the same
// change there. Text widths leave out the terminator: EDIT is 254 wide for ETXT[255].
constexpr LayoutColumn kEditStyleColumns[] = {
    {"@", CELL_INT, 5},       {"EDTN", CELL_LONG, 8},  {"NAME", CELL_TEXT, 30},
    {"EDIT", CELL_TEXT, 254}, {"TYPE", CELL_INT, 5},   {"CNTR", CELL_LONG, 8},
    {"SEQN", CELL_INT, 5},    {"FLAG", CELL_LONG, 10}, {"RSVD", CELL_TEXT, 32},
};
constexpr LayoutColumn kDisplayFormatColumns[] = {
    {"@", CELL_INT, 5},    {"FMTN", CELL_LONG, 8}, {"NAME", CELL_TEXT, 30}, {"FRMT", CELL_TEXT, 254},
    {"TYPE", CELL_INT, 5}, {"CNTR", CELL_LONG, 8}, {"GENE", CELL_LONG, 8},
};
constexpr LayoutColumn kValidationRuleColumns[] = {
    {"@", CELL_INT, 5},    {"VLDN", CELL_LONG, 8}, {"NAME", CELL_TEXT, 30},  {"VALD", CELL_TEXT, 254},
    {"TYPE", CELL_INT, 5}, {"CNTR", CELL_LONG, 8}, {"VMSG", CELL_TEXT, 254}, {"GENE", CELL_LONG, 8},
};

}  // namespace

RecordTable* BuildEditStyleSectionLayout() {
    return tq::BuildSectionLayout(kEditStyleColumns);
}
RecordTable* BuildDisplayFormatSectionLayout() {
    return tq::BuildSectionLayout(kDisplayFormatColumns);
}
RecordTable* BuildValidationRuleSectionLayout() {
    return tq::BuildSectionLayout(kValidationRuleColumns);
}
