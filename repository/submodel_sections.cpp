/*
 * Moves a model's sub-models and their members between the dictionary and two tables of a model
 * file. At extraction the sub-model table is written first and leaves the names it wrote in a
 * static map, from which the writer of the member table takes the names for its messages. At
 * reading, a sub-model row is consolidated or, in a comparison, matched and reported, then entered
 * in the run's id map. The member rows are resolved through that map, so they must be read after
 * the sub-models. A separate scan of the member rows fills the run's selection set and puts the
 * stream back.
 */
#include "repository/submodel_sections.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/memory_block.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "repository/change_report.h"
#include "repository/class_registry.h"
#include "repository/extracted_objects.h"
#include "repository/id_maps.h"
#include "repository/model_file_sections.h"
#include "repository/object_designation.h"
#include "repository/row_keys.h"
#include "repository/run_keys.h"
#include "repository/run_memberships.h"
#include "repository/run_progress.h"
#include "repository/section_cells.h"
#include "repository/section_keys.h"
#include "repository/section_layouts.h"
#include "repository/selection_set.h"
#include "repository/stored_texts.h"
#include "repository/submodel_extraction.h"
#include "repository/submodels.h"
#include "resources/repository_ids.h"

namespace {

constexpr const char* kSubmodels = "QELSUBM";
constexpr const char* kMembers = "QELSUBO";
constexpr const char* kSymbols = "QELSYMB";

// The three parts have to reach the file in this order, and the chain stops at the first one that
// fails, so 0 can leave a section half opened. The caller then gives up the whole section.
int BeginSection(FileStream* stream, const char* name, const RecordTable* layout) {
    return WriteBeginTable(stream, name) && WriteTableColumns(stream, layout) && WriteBeginData(stream, name);
}

// One row object serves the whole section, so its cells are reset before the next sub-model is put
// in. The texts stay the record's: the caller frees them once the row is written.
void FillSubmodelRow(TableRecord* row, const SubmodelRecord& s, const ModelFileHeader& model, LONG numr) {
    ResetRecordCells(row);
    // No created, modified or deleted mark. Read back, a 0 is taken as a sub-model to be left as
    // it is if the dictionary still has it.
    SetRecordCellInt(row, kSubmStatus, 0);
    // The id goes into both OID and SUBM; the reader below takes SUBM.
    SetRecordCellLong(row, kSubmOid, s.id);
    SetRecordCellLong(row, kSubmSubm, s.id);
    SetRecordCellLong(row, kSubmModl, model.id);
    SetRecordCellFromText(row, kSubmName, s.name);
    SetRecordCellFromText(row, kSubmCode, s.code);
    SetRecordCellFromText(row, kSubmLabel, s.label);
    tq::SetRecordCellHandle(row, kSubmDescription, s.description);
    tq::SetRecordCellHandle(row, kSubmNote, s.annotation);
    SetRecordCellLong(row, kSubmProjectId, model.projectId);
    SetRecordCellFromText(row, kSubmProjectName, model.projectName);
    SetRecordCellFromText(row, kSubmProjectCode, model.projectCode);
    SetRecordCellFromText(row, kSubmUser, s.author);
    SetRecordCellFromText(row, kSubmVersion, s.version);
    SetRecordCellLong(row, kSubmCreated, static_cast<LONG>(s.creationDate));
    SetRecordCellLong(row, kSubmModified, static_cast<LONG>(s.modificationDate));
    SetRecordCellInt(row, kSubmAccess, s.priv);
    SetRecordCellLong(row, kSubmSmid, s.smid);
    SetRecordCellLong(row, kSubmNumr, numr);
}

// The record takes the row's values; its texts are the row's blocks, freed with them.
void TakeSubmodelRow(const TableRecord* row, const ModelFileHeader& model, SubmodelRecord* s) {
    *s = SubmodelRecord{};
    // Sub-models are entered in the id map under the class of their model, and the member rows
    // look them up with that same class. The two must agree or no member finds its sub-model.
    s->classId = model.classId;
    s->status = static_cast<DWORD>(tq::SectionCellLong(row, kSubmStatus));
    s->id = tq::SectionCellLong(row, kSubmSubm);
    // Consolidation replaces id with the dictionary's number, while fileNumber goes on naming the
    // sub-model as the file does. Selection and the run's keys go by fileNumber.
    s->fileNumber = s->id;
    tq::SectionCellText(row, kSubmName, s->name);
    tq::SectionCellText(row, kSubmCode, s->code);
    tq::SectionCellText(row, kSubmLabel, s->label);
    s->description = tq::GetRecordCellHandle(row, kSubmDescription);
    s->annotation = tq::GetRecordCellHandle(row, kSubmNote);
    s->projectId = tq::SectionCellLong(row, kSubmProjectId);
    tq::SectionCellText(row, kSubmProjectName, s->projectName);
    tq::SectionCellText(row, kSubmProjectCode, s->projectCode);
    tq::SectionCellText(row, kSubmUser, s->author);
    tq::SectionCellText(row, kSubmVersion, s->version);
    s->creationDate = static_cast<TimeValue>(tq::SectionCellLong(row, kSubmCreated));
    s->modificationDate = static_cast<TimeValue>(tq::SectionCellLong(row, kSubmModified));
    s->priv = static_cast<std::int16_t>(tq::SectionCellLong(row, kSubmAccess));
    s->smid = tq::SectionCellLong(row, kSubmSmid);
    s->numr = tq::SectionCellLong(row, kSubmNumr);
}

// What follows a sub-model's consolidation: left aside where another keeps its code or its
// name, else entered in the run's id map. 1 go on, 0 stop the run.
int FinishSubmodelRow(HWND hwnd, const SubmodelRecord& s, std::int64_t fileId,
                      const tq::SectionRowKeys& keys) {
    // The verdict is set during consolidation, through the scope the reader opens around the call.
    // A row left aside here gets no map entry, so its member rows later find no sub-model and are
    // warned about as rows without a parent.
    if (keys.verdict == tq::RowKeyVerdict::CodeHeld || keys.verdict == tq::RowKeyVerdict::NameHeld) {
        tq::WarnSectionRow(hwnd,
                           keys.verdict == tq::RowKeyVerdict::CodeHeld ? IDS_SECTION_CODE_OF_ANOTHER_OBJECT
                                                                       : IDS_SECTION_NAME_OF_ANOTHER_OBJECT,
                           kSubmodels, std::to_string(fileId));
        return 1;
    }
    // Both the file's number and the dictionary's carry the offset, so whoever reads dictId from
    // the entry has to subtract it again. The ids are widened to 64 bits first, so that the sum
    // cannot overflow a LONG.
    return AddIdMapping(static_cast<std::int32_t>(s.status), static_cast<std::int32_t>(s.classId), s.name,
                        s.code, fileId + kSubmodelIdOffset, fileId + kSubmodelIdOffset,
                        std::int64_t{s.id} + kSubmodelIdOffset, 0, 0, 0)
               ? 1
               : 0;
}

// Up to QELSUBO; the symbols or the end of the file first mean the file has none.
bool SkipToMembers(FileStream* stream) {
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(stream, name)) {
        if (std::strcmp(name, kMembers) == 0) {
            return true;
        }
        if (std::strcmp(name, kSymbols) == 0) {
            return false;
        }
    }
    return false;
}

