#include "pdm/four_gl_sections.h"

#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/message_boxes.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "pdm/four_gl_rows.h"
#include "repository/extracted_objects.h"
#include "repository/id_maps.h"
#include "repository/model_file_sections.h"
#include "repository/run_deletions.h"
#include "repository/run_questions.h"
#include "repository/section_cells.h"
#include "repository/section_keys.h"
#include "repository/section_layouts.h"
#include "resources/four_gl_ids.h"
#include "resources/pdm_run_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

constexpr std::int16_t kKept = 0, kCreated = 1, kUpdated = 2, kDeleted = 4, kSkipped = 8;

// What one table does, over its own record.
template <typename Record>
struct Ops {
    bool (*exists)(HWND, LONG, LONG);
    bool (*insert)(HWND, LONG, Record*);
    bool (*update)(HWND, LONG, Record*);
    bool (*remove)(HWND, LONG, LONG);
    // The row of the same name (and line) in the model: 1 found or not (*id 0), 0 an error.
    int (*find)(HWND, LONG, const Record&, LONG* id);
    UINT question;  // 0: a row found by name is updated without asking
    const char* nameVariable;
};

int FindLine(HWND h, LONG model, const EditStyleLineRecord& r, LONG* id) {
    char text[255];
    return FindEditStyleLine(h, model, r.NAME, r.SEQN, id, text);
}
int FindFormat(HWND h, LONG model, const DisplayFormatRecord& r, LONG* id) {
    char text[255];
    return FindDisplayFormat(h, model, r.NAME, id, text);
}
int FindRule(HWND h, LONG model, const ValidationRuleRecord& r, LONG* id) {
    char text[255];
    return FindValidationRule(h, model, r.NAME, id, text);
}

const Ops<EditStyleLineRecord> kEditOps{
    EditStyleLineExists, InsertEditStyleLine, UpdateEditStyleLine, DeleteEditStyleLine, FindLine, 0, nullptr};
const Ops<DisplayFormatRecord> kFormatOps{
    DisplayFormatExists, InsertDisplayFormat,          UpdateDisplayFormat, DeleteDisplayFormat,
    FindFormat,          IDS_FOURGL_ASK_UPDATE_FORMAT, "@FRMTNAME"};
const Ops<ValidationRuleRecord> kRuleOps{
    ValidationRuleExists,       InsertValidationRule, UpdateValidationRule, DeleteValidationRule, FindRule,
    IDS_FOURGL_ASK_UPDATE_RULE, "@VALDNAME"};

// A row new to the model, or one whose id the model does not have: by name, else inserted.
template <typename Record>
int ConsolidateByName(HWND hwnd, RunContext* run, LONG modelId, Record* record, const Ops<Record>& ops) {
    LONG found = 0;
    if (!ops.find(hwnd, modelId, *record, &found)) {
        return 0;
    }
    if (found == 0) {
        record->state = kCreated;
        return ops.insert(hwnd, modelId, record) ? 1 : 0;
    }
    if (ops.question != 0) {
        SetVariable(ops.nameVariable, VAR_TEXT, record->NAME);
        const int answer = AskConfirmWithAll(hwnd, run, ops.question);
        if (answer == IDCANCEL) {
            return 0;
        }
        if (answer != IDYES) {
            record->id = found;
            record->state = kKept;
            return 1;
        }
    }
    record->id = found;
    record->state = kUpdated;
    return ops.update(hwnd, modelId, record) ? 1 : 0;
}

