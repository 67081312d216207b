// The walk every model-file engine makes over its file: QELHEAD, then the engine's model
// table, consolidated before any object (a file whose second table is anything else is an
// unknown format), then the sub-model selection and the object tables in any order, up to
// the first table that is not one of them (put back for the steps that follow) or the end
// of the file. Only the tables and the model record differ from one engine to another.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/date_time.h"
#include "foundation/files/file_io.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

namespace tq {

// One object table of the engine and the line the messages window shows before it is read.
struct ModelFileSection {
    const char* tag;
    UINT line;
    int (*read)(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model);
};

// The engine's own pieces of the walk.
struct ModelFileLayout {
    // The model table that must follow QELHEAD ("QELMODL", "DFDMODL").
    const char* modelTable;
    // 1 when the next table is QELHEAD; else 0 after "Unknown file format !".
    int (*checkFileHeader)(HWND hwnd, FileStream* file);
    // The model row into the record, which then owns its texts; *extracted gets EDAT.
    int (*readModel)(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model,
                     TimeValue* extracted);
    // The header matched and written; the record's texts are freed whatever the result.
    int (*consolidateModel)(HWND hwnd, RunContext* run, ModelFileHeader* model);
    std::span<const ModelFileSection> sections;
    // Tables of the walk that every file of the kind holds: each the walk did not meet is named
    // in a warning line, since the file may have been cut before it.
    std::span<const char* const> requiredTables = {};
    // Notes the object rows of the file, from where it stands, for the run's keys (run_keys.h);
    // null: the kind's keys are decided as the dictionary stands.
    void (*noteKeyRows)(HWND hwnd, const RunContext* run, FileStream* file) = nullptr;
};

// The reader's place in a stream, put back after a look ahead.
class StreamPlace {
public:
    explicit StreamPlace(FileStream* stream);
    ~StreamPlace();
    StreamPlace(const StreamPlace&) = delete;
    StreamPlace& operator=(const StreamPlace&) = delete;

private:
    FileStream* stream_;
    long position_;
    StreamNote note_;
};

// "Unknown file format !" for a model file that cannot be read, shown once per run however
// many of its steps meet the damage.
void ShowDamagedModelFileBox(HWND hwnd, FileStream* file);

// The warning line (a string id with %@TABLENAME% and %@FILEOID%) about a row of a table
// that the run leaves aside.
void WarnSectionRow(HWND hwnd, UINT line, const char* table, const std::string& row);
// A row passed over because an object it depends on is skipped: said only when the file adds
// or changes it (`marks`, its "@" value), for what it adds or changes is then lost; a row
// unchanged, or one the file deletes, goes quietly. `line` is the model kind's own (0: the
// common one).
void WarnRowLostWithSkippedParent(HWND hwnd, const char* table, const std::string& row, DWORD marks,
                                  UINT line = 0);
// A number a row names (a line of a list, a reference, a value) that the run cannot keep:
// the warning line, a string id with %@TABLENAME%, %@FILEOID%, %@COLUMNNAME% and %@NAMEDOID%.
void WarnSectionNumberDropped(HWND hwnd, UINT line, const char* table, const std::string& row,
                              const char* column, std::int64_t number);
// The same for a line of a list, named as the file writes it.
void WarnSectionNumberDropped(HWND hwnd, UINT line, const char* table, const std::string& row,
                              const char* column, std::string_view written);
// The number in the column of the row just read, to name the row by in a line: as the file
// writes it where it does not fit its cell (the cell then holds another number), which is what
// the user finds in the file.
std::string SectionRowNumber(const TableRecord* row, int column);

// A one-line text value of a section row that its reader keeps cut: the file held it longer than
// its column (or than the field it is read into). Told with the width kept.
struct CutSectionValue {
    int column;
    int width;
};
// The values of the row just read that the file held longer than their columns, in column
// order. The readers that take them keep each in a field as wide as its column.
std::vector<CutSectionValue> SectionCutValues(const TableRecord* row);
// The warning line (IDS_SECTION_VALUE_CUT) about one of them, the column named.
void WarnSectionValueCut(HWND hwnd, const char* table, const std::string& row, const char* column, int width);
// One line for each value of the row the file held longer than its column; returns them.
std::vector<CutSectionValue> WarnCutSectionValues(HWND hwnd, const char* table, const std::string& rowLabel,
                                                  const TableRecord* row);
// Whether one of them is in the column.
bool IsSectionValueCut(const std::vector<CutSectionValue>& cut, int column);

// One warning line for each of these tables (every file of the kind holds them) that the
// readers did not find on the file: it may have been cut before them.
void WarnTablesMissing(HWND hwnd, FileStream* file, std::span<const char* const> tables);

// Frees the description and annotation a model record holds, and clears them.
void FreeModelFileTexts(ModelFileHeader* model);

// The run's model line in the messages window, its names set for the lines that follow.
void AnnounceRunModel(HWND hwnd, const RunContext* run, const ModelFileHeader* model);

// 1 when the walk reached a table not the engine's or the end of the file; 0 when a step
// failed, the file's format is unknown, or it is cut inside a table or holds a line not ended
// by CR LF (the damaged-file box shown, once).
int ReadModelFileSections(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model,
                          const ModelFileLayout& layout);

}  // namespace tq