// The names of the sub-models written, for the lines about their memberships.
std::map<LONG, std::string>& SubmodelNames() {
    // Static because it has to outlive the call that fills it: WriteSubModelSection clears and
    // fills it, WriteSubObjectSection reads it later.
    static std::map<LONG, std::string> names;
    return names;
}

std::string SubmodelDesignation(const char* code) {
    std::string text;
    // The variable has to be set before the text is loaded, as the loading puts its value in.
    SetVariable("@SUBMCODE", VAR_TEXT, code);
    tq::LoadExpandedText(IDS_THE_SUBMODEL, text);
    return text;
}

// A comparison writes nothing: the file's sub-model is matched (by its id in the model, else
// by code, then by name, as a consolidation finds it) and its differences reported, or the
// line of its creation. 0 on a database error.
int CompareSubmodel(HWND hwnd, RunContext* run, LONG modelId, SubmodelRecord* s) {
    // A sub-model outside the run's choice is marked skipped, which makes ReadSubObjectSection
    // pass over its members without a word.
    if (!IsSubmodelSelected(hwnd, run, s->fileNumber)) {
        s->status = OBJECT_STATUS_SKIPPED;
        return 1;
    }
    const DWORD marks = s->status & (OBJECT_STATUS_CREATED | OBJECT_STATUS_MODIFIED | OBJECT_STATUS_DELETED);
    if ((marks & OBJECT_STATUS_DELETED) != 0) {
        // A sub-model both created and deleted in the file was never known to the dictionary, so
        // it counts as skipped; one marked deleted alone keeps that mark. Neither is looked up,
        // and the members of both are passed over.
        s->status = (marks & OBJECT_STATUS_CREATED) != 0 ? OBJECT_STATUS_SKIPPED : OBJECT_STATUS_DELETED;
        return 1;
    }
    // The table is declared before the two records built on it, so it is destroyed after them.
    tq::RecordTablePtr table(DescribeSubmodelComparisonColumns());
    tq::TableRecordPtr file(table ? NewTableRecord(table.get()) : nullptr);
    tq::TableRecordPtr dictionary(table ? NewTableRecord(table.get()) : nullptr);
    if (!file || !dictionary) {
        return 0;
    }
    LONG found = 0;
    // A successful load by id also fills the dictionary row used in the report below. When it
    // finds nothing, the search goes on by code and name.
    if (s->id != 0 && LoadSubmodelComparisonRowFromDictionary(hwnd, dictionary.get(), modelId, s->id)) {
        found = s->id;
    } else {
        LONG id = 0;
        char other[31] = {};
        // Both finders return 0 for a database error alone; no match is a 1 with id still 0. The
        // name is therefore tried just when the code matched nothing, and a 0 from either ends the
        // comparison.
        if (!FindSubmodelByCode(hwnd, modelId, s->code, &id, other) ||
            (id == 0 && !FindSubmodelByName(hwnd, modelId, s->name, &id, other))) {
            return 0;
        }
        if (id != 0 && LoadSubmodelComparisonRowFromDictionary(hwnd, dictionary.get(), modelId, id)) {
            found = id;
        }
    }
    const std::string designation = SubmodelDesignation(s->code);
    if (found == 0) {
        // The id is cleared so that the map entry does not carry a file number as if it were the
        // dictionary's. The created status then keeps its members out of the membership
        // comparison.
        s->status = OBJECT_STATUS_CREATED;
        s->id = 0;
        AppendToMessagesWindow(hwnd,
                               tq::ExpandObjectLine(IDS_LOG_CREATING_OBJECT, designation.c_str()).c_str());
        return 1;
    }
    s->id = found;
    // Status 0 is what IsComparedPair takes as a matched sub-model, so it must replace the marks
    // that came from the file.
    s->status = 0;
    LoadSubmodelComparisonRowFromObject(hwnd, file.get(), s, 0, 0, 0);
    WriteRowsChangeReport(hwnd, designation.c_str(), file.get(), dictionary.get());
    // The file row shows the record's texts, which the section's row frees.
    FreeTableRowBlocks(dictionary.get());
    return 1;
}