template <typename Record>
int ConsolidateRow(HWND hwnd, RunContext* run, LONG modelId, Record* record, const Ops<Record>& ops) {
    if (run == nullptr || record == nullptr) {
        return 0;
    }
    if (run->mode == kRunModeSimulate || run->mode == kRunModeCompare) {
        return 1;
    }
    int s = record->state & 7;
    if (run->subMode == kRunSubModeNewModel || run->subMode == kRunSubModeMatchedByKey) {
        // The file's ids mean nothing to this model.
        if (s & kDeleted) {
            record->state = kSkipped;
            return 1;
        }
        if (run->subMode == kRunSubModeNewModel) {
            record->state = kCreated;
            return ops.insert(hwnd, modelId, record) ? 1 : 0;
        }
        s |= kCreated;
    }
    if constexpr (std::is_same_v<Record, EditStyleLineRecord>) {
        // A style whose first line comes is written again whole.
        if (!(s & kDeleted) && record->SEQN == 1 && !DeleteEditStyle(hwnd, modelId, record->NAME)) {
            return 0;
        }
    }
    switch (s) {
        case 0:
        case 2:
            if (ops.exists(hwnd, modelId, record->id)) {
                if (s == 0) {
                    return 1;
                }
                record->state = kUpdated;
                return ops.update(hwnd, modelId, record) ? 1 : 0;
            }
            return ConsolidateByName(hwnd, run, modelId, record, ops);
        case 1:
        case 3:
            return ConsolidateByName(hwnd, run, modelId, record, ops);
        case 4:
        case 6:
            if (ops.exists(hwnd, modelId, record->id)) {
                record->state = kDeleted;
                return ops.remove(hwnd, modelId, record->id) ? 1 : 0;
            }
            record->state = kSkipped;
            return 1;
        default:
            record->state = kSkipped;
            return 1;
    }
}

// The dictionary id of the file object GENE names; 0 when it has none. An object the run skips
// keeps the dictionary object it stands for (one outside the chosen sub-models, say), 0 when
// there is none. One the run deletes, or no object of the run, is dropped with a warning line;
// losing one the run deletes is a change of the row, to be stored. A row the file deletes keeps
// nothing, so nothing is said of it; nor, in a comparison, which deletes nothing, of an object
// it would delete.
std::int32_t TranslateObject(HWND hwnd, const RunContext* run, const char* tag, LONG row, LONG fileNumber,
                             std::int16_t* state) {
    if (fileNumber == 0) {
        return 0;
    }
    const IdMapEntry* e = nullptr;
    std::int64_t id = 0;
    const bool deletedRow = (*state & kDeleted) != 0;
    switch (FindRunObject(fileNumber, 0, &e, &id)) {
        case RunObjectState::Kept:
        case RunObjectState::LeftAside:
        case RunObjectState::Skipped:
            return static_cast<std::int32_t>(id);
        case RunObjectState::Deleted:
            if ((*state & 7) == 0) {
                *state = kUpdated;
            }
            if (!deletedRow && run->mode != kRunModeCompare) {
                WarnSectionNumberDropped(hwnd, IDS_SECTION_REFERENCE_DELETED, tag, std::to_string(row),
                                         "GENE", fileNumber);
            }
            return 0;
        default:
            if (!deletedRow) {
                WarnSectionNumberDropped(hwnd, IDS_SECTION_REFERENCE_UNKNOWN, tag, std::to_string(row),
                                         "GENE", fileNumber);
            }
            return 0;
    }
}

// A row's GENE, read as the file number it is, as the dictionary id of that object.
void TranslateRowObject(HWND, const RunContext*, const char*, EditStyleLineRecord*) {}
template <typename Record>
void TranslateRowObject(HWND hwnd, const RunContext* run, const char* tag, Record* r) {
    r->GENE = TranslateObject(hwnd, run, tag, r->id, r->GENE, &r->state);
}

std::int16_t Short(const TableRecord* row, int column) {
    return static_cast<std::int16_t>(SectionCellLong(row, column));
}

// Whether the row's values are whole, those kept in 16 bits within them; and its id.
bool RowFits(const TableRecord* row, const EditStyleLineRecord*) {
    return SectionRowFits(row, {kEdtsStatus, kEdtsType, kEdtsSequence});
}
bool RowFits(const TableRecord* row, const DisplayFormatRecord*) {
    return SectionRowFits(row, {kFrmtStatus, kFrmtType});
}
bool RowFits(const TableRecord* row, const ValidationRuleRecord*) {
    return SectionRowFits(row, {kValdStatus, kValdType});
}

