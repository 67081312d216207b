/*
 * Drives the reading of a model file from its head to the first table the layout does not list,
 * and words the warnings that go with it about rows, cut values and absent tables.
 * ReadModelFileSections has the model record consolidated first, lets the run's keys be settled on
 * a look ahead, then hands each table to the reader its name selects. The layout brings the
 * function pointers, so the order of calls is kept here and the table formats are not. A warning
 * sets its template variables first and appends its string id after. Damage found on the stream is
 * tested between steps and ends the walk with 0.
 */
#include "repository/model_file_sections.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/messages/messages_window.h"
#include "foundation/object_header.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "repository/run_keys.h"
#include "repository/section_cells.h"
#include "repository/submodel_sections.h"
#include "resources/repository_ids.h"

namespace tq {

namespace {

// The match is exact, case included, and the first entry wins if a tag is listed twice. Null is no
// error: it tells the walk that it has reached a table of the later steps.
const ModelFileSection* FindSection(std::span<const ModelFileSection> sections, const char* tag) {
    for (const ModelFileSection& e : sections) {
        if (std::strcmp(e.tag, tag) == 0) {
            return &e;
        }
    }
    return nullptr;
}

void SetText(const char* name, const char* value) {
    SetVariable(name, VAR_TEXT, value ? value : "");
}

// A value of the file in a line of the Messages window: a long one by its start, so that
// a line of a damaged file stays a line.
std::string Shown(std::string_view written) {
    // A value of 40 characters is shown whole; one of 41 becomes its first 40 and "...", 43 in
    // all.
    constexpr std::size_t kShownChars = 40;
    return written.size() <= kShownChars ? std::string(written)
                                         : std::string(written.substr(0, kShownChars)) + "...";
}

// QELHEAD and the model table, the header consolidated and announced, and the sub-models
// the run keeps chosen.
int ReadModelFileHead(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model,
                      const ModelFileLayout& layout) {
    // No box is asked for here, since the layout's check has already told the user when it returns
    // 0.
    if (!layout.checkFileHeader(hwnd, file)) {
        return 0;
    }
    char name[TABLE_NAME_CHARS + 1];
    // No object may be consolidated before the model header, and a file without one (or
    // with one that cannot be read whole) is refused with a word, never silently.
    TimeValue extracted = 0;
    // The order of the tests matters: name is looked at once a table was found, and the row is
    // read once the name is the expected one. The cut test comes last because a row may be read
    // and still leave the file marked as damaged.
    if (!NextTableName(file, name) || std::strcmp(name, layout.modelTable) != 0 ||
        !layout.readModel(hwnd, run, file, model, &extracted) || IsTableFileCut(file)) {
        ShowDamagedModelFileBox(hwnd, file);
        return 0;
    }
    // Set before the model is consolidated, and used again when the run's keys are settled; a file
    // that gives no extraction date (0) takes the current time.
    run->referenceDate = extracted != 0 ? extracted : GetCurrentTimeValue();
    if (!layout.consolidateModel(hwnd, run, model)) {
        return 0;
    }
    AnnounceRunModel(hwnd, run, model);
    // The selection can fail with the file intact, so the damage box depends on the file's state
    // and not on the failure alone.
    if (!BuildSubmodelObjectSelection(hwnd, run, file)) {
        if (IsTableFileCut(file)) {
            ShowDamagedModelFileBox(hwnd, file);
        }
        return 0;
    }
    return 1;
}

}  // namespace

// The note is copied by value beside the position, since both must go back together for the reader
// to resume where it stood.
StreamPlace::StreamPlace(FileStream* stream)
    : stream_(stream), position_(GetStreamPosition(stream)), note_(*GetStreamNote(stream)) {}

StreamPlace::~StreamPlace() {
    SetStreamPosition(stream_, position_);
    *GetStreamNote(stream_) = note_;
}

void ShowDamagedModelFileBox(HWND hwnd, FileStream* file) {
    // Tested before anything is written, so that a later step meeting the same damage repeats
    // neither the message line nor the box.
    if (!TakeDamagedFileReport(file)) {
        return;
    }
    // Where the reader could say what it met, the user learns where the file is damaged.
    const TableFileDamage damage = GetTableFileDamage(file);
    UINT line = 0;
    switch (damage.kind) {
        case FileDamage::kOutOfStep:
            line = IDS_MODEL_FILE_OUT_OF_STEP;
            break;
        case FileDamage::kEndInRow:
            line = IDS_MODEL_FILE_END_IN_ROW;
            break;
        case FileDamage::kColumnLineTooLong:
            line = IDS_MODEL_FILE_COLUMN_LINE_TOO_LONG;
            break;
        case FileDamage::kLastLineCut:
            line = IDS_MODEL_FILE_LAST_LINE_CUT;
            break;
        case FileDamage::kUnsaid:
            break;
    }
    // Damage of kind kUnsaid leaves line at 0: the user then gets the box without a place in the
    // file.
    if (line != 0) {
        SetText("@TABLENAME", damage.table.c_str());
        SetText("@ROWNUMBER", std::to_string(damage.row).c_str());
        AppendMessageIdToMessagesWindow(hwnd, line);
    }
    ShowErrorBox(hwnd, IDS_UNKNOWN_FILE_FORMAT);
}

void WarnSectionRow(HWND hwnd, UINT line, const char* table, const std::string& row) {
    SetText("@TABLENAME", table);
    SetText("@FILEOID", row.c_str());
    AppendMessageIdToMessagesWindow(hwnd, line);
}

void WarnRowLostWithSkippedParent(HWND hwnd, const char* table, const std::string& row, DWORD marks,
                                  UINT line) {
    // A row marked both modified and deleted stays quiet: the deleted mark outweighs the other
    // two.
    if ((marks & (OBJECT_STATUS_CREATED | OBJECT_STATUS_MODIFIED)) != 0 &&
        (marks & OBJECT_STATUS_DELETED) == 0) {
        WarnSectionRow(hwnd, line != 0 ? line : IDS_SECTION_ROW_CHANGE_LOST, table, row);
    }
}

void WarnSectionNumberDropped(HWND hwnd, UINT line, const char* table, const std::string& row,
                              const char* column, std::int64_t number) {
    // A 64-bit number takes 20 characters at most with its sign, so the 40-character limit of the
    // text form never shortens it.
    WarnSectionNumberDropped(hwnd, line, table, row, column, std::to_string(number));
}

void WarnSectionNumberDropped(HWND hwnd, UINT line, const char* table, const std::string& row,
                              const char* column, std::string_view written) {
    SetText("@COLUMNNAME", column);
    SetText("@NAMEDOID", Shown(written).c_str());
    WarnSectionRow(hwnd, line, table, row);
}

std::string SectionRowNumber(const TableRecord* row, int column) {
    const std::string* written = TableRowRefusedNumber(row, column);
    return written != nullptr ? Shown(*written) : std::to_string(SectionCellLong(row, column));
}

std::vector<CutSectionValue> SectionCutValues(const TableRecord* row) {
    std::vector<CutSectionValue> cut;
    // A null row gives an empty list, which the callers can loop over without a test of their own.
    if (row == nullptr || row->table == nullptr) {
        return cut;
    }
    for (int column : TableRowCutColumns(row)) {
        const ColumnDef* def = GetTableColumn(row->table, column);
        if (def != nullptr && def->type == CELL_TEXT) {
            // The width told is the column's byte size, raised to 1 when the definition holds 0 or
            // less.
            cut.push_back({column, static_cast<int>(std::max<LONG>(def->byteSize, 1))});
        }
    }
    std::sort(cut.begin(), cut.end(),
              [](const CutSectionValue& a, const CutSectionValue& b) { return a.column < b.column; });
    return cut;
}

void WarnSectionValueCut(HWND hwnd, const char* table, const std::string& row, const char* column,
                         int width) {
    SetText("@COLUMNNAME", column);
    SetVariable("@COLUMNWIDTH", VAR_TEXT, std::to_string(width).c_str());
    WarnSectionRow(hwnd, IDS_SECTION_VALUE_CUT, table, row);
}

std::vector<CutSectionValue> WarnCutSectionValues(HWND hwnd, const char* table, const std::string& rowLabel,
                                                  const TableRecord* row) {
    std::vector<CutSectionValue> cut = SectionCutValues(row);
    for (const CutSectionValue& c : cut) {
        // The row can be dereferenced here because a null row, or one without a table, gave an
        // empty list and the loop does not run.
        const ColumnDef* def = GetTableColumn(row->table, c.column);
        WarnSectionValueCut(hwnd, table, rowLabel, def != nullptr ? def->name : "", c.width);
    }
    return cut;
}

bool IsSectionValueCut(const std::vector<CutSectionValue>& cut, int column) {
    return std::any_of(cut.begin(), cut.end(),
                       [column](const CutSectionValue& c) { return c.column == column; });
}

void FreeModelFileTexts(ModelFileHeader* model) {
    // The loop goes over the addresses of the handles, so that clearing reaches the record itself;
    // a second call then finds null and frees nothing.
    for (HGLOBAL* text : {&model->description, &model->annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

void WarnTablesMissing(HWND hwnd, FileStream* file, std::span<const char* const> tables) {
    for (const char* table : tables) {
        // The answer depends on how far the file has been read, so this belongs after the walk:
        // asked earlier, it would name tables still to come.
        if (!WasTableFound(file, table)) {
            SetText("@TABLENAME", table);
            AppendMessageIdToMessagesWindow(hwnd, IDS_MODEL_FILE_TABLE_MISSING);
        }
    }
}

void AnnounceRunModel(HWND hwnd, const RunContext* run, const ModelFileHeader* model) {
    SetText("@MODLTYPE", run->modelType);
    SetText("@MODLNAME", model->name);
    SetText("@MODLCODE", model->code);
    SetText("@PROJNAME", model->projectName);
    SetText("@PROJCODE", model->projectCode);
    AppendMessageIdToMessagesWindow(hwnd, IDS_RUN_MODEL_LINE);
}

namespace {

// Refuses a file found damaged on the way: nothing of it may be kept.
bool RefusedAsDamaged(HWND hwnd, FileStream* file) {
    if (!IsTableFileCut(file)) {
        return false;
    }
    ShowDamagedModelFileBox(hwnd, file);
    return true;
}

}  // namespace

int ReadModelFileSections(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model,
                          const ModelFileLayout& layout) {
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    if (!ReadModelFileHead(hwnd, run, file, model, layout)) {
        return 0;
    }
    // Every key the run decides is decided on what the whole file makes of the model.
    if (layout.noteKeyRows != nullptr && InRunKeysScope() && run->mode != kRunModeCompare &&
        run->subMode == kRunSubModeNormal) {
        {
            // The inner block ends the look ahead before the keys are settled: leaving it puts the
            // stream back, and the loop below reads the same object tables from the first one.
            const StreamPlace place(file);
            layout.noteKeyRows(hwnd, run, file);
        }
        if (!SettleRunKeys(hwnd, model->id, run->referenceDate)) {
            return 0;
        }
    }
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(file, name)) {
        // A damaged file stops the walk where the damage shows: no question is asked for it.
        if (RefusedAsDamaged(hwnd, file)) {
            return 0;
        }
        const ModelFileSection* section = FindSection(layout.sections, name);
        if (section == nullptr) {
            // The name just read is given back, so that the next step finds this table as its own.
            // Required tables not met by now are warned about, yet the walk still succeeds.
            RewindToTable(file);
            WarnTablesMissing(hwnd, file, layout.requiredTables);
            return 1;
        }
        AppendMessageIdToMessagesWindow(hwnd, section->line);
        // A reader that returns 0 ends the walk at once; after one that succeeds, the file is
        // tested again so that damage inside its table is not carried into the next.
        if (!section->read(hwnd, run, file, model) || RefusedAsDamaged(hwnd, file)) {
            return 0;
        }
    }
    // The end of the file; one cut inside a table, or in its last line, is a damaged file.
    if (RefusedAsDamaged(hwnd, file)) {
        return 0;
    }
    WarnTablesMissing(hwnd, file, layout.requiredTables);
    return 1;
}

}  // namespace tq