// The memberships of the model as the dictionary holds them: sub-model, object.
using Memberships = std::set<std::pair<LONG, LONG>>;

// Adds the pairs to the caller's set. False means that the set may be incomplete and must not be
// compared.
bool ReadDictionaryMemberships(HWND hwnd, LONG modelId, Memberships* out) {
    DbCursor c = OpenModelMembershipCursor(hwnd, modelId);
    if (c == 0) {
        return false;
    }
    LONG submodel = 0, object = 0;
    while (FetchModelMembership(hwnd, c, &submodel, &object)) {
        out->emplace(submodel, object);
    }
    // The fetch stops in the same way at the last row and on an error, so the cause is asked
    // afterwards. A list cut short would make members look as if the file alone had them.
    return !tq::ExtractionListEndedInError();
}

// The comparison's line about one membership that only one side holds.
void ReportMembership(HWND hwnd, UINT line, const IdMapEntry& submodel, const IdMapEntry& object) {
    char designation[kDesignationChars] = {};
    const ParentIds none{0, 0, 0, 0};
    // An object whose designation cannot be built gets no line; the comparison goes on.
    if (!FormatObjectDesignation(static_cast<std::uint32_t>(object.classId), object.name, object.code,
                                 static_cast<LONG>(object.dictId), designation, sizeof designation, &none,
                                 "%@THE%", 1)) {
        return;
    }
    SetVariable("@SUBMCODE", VAR_TEXT, submodel.code);
    AppendToMessagesWindow(hwnd, tq::ExpandObjectLine(line, designation).c_str());
}