void LoadRow(const TableRecord* row, EditStyleLineRecord* r) {
    r->state = Short(row, kEdtsStatus);
    r->id = SectionCellLong(row, kEdtsId);
    SectionCellText(row, kEdtsName, r->NAME);
    SectionCellText(row, kEdtsText, r->ETXT);
    r->ETYP = Short(row, kEdtsType);
    r->CNTR = SectionCellLong(row, kEdtsCounter);
    r->SEQN = Short(row, kEdtsSequence);
    r->FLAG = SectionCellLong(row, kEdtsFlag);
    SectionCellText(row, kEdtsReserved, r->RSVD);
}
void LoadRow(const TableRecord* row, DisplayFormatRecord* r) {
    r->state = Short(row, kFrmtStatus);
    r->id = SectionCellLong(row, kFrmtId);
    SectionCellText(row, kFrmtName, r->NAME);
    SectionCellText(row, kFrmtText, r->FRMT);
    r->FTYP = Short(row, kFrmtType);
    r->CNTR = SectionCellLong(row, kFrmtCounter);
    r->GENE = SectionCellLong(row, kFrmtObject);
}
void LoadRow(const TableRecord* row, ValidationRuleRecord* r) {
    r->state = Short(row, kValdStatus);
    r->id = SectionCellLong(row, kValdId);
    SectionCellText(row, kValdName, r->NAME);
    SectionCellText(row, kValdText, r->VALD);
    r->VTYP = Short(row, kValdType);
    r->CNTR = SectionCellLong(row, kValdCounter);
    SectionCellText(row, kValdMessage, r->VMSG);
    r->GENE = SectionCellLong(row, kValdObject);
}

// What the run matches a row by within the model: its name, and a style line's place.
std::string Key(const EditStyleLineRecord& r) {
    return r.NAME[0] != '\0' ? SectionKeys::Key({r.NAME, std::to_string(r.SEQN)}) : "";
}
template <typename Record>
std::string Key(const Record& r) {
    return r.NAME;
}
int IdColumn(const EditStyleLineRecord*) {
    return kEdtsId;
}
int IdColumn(const DisplayFormatRecord*) {
    return kFrmtId;
}
int IdColumn(const ValidationRuleRecord*) {
    return kValdId;
}
int NameColumn(const EditStyleLineRecord*) {
    return kEdtsName;
}
int NameColumn(const DisplayFormatRecord*) {
    return kFrmtName;
}
int NameColumn(const ValidationRuleRecord*) {
    return kValdName;
}

template <typename Record>
int ReadSection(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model, const char* tag,
                RecordTable* (*layout)(), const Ops<Record>& ops) {
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    tq::SectionReader section(file, tag, layout());
    if (!section) {
        SetVariable("@TABLENAME", VAR_TEXT, tag);
        AppendMessageIdToMessagesWindow(hwnd, IDS_PDM_SECTION_NOT_READ);
        return 0;
    }
    // The ids of the rows read: a second row under one of them (0 is a new row's) would be
    // taken for the first.
    std::set<LONG> read;
    // The keys of the rows taken: a name must not stand for two rows.
    SectionKeys keys;
    for (;;) {
        const RowRead next = section.Next();
        if (next == RowRead::kEndOfTable) {
            return 1;
        }
        if (next != RowRead::kRow) {
            ShowDamagedModelFileBox(hwnd, section.stream);
            return 0;
        }
        Record record{};
        LoadRow(section.row.get(), &record);
        FreeTableRowBlocks(section.row.get());
        if (!RowFits(section.row.get(), &record)) {
            WarnSectionRow(hwnd, IDS_PDM_VALUE_DOES_NOT_FIT, tag,
                           SectionRowNumber(section.row.get(), IdColumn(&record)));
            continue;
        }
        const std::vector<CutSectionValue> cut =
            WarnCutSectionValues(hwnd, tag, std::to_string(record.id), section.row.get());
        if (record.id != 0 && !read.insert(record.id).second) {
            WarnSectionRow(hwnd, IDS_PDM_ROW_REPEATED, tag, std::to_string(record.id));
            continue;
        }
        // A row the file deletes takes no key: a new one may take it in the same file.
        const bool nameCut = IsSectionValueCut(cut, NameColumn(&record));
        const bool keyed = (record.state & kDeleted) == 0;
        if (const UINT line = keyed ? keys.Clash(Key(record), nameCut, SectionKeys::Kind::Name) : 0) {
            WarnSectionRow(hwnd, line, tag, std::to_string(record.id));
            continue;
        }
        if (keyed) {
            keys.Take(Key(record), nameCut);
        }
        // A row the file deletes keeps no object; one a run by key passes over loses it at the end.
        if ((record.state & kDeleted) == 0) {
            TranslateRowObject(hwnd, run, tag, &record);
        }
        if (!ConsolidateRow(hwnd, run, model->id, &record, ops)) {
            return 0;
        }
    }
}