// A pair both sides name: the sub-model matched and the object found in the dictionary.
bool IsComparedPair(const IdMapEntry* submodel, const IdMapEntry* object) {
    // Status 0 on both sides shuts out what is created, deleted or skipped. A member of a new
    // sub-model is thus not listed separately, the line of the sub-model's creation being enough.
    return submodel != nullptr && object != nullptr && submodel->status == 0 && object->status == 0 &&
           object->dictId > 0;
}

}  // namespace

RecordTable* CreateSubObjectListTable() {
    // The names stand in the order of SubObjectListColumn, since the loop pairs them with the
    // column indexes: i = 3 defines "MODL" and is kSuboModl. A column added to one has to be added
    // at the same place in the other.
    static const char* const kNames[kSuboColumnCount] = {"@", "OID", "SUBO", "MODL", "SUBM", "NUMR"};
    ColumnDef defs[kSuboColumnCount] = {};
    for (int i = 0; i < kSuboColumnCount; ++i) {
        if (!InitColumnDefEntry(defs, i, kNames[i], i == kSuboStatus ? CELL_INT : CELL_LONG,
                                i == 0 ? 5 : 8)) {
            return nullptr;
        }
    }
    return CreateRecordTable(defs, kSuboColumnCount);
}

int WriteSubModelSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model,
                         int* hasSubmodels) {
    // Cleared ahead of the checks, so that a failed call leaves the caller with 0 and not with an
    // old value.
    if (hasSubmodels != nullptr) {
        *hasSubmodels = 0;
    }
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    tq::RecordTablePtr layout(CreateObjectListTable());
    tq::TableRecordPtr row(layout ? NewTableRecord(layout.get()) : nullptr);
    if (!row || !BeginSection(stream, kSubmodels, layout.get())) {
        return 0;
    }
    DbCursor c = OpenSubmodelsForExtraction(hwnd, model->id, 0);
    if (c == 0) {
        return 0;
    }
    // Names left by an earlier extraction would otherwise be shown for sub-models of this one.
    SubmodelNames().clear();
    LONG written = 0;
    SubmodelRecord s{};
    while (FetchSubmodelForExtraction(hwnd, c, &s)) {
        // NUMR counts from 1 in the order of the fetch: with written still 0, the first row gets
        // 1.
        FillSubmodelRow(row.get(), s, *model, written + 1);
        const int ok = WriteTableRow(stream, row.get());
        if (!ok) {
            // The report is made from the row while the record's texts still exist; they are freed
            // just after, whether the write worked or not.
            tq::ReportUnwritableRow(hwnd, row.get(), SubmodelDesignation(s.code).c_str());
        } else {
            SubmodelNames()[s.id] = s.name;
        }
        tq::FreeRecordTexts(&s.description, &s.annotation);
        if (!ok) {
            // The loop is left before the list has ended, so the cursor must be closed here.
            CloseSubmodelsForExtraction(hwnd, c);
            return 0;
        }
        ++written;
    }
    // A list that broke off gets no end line, and the 0 tells the caller that the section is
    // incomplete.
    if (tq::ExtractionListEndedInError()) {
        return 0;
    }
    if (hasSubmodels != nullptr) {
        *hasSubmodels = written > 0 ? 1 : 0;
    }
    return WriteEndTable(stream, kSubmodels);
}

// Relies on the names left by WriteSubModelSection, and on the objects already extracted, since a
// membership is written just for an object that the extraction has taken.
int WriteSubObjectSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    tq::RecordTablePtr layout(CreateSubObjectListTable());
    tq::TableRecordPtr row(layout ? NewTableRecord(layout.get()) : nullptr);
    if (!row || !BeginSection(stream, kMembers, layout.get())) {
        return 0;
    }
    DbCursor c = OpenModelMembershipCursor(hwnd, model->id);
    if (c == 0) {
        return 0;
    }
    LONG submodel = 0, object = 0, numr = 0;
    while (FetchModelMembership(hwnd, c, &submodel, &object)) {
        // Writing the row anyway would give the file a member whose number no object row explains.
        // The user is told and the section goes on.
        if (!tq::IsExtractedObject(object, 0)) {
            SetVariable("@SUBMNAME", VAR_TEXT, SubmodelNames()[submodel].c_str());
            SetVariable("@FILEOID", VAR_TEXT, std::to_string(object).c_str());
            AppendMessageIdToMessagesWindow(hwnd, IDS_EXTRACT_MEMBERSHIP_LEFT_OUT);
            continue;
        }
        // The order of the rows keeps the stored order; the numbers run over the section.
        ResetRecordCells(row.get());
        // OID and SUBO must hold the same number: ReadSubObjectSection finds the member by OID,
        // while BuildSubmodelObjectSelection selects by SUBO.
        SetRecordCellLong(row.get(), kSuboOid, object);
        SetRecordCellLong(row.get(), kSuboSubo, object);
        SetRecordCellLong(row.get(), kSuboModl, model->id);
        SetRecordCellLong(row.get(), kSuboSubm, submodel);
        // Raised for a row about to be written, so memberships left out make no gap: of three with
        // the second left out, the rows get 1 and 2.
        SetRecordCellLong(row.get(), kSuboNumr, ++numr);
        if (!WriteTableRow(stream, row.get())) {
            CloseModelMembershipCursor(hwnd, c);
            return 0;
        }
    }
    return tq::ExtractionListEndedInError() ? 0 : WriteEndTable(stream, kMembers);
}

namespace {

// The section's rows noted for the run's keys (run_keys.h), with the keys the dictionary holds
// for the sub-models they stand for. The stream is left where it was. 1, 0 on an error.
int NoteSubmodelKeyRows(HWND hwnd, const RunContext* run, FileStream* stream, TableRecord* row,
                        const ModelFileHeader& model) {
    // Outside a keys scope, in a comparison, or in a sub-mode other than the normal one, nothing
    // is noted, and 1 lets the reader go on.
    if (!tq::InRunKeysScope() || run->mode == kRunModeCompare || run->subMode != kRunSubModeNormal) {
        return 1;
    }
    {
        tq::StreamPlace place(stream);
        // Whatever ends this pass, the reader meets it again on its own pass and judges it there,
        // so no error is raised here.
        while (tq::ReadTableRowChecked(stream, kSubmodels, row) == tq::RowRead::kRow) {
            SubmodelRecord s;
            TakeSubmodelRow(row, model, &s);
            tq::FileKeyRow key;
            key.classId = static_cast<std::int32_t>(s.classId);
            key.fileNumber = s.fileNumber;
            key.marks = s.status;
            key.id = s.id;
            CopyStringN(key.code, s.code, 30);
            CopyStringN(key.name, s.name, 30);
            key.byName = key.uniqueName = true;
            // The same two tests decide a row's fate on the second pass: one that does not fit is
            // left aside, one that is not selected is skipped. Neither may count as giving up or
            // taking a key.
            key.takesPart = tq::SectionRowFits(row, {kSubmStatus, kSubmAccess}) &&
                            IsSubmodelSelected(hwnd, run, s.fileNumber);
            // Tested from left to right: a created row's number means nothing in the dictionary,
            // so it is not looked up. The last call also fills the stored name and code as it
            // answers.
            key.storedKnown = (s.status & OBJECT_STATUS_CREATED) == 0 && s.id != 0 &&
                              ReadSubmodelKeys(hwnd, model.id, s.id, key.storedName, key.storedCode);
            FreeTableRowBlocks(row);
            tq::NoteFileKeyRow(key);
        }
    }
    // Settling comes after the last row, because a key may be given up by a row further down than
    // the one that takes it.
    return tq::SettleRunKeys(hwnd, model.id, run->referenceDate);
}

}  // namespace