void FillRow(TableRecord* row, const EditStyleLineRecord& r) {
    SetRecordCellLong(row, kEdtsId, r.id);
    SetRecordCellFromText(row, kEdtsName, r.NAME);
    SetRecordCellFromText(row, kEdtsText, r.ETXT);
    SetRecordCellInt(row, kEdtsType, r.ETYP);
    SetRecordCellLong(row, kEdtsCounter, r.CNTR);
    SetRecordCellInt(row, kEdtsSequence, r.SEQN);
    SetRecordCellLong(row, kEdtsFlag, r.FLAG);
    SetRecordCellFromText(row, kEdtsReserved, r.RSVD);
}
void FillRow(TableRecord* row, const DisplayFormatRecord& r) {
    SetRecordCellLong(row, kFrmtId, r.id);
    SetRecordCellFromText(row, kFrmtName, r.NAME);
    SetRecordCellFromText(row, kFrmtText, r.FRMT);
    SetRecordCellInt(row, kFrmtType, r.FTYP);
    SetRecordCellLong(row, kFrmtCounter, r.CNTR);
    SetRecordCellLong(row, kFrmtObject, r.GENE);
}
void FillRow(TableRecord* row, const ValidationRuleRecord& r) {
    SetRecordCellLong(row, kValdId, r.id);
    SetRecordCellFromText(row, kValdName, r.NAME);
    SetRecordCellFromText(row, kValdText, r.VALD);
    SetRecordCellInt(row, kValdType, r.VTYP);
    SetRecordCellLong(row, kValdCounter, r.CNTR);
    SetRecordCellFromText(row, kValdMessage, r.VMSG);
    SetRecordCellLong(row, kValdObject, r.GENE);
}

template <typename Record>
struct Lister {
    DbCursor (*open)(HWND, LONG);
    bool (*fetch)(HWND, DbCursor, Record*);
    void (*close)(HWND, DbCursor);
};

template <typename Record>
int WriteSection(HWND hwnd, FileStream* file, ModelFileHeader* model, const char* tag,
                 RecordTable* (*layout)(), const Lister<Record>& list) {
    if (file == nullptr || model == nullptr) {
        return 0;
    }
    DbCursor cursor = list.open(hwnd, model->id);
    if (cursor == 0) {
        return 0;
    }
    RecordTablePtr table;
    TableRecordPtr row;
    Record record{};
    bool ok = true;
    while (ok && list.fetch(hwnd, cursor, &record)) {
        if (!table) {
            // The table begins with its first row: a model without rows gets none.
            table.reset(layout());
            row.reset(table ? NewTableRecord(table.get()) : nullptr);
            ok = row && WriteBeginTable(file, tag) && WriteTableColumns(file, table.get()) &&
                 WriteBeginData(file, tag);
        }
        if (ok) {
            ResetRecordCells(row.get());
            SetRecordCellInt(row.get(), 0, 0);
            FillRow(row.get(), record);
            ok = WriteTableRow(file, row.get()) != 0;
            if (!ok) {
                ReportUnwritableSectionRow(hwnd, row.get(), tag);
            }
        }
    }
    list.close(hwnd, cursor);
    if (!ok || FourGlListEndedInError()) {
        return 0;
    }
    return !table || WriteEndTable(file, tag) ? 1 : 0;
}

const Lister<EditStyleLineRecord> kEditList{OpenEditStyleCursor, FetchEditStyleLine, CloseEditStyleCursor};
const Lister<DisplayFormatRecord> kFormatList{OpenDisplayFormatCursor, FetchDisplayFormat,
                                              CloseDisplayFormatCursor};
const Lister<ValidationRuleRecord> kRuleList{OpenValidationRuleCursor, FetchValidationRule,
                                             CloseValidationRuleCursor};