// Goes through the section twice: NoteSubmodelKeyRows first notes who gives up and who takes which
// key, then the loop checks, consolidates and maps the rows one at a time. A row that is unfit,
// repeated or in conflict is warned about and passed over; a database error or a cancel returns 0.
int ReadSubModelSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr || IsOperationCancelled()) {
        return 0;
    }
    tq::RecordTablePtr layout(CreateObjectListTable());
    if (!layout || !ReadTableColumns(stream, kSubmodels, layout.get())) {
        return 0;
    }
    tq::TableRecordPtr row(NewTableRecord(layout.get()));
    // Has to come before the first row is consolidated. If row 1 takes the code "A" and row 2,
    // which held it, becomes "B", row 1 may take "A" only because row 2 is already known.
    if (!row || !NoteSubmodelKeyRows(hwnd, run, stream, row.get(), *model)) {
        return 0;
    }
    // The codes and names of the sub-models taken: a run finds a sub-model by either, so
    // neither may stand for two.
    tq::SectionKeys codes, names;
    tq::SectionRowKeys rowKeys;
    tq::RowRead read;
    while ((read = tq::ReadTableRowChecked(stream, kSubmodels, row.get())) == tq::RowRead::kRow) {
        SubmodelRecord s;
        TakeSubmodelRow(row.get(), *model, &s);
        // Kept aside because consolidation overwrites s.id with the dictionary's number, while
        // warnings and the map entry need the file's.
        const std::int64_t fileId = s.id;
        const bool fits = tq::SectionRowFits(row.get(), {kSubmStatus, kSubmAccess});
        const std::vector<tq::CutSectionValue> cut =
            fits ? tq::WarnCutSectionValues(hwnd, kSubmodels, std::to_string(fileId), row.get())
                 : std::vector<tq::CutSectionValue>{};
        const bool codeCut = tq::IsSectionValueCut(cut, kSubmCode);
        const bool nameCut = tq::IsSectionValueCut(cut, kSubmName);
        // A sub-model the file deletes takes no key: a new one may take it in the same file.
        const bool keyed = (s.status & OBJECT_STATUS_DELETED) == 0;
        // Filled inside the condition below. The code is tested first, and the name just when the
        // code gave no clash, so the warning names the first conflict found.
        UINT clash = 0;
        // The order matters: an unfit row is judged by nothing else, a number already in the id
        // map is a repeat, and keys are compared last. A row numbered 0 is not tested for
        // repetition.
        const UINT leftAside =
            !fits ? IDS_SECTION_ROW_DOES_NOT_FIT
            : fileId != 0 && FindIdMappingByFileNumber(fileId + kSubmodelIdOffset, s.classId) != nullptr
                ? IDS_SECTION_ROW_REPEATED
            : keyed && ((clash = codes.Clash(s.code, codeCut, tq::SectionKeys::Kind::Code)) != 0 ||
                        (clash = names.Clash(s.name, nameCut, tq::SectionKeys::Kind::Name)) != 0)
                ? clash
                : 0;
        if (leftAside != 0) {
            tq::WarnSectionRow(hwnd, leftAside, kSubmodels, tq::SectionRowNumber(row.get(), kSubmSubm));
            FreeTableRowBlocks(row.get());
            continue;
        }
        // Keys are taken once the row has passed the tests above; a row left aside does not block
        // a later one with the same code or name.
        if (keyed) {
            codes.Take(s.code, codeCut);
            names.Take(s.name, nameCut);
        }
        // The progress box stays alive, and Cancel is seen, between sub-models as between objects.
        PumpRunMessages();
        if (IsOperationCancelled()) {
            FreeTableRowBlocks(row.get());
            return 0;
        }
        // rowKeys is shared by the whole loop, so without this a verdict on one row would put the
        // next one aside too.
        rowKeys.verdict = tq::RowKeyVerdict::Free;
        int ok;
        {
            // While this lives, the consolidation can reach rowKeys through CurrentSectionRowKeys
            // and leave its verdict there.
            const tq::SectionRowKeysScope scope(&rowKeys);
            ok = run->mode == kRunModeCompare ? CompareSubmodel(hwnd, run, model->id, &s)
                                              : ConsolidateSubmodel(hwnd, run, model->id, &s, 1);
        }
        // The record's description and annotation are the row's blocks, so they may not be used
        // beyond this point. The name, code, ids and status are still needed below.
        FreeTableRowBlocks(row.get());
        if (!ok) {
            return 0;
        }
        // Noted after the consolidation, when the status says what was done and no longer what the
        // file asked. A comparison changes nothing and so has no outcome.
        if (run->mode != kRunModeCompare) {
            tq::NoteRowOutcome(static_cast<std::int32_t>(s.classId), s.fileNumber, s.status);
        }
        if (!FinishSubmodelRow(hwnd, s, fileId, rowKeys)) {
            return 0;
        }
    }
    // The loop also stops on a row that cannot be read; reaching the end of the table is the one
    // success.
    return read == tq::RowRead::kEndOfTable ? 1 : 0;
}