// A row of the model whose object the run deleted loses it with a warning line, also one the
// file left out or a run by key passed over: the dictionary would keep the number of no object.
// The rows the file holds dropped it as they were read.
template <typename Record>
int DropDeletedObjects(HWND hwnd, LONG modelId, const char* tag, const Lister<Record>& list,
                       const Ops<Record>& ops) {
    std::vector<Record> naming;
    DbCursor cursor = list.open(hwnd, modelId);
    if (cursor == 0) {
        return 0;
    }
    Record record{};
    while (list.fetch(hwnd, cursor, &record)) {
        if (record.GENE != 0 && WasObjectDeletedByRun(record.GENE)) {
            naming.push_back(record);
        }
    }
    list.close(hwnd, cursor);
    if (FourGlListEndedInError()) {
        return 0;
    }
    for (Record& r : naming) {
        WarnSectionNumberDropped(hwnd, IDS_SECTION_REFERENCE_DELETED, tag, r.NAME, "GENE", r.GENE);
        r.GENE = 0;
        if (!ops.update(hwnd, modelId, &r)) {
            return 0;
        }
    }
    return 1;
}

}  // namespace

int ConsolidateEditStyleLine(HWND hwnd, RunContext* run, LONG modelId, EditStyleLineRecord* record) {
    return ConsolidateRow(hwnd, run, modelId, record, kEditOps);
}
int ConsolidateDisplayFormat(HWND hwnd, RunContext* run, LONG modelId, DisplayFormatRecord* record) {
    return ConsolidateRow(hwnd, run, modelId, record, kFormatOps);
}
int ConsolidateValidationRule(HWND hwnd, RunContext* run, LONG modelId, ValidationRuleRecord* record) {
    return ConsolidateRow(hwnd, run, modelId, record, kRuleOps);
}

int ReadEditStyleSection(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
    return ReadSection(hwnd, run, file, model, "GXEDTS", BuildEditStyleSectionLayout, kEditOps);
}
int ReadDisplayFormatSection(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
    return ReadSection(hwnd, run, file, model, "GXFRMT", BuildDisplayFormatSectionLayout, kFormatOps);
}
int ReadValidationRuleSection(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
    return ReadSection(hwnd, run, file, model, "GXVALD", BuildValidationRuleSectionLayout, kRuleOps);
}

int ConsolidateFourGlSections(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(file, name)) {
        int (*read)(HWND, RunContext*, FileStream*, ModelFileHeader*) = nullptr;
        if (std::strcmp(name, "GXEDTS") == 0) {
            read = ReadEditStyleSection;
        } else if (std::strcmp(name, "GXFRMT") == 0) {
            read = ReadDisplayFormatSection;
        } else if (std::strcmp(name, "GXVALD") == 0) {
            read = ReadValidationRuleSection;
        } else {
            RewindToTable(file);
            break;
        }
        if (!read(hwnd, run, file, model)) {
            return 0;
        }
    }
    if (run->mode == kRunModeSimulate || run->mode == kRunModeCompare || !DidRunDeleteObjects()) {
        return 1;
    }
    return DropDeletedObjects(hwnd, model->id, "GXFRMT", kFormatList, kFormatOps) &&
                   DropDeletedObjects(hwnd, model->id, "GXVALD", kRuleList, kRuleOps)
               ? 1
               : 0;
}

int WriteEditStyleSection(HWND hwnd, RunContext*, FileStream* file, ModelFileHeader* model) {
    return WriteSection(hwnd, file, model, "GXEDTS", BuildEditStyleSectionLayout, kEditList);
}
int WriteDisplayFormatSection(HWND hwnd, RunContext*, FileStream* file, ModelFileHeader* model) {
    return WriteSection(hwnd, file, model, "GXFRMT", BuildDisplayFormatSectionLayout, kFormatList);
}
int WriteValidationRuleSection(HWND hwnd, RunContext*, FileStream* file, ModelFileHeader* model) {
    return WriteSection(hwnd, file, model, "GXVALD", BuildValidationRuleSectionLayout, kRuleList);
}

int WriteFourGlSections(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
    return WriteEditStyleSection(hwnd, run, file, model) &&
                   WriteDisplayFormatSection(hwnd, run, file, model) &&
                   WriteValidationRuleSection(hwnd, run, file, model)
               ? 1
               : 0;
}