// Resolves both ends of a membership through what the run has recorded, so the sub-models and the
// objects have to be consolidated first. A writing run stores the pair or keeps the one already
// held; a comparison collects the file's pairs and reports the differences in both directions.
int ReadSubObjectSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr || IsOperationCancelled()) {
        return 0;
    }
    tq::RecordTablePtr layout(CreateSubObjectListTable());
    if (!layout || !ReadTableColumns(stream, kMembers, layout.get())) {
        return 0;
    }
    tq::TableRecordPtr row(NewTableRecord(layout.get()));
    if (!row) {
        return 0;
    }
    // A comparison writes no membership: it reports those that only one side holds.
    const bool comparing = run->mode == kRunModeCompare;
    Memberships inDictionary, inFile;
    // The dictionary's pairs are needed from the first row on, as that row is already checked
    // against them.
    if (comparing && !ReadDictionaryMemberships(hwnd, model->id, &inDictionary)) {
        return 0;
    }
    // The pairs of sub-model and member stored: an object stands once in a sub-model.
    std::set<std::pair<std::int64_t, std::int64_t>> stored;
    tq::RowRead read;
    while ((read = tq::ReadTableRowChecked(stream, kMembers, row.get())) == tq::RowRead::kRow) {
        const LONG member = tq::SectionCellLong(row.get(), kSuboOid);
        if (!tq::SectionRowFits(row.get(), {kSuboStatus})) {
            tq::WarnSectionRow(hwnd, IDS_SECTION_ROW_DOES_NOT_FIT, kMembers,
                               tq::SectionRowNumber(row.get(), kSuboOid));
            continue;
        }
        // A sub-model or member the run does not know (the model itself, the sub-model, a
        // number no row has) is said; a sub-model or member it skipped or deleted goes quietly.
        // A member the run leaves as it was keeps the membership the dictionary holds.
        const IdMapEntry* submodel = FindIdMappingByFileNumber(
            std::int64_t{tq::SectionCellLong(row.get(), kSuboSubm)} + kSubmodelIdOffset, model->classId);
        const IdMapEntry* object = nullptr;
        std::int64_t objectId = 0;
        const RunObjectState state = FindRunObject(member, 0, &object, &objectId);
        if (submodel == nullptr || state == RunObjectState::Unknown) {
            tq::WarnSectionRow(hwnd, IDS_SECTION_ROW_WITHOUT_PARENT, kMembers, std::to_string(member));
            continue;
        }
        // These tests follow the one for unknown rows, where submodel may still be null.
        if (submodel->status == OBJECT_STATUS_SKIPPED || submodel->status == OBJECT_STATUS_DELETED ||
            state == RunObjectState::Deleted) {
            continue;
        }
        // The object was not taken by this run. With a dictionary number its membership is marked
        // to be kept, so that an updated sub-model does not lose it at the end of the run; without
        // one there is nothing to attach, and the lost row is told.
        if (state != RunObjectState::Kept) {
            if (!comparing && objectId != 0) {
                tq::KeepRunMembership(hwnd, model->id,
                                      static_cast<LONG>(submodel->dictId - kSubmodelIdOffset),
                                      static_cast<LONG>(objectId));
            } else if (!comparing && objectId == 0) {
                tq::WarnRowLostWithSkippedParent(
                    hwnd, kMembers, std::to_string(member),
                    static_cast<DWORD>(tq::SectionCellLong(row.get(), kSuboStatus)));
            }
            continue;
        }
        // From here on the state is Kept and object is used. Classes that do not obey the
        // selection have no place in a sub-model.
        const ClassRecord* cls = FindClassRecord(static_cast<std::uint32_t>(object->classId));
        if (cls == nullptr || !cls->obeysSelection) {
            continue;
        }
        if (comparing) {
            // The sub-model's dictId carries the offset and the object's does not; with the offset
            // taken off, the pair has the form of those in inDictionary.
            const std::pair<LONG, LONG> pair{static_cast<LONG>(submodel->dictId - kSubmodelIdOffset),
                                             static_cast<LONG>(object->dictId)};
            // The pair enters inFile before the dictionary is consulted, because the last loop
            // needs the pairs found on both sides too. A repeated row fails to insert and so is
            // not reported twice.
            if (IsComparedPair(submodel, object) && inFile.insert(pair).second &&
                inDictionary.count(pair) == 0) {
                ReportMembership(hwnd, IDS_COMPARE_MEMBER_IN_FILE_ONLY, *submodel, *object);
            }
            continue;
        }
        // Without this a repeated row would be stored again, and its NUMR would replace the first
        // row's.
        if (!stored.emplace(submodel->dictId, object->dictId).second) {
            tq::WarnSectionRow(hwnd, IDS_SECTION_MEMBER_REPEATED, kMembers, std::to_string(member));
            continue;
        }
        // Gets the dictionary's numbers, offset taken off, with the NUMR of the file.
        if (!StoreSubmodelMembership(
                hwnd, run, model->id, static_cast<LONG>(submodel->dictId - kSubmodelIdOffset),
                static_cast<LONG>(object->dictId), tq::SectionCellLong(row.get(), kSuboNumr))) {
            return 0;
        }
    }
    // Checked before the other direction is compared: after a broken read, members not yet met
    // would be reported as missing from the file.
    if (read != tq::RowRead::kEndOfTable) {
        return 0;
    }
    // The dictionary's memberships of the sub-models and objects the file holds too.
    for (const auto& pair : inDictionary) {
        const IdMapEntry* submodel =
            FindIdMappingByDictId(std::int64_t{pair.first} + kSubmodelIdOffset, model->classId);
        const IdMapEntry* object = FindIdMappingByDictId(pair.second, 0);
        const ClassRecord* cls =
            object != nullptr ? FindClassRecord(static_cast<std::uint32_t>(object->classId)) : nullptr;
        if (IsComparedPair(submodel, object) && cls != nullptr && cls->obeysSelection &&
            inFile.count(pair) == 0) {
            ReportMembership(hwnd, IDS_COMPARE_MEMBER_IN_DICTIONARY_ONLY, *submodel, *object);
        }
    }
    return 1;
}

// Decides which objects a restricted run takes, from the member rows alone and before they are
// consolidated. 0 is an error; 1 covers both the filter turned off and a selection that may be
// empty.
int BuildSubmodelObjectSelection(HWND hwnd, RunContext* run, FileStream* stream) {
    if (run == nullptr || stream == nullptr || !EnsureSelectionSet(hwnd)) {
        return 0;
    }
    // No restriction applies without a list, in a run that replaces, creates or compares, or when
    // the main model itself is among the chosen.
    const bool wholeModel = run->submodels == nullptr || GetArrayCount(run->submodels) == 0 ||
                            run->mode == kRunModeReplace || run->mode == kRunModeCreate ||
                            run->mode == kRunModeCompare || IsSubmodelSelected(hwnd, run, kMainModelNumber);
    if (wholeModel) {
        SetSelectionFilter(0);
        return 1;
    }
    // The place is restored on leaving, the early returns included, so the scan does not disturb
    // the reading that follows.
    tq::StreamPlace place(stream);
    if (!SkipToMembers(stream)) {
        return 1;  // the filter stays on with nothing selected
    }
    tq::RecordTablePtr layout(CreateSubObjectListTable());
    if (!layout || !ReadTableColumns(stream, kMembers, layout.get())) {
        return 0;
    }
    tq::TableRecordPtr row(NewTableRecord(layout.get()));
    if (!row) {
        return 0;
    }
    tq::RowRead read;
    while ((read = tq::ReadTableRowChecked(stream, kMembers, row.get())) == tq::RowRead::kRow) {
        // A row that does not fit selects nothing; the sub-objects' reader says so.
        if (!tq::SectionRowFits(row.get(), {kSuboStatus})) {
            continue;
        }
        // SUBM is the file's own number, which is what the run's list is searched by; the object
        // selected is likewise the file's number.
        if (IsSubmodelSelected(hwnd, run, tq::SectionCellLong(row.get(), kSuboSubm)) &&
            !AddToSelection(tq::SectionCellLong(row.get(), kSuboSubo))) {
            return 0;
        }
    }
    return read == tq::RowRead::kEndOfTable ? 1 : 0;
}
