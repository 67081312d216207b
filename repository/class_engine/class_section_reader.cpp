#include "repository/class_engine/class_section_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/build_switches.h"
#include "foundation/memory_block.h"
#include "foundation/messages/messages_window.h"
#include "foundation/records/record_table.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_engine/class_sections.h"
#include "repository/class_registry.h"
#include "repository/consolidate_object.h"
#include "repository/generic_objects.h"
#include "repository/id_maps.h"
#include "repository/model_file_sections.h"
#include "repository/object_designation.h"
#include "repository/row_keys.h"
#include "repository/run_deletions.h"
#include "repository/run_keys.h"
#include "repository/section_cells.h"
#include "repository/section_keys.h"
#include "repository/selection_set.h"
#include "resources/repository_ids.h"

namespace tq {
namespace {

// The section's column that holds the header field, or -1.
int HeaderColumn(const ClassDescription& d, const RecordField& header) {
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        const RecordField& f = d.sectionColumns[i].field;
        if (d.sectionColumns[i].parent == 0 && f.kind == header.kind && f.offset == header.offset) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The row's name in lines: its number as the file writes it, or for a class whose rows have
// none, the kind's name for it.
std::string RowLabel(const SectionReadRules& rules, const ClassDescription& d, const TableRecord* row,
                     const ObjectHeader* o) {
    return HeaderColumn(d, kHeaderFileNumber) < 0 && rules.rowLabel != nullptr ? rules.rowLabel(o)
                                                                               : SectionRowLabel(d, row, o);
}
// The same for a row whose values all fit: its number is the one the file writes.
std::string RowLabel(const SectionReadRules& rules, const ClassDescription& d, const ObjectHeader* o) {
    return HeaderColumn(d, kHeaderFileNumber) < 0 && rules.rowLabel != nullptr
               ? rules.rowLabel(o)
               : std::to_string(o->fileNumber);
}

// Parent file numbers as dictionary ids, and how the row stands when one it needs is not
// known. *dropped tells of an optional parent read as none though the row named one that
// the run does not know. *held tells of a row skipped with its parents where each skipped
// one has a dictionary object (outside the chosen sub-models): dictParents then holds
// their ids, under which the row's own dictionary object may be looked up.
ParentState ResolveParents(const SectionReadRules& rules, const ClassSectionReader& s, const ObjectHeader* o,
                           const LONG* fileParents, LONG* dictParents, bool* dropped, bool* held) {
    ParentState row = ParentState::Known;
    const IdMapEntry* entries[kMaxParents] = {};
    *held = true;
    for (int i = 0; i < s.description.parentCount; ++i) {
        dictParents[i] = 0;
        const bool optional = (s.optionalParents & (1u << i)) != 0;
        if (fileParents[i] == 0 && optional) {
            continue;
        }
        const IdMapEntry* e = nullptr;
        const ParentState parent = FindSectionParent(fileParents[i], s.parentClasses[i], &e);
        if (parent == ParentState::Known) {
            dictParents[i] = static_cast<LONG>(e->dictId);
            entries[i] = e;
        } else if (parent == ParentState::Deleted && (s.detachedParents & (1u << i)) != 0) {
            continue;  // as the deletion left the dictionary's row
        } else if (optional && rules.unknownParentIsNone && parent != ParentState::Deleted) {
            *dropped = *dropped || parent == ParentState::Unknown;
        } else {
            row = WorseParentState(row, parent);
            if (parent == ParentState::Skipped && e != nullptr && e->dictId != 0) {
                dictParents[i] = static_cast<LONG>(e->dictId);
                entries[i] = e;
            } else {
                *held = false;
            }
        }
    }
    const bool wrong = row != ParentState::Unknown && (row == ParentState::Known || *held) &&
                       s.wrongParents != nullptr && s.wrongParents(o, entries);
    *held = *held && row == ParentState::Skipped && !wrong;
    return row == ParentState::Known && wrong ? ParentState::Unknown : row;
}

// The name of the section's column that holds the field.
const char* ColumnOfField(const ClassDescription& d, const RecordField& field) {
    for (const SectionColumn& c : d.sectionColumns) {
        if (c.parent == 0 && c.field.kind == field.kind && c.field.offset == field.offset) {
            return c.name;
        }
    }
    return "";
}

// An object list names file numbers: the dictionary's are stored instead. A line that is no
// object number, names an object the run deletes, none read before the row or one of a kind
// the list may not name goes with a warning line; a list that loses an object the run deletes
// is a change of its row, to be stored. A row the file deletes keeps nothing, so nothing is
// said of its list; nor, in a comparison, which deletes nothing, of the objects it would delete.
void TranslateObjectList(HWND hwnd, const RunContext* run, const ClassSectionReader& s, ObjectHeader* object,
                         const std::string& row) {
    if (s.objectList.kind != FieldKind::Handle) {
        return;
    }
    HGLOBAL list = nullptr;
    std::memcpy(&list, FieldAddress(object, s.objectList), sizeof list);
    if (list == nullptr) {
        return;
    }
    std::vector<DroppedListLine> dropped;
    HGLOBAL translated = TranslateIdList(list, &dropped, s.listNames);
    FreeGlobalHandle(list);
    std::memcpy(FieldAddress(object, s.objectList), &translated, sizeof translated);
    const bool deletedRow = (object->status & OBJECT_STATUS_DELETED) != 0;
    for (const DroppedListLine& line : dropped) {
        const bool deleted = line.reason == DroppedLineReason::Deleted;
        if (deleted && (object->status & 7u) == 0) {
            object->status |= OBJECT_STATUS_MODIFIED;
        }
        if (deletedRow || (deleted && run->mode == kRunModeCompare)) {
            continue;
        }
        UINT warning = IDS_SECTION_LIST_LINE_OTHER_KIND;
        switch (line.reason) {
            case DroppedLineReason::NotANumber:
                warning = IDS_SECTION_LIST_LINE_NOT_A_NUMBER;
                break;
            case DroppedLineReason::NamesNothing:
                warning = IDS_SECTION_LIST_LINE_UNKNOWN;
                break;
            case DroppedLineReason::Deleted:
                warning = IDS_SECTION_LIST_LINE_DELETED;
                break;
            case DroppedLineReason::OtherKind:
                break;
        }
        WarnSectionNumberDropped(hwnd, warning, s.description.sectionTag, row,
                                 ColumnOfField(s.description, s.objectList), line.line);
    }
}

// What the run finds the object by: its code (else its name, for a class without one, else
// nothing but its parents) within the parents its class's matching looks under; and, for a
// class matched by name as well, its name within the model, where the run looks for an object
// by it (row_keys.h). Each key the section's rows take once (section_keys.h).
class SectionObjectKeys {
public:
    explicit SectionObjectKeys(const ClassSectionReader& s)
        : parents_(s.keyParents),
          nameIsCode_(s.description.nameIsCode),
          codeColumn_(HeaderColumn(s.description, kHeaderCode)),
          nameColumn_(HeaderColumn(s.description, kHeaderName)) {
        const ClassRecord* record = FindClassRecord(s.description.classId);
        byName_ = codeColumn_ >= 0 && nameColumn_ >= 0 && record != nullptr && record->matchByName != 0;
        keyed_ = codeColumn_ >= 0 || nameColumn_ >= 0 || parents_ != 0;
    }
    // The warning line of a row whose key an earlier row took, else 0; `cut` holds the
    // columns the row's values were cut in.
    UINT Clash(const ObjectHeader* o, const LONG* fileParents, const std::vector<CutSectionValue>& cut) {
        if (!Keyed(o)) {
            return 0;
        }
        Of(o, fileParents, cut);
        return keys_.Clash(key_, keyCut_, kind_);
    }
    // The warning line of that row whose name an earlier row took, else 0: it counts where the
    // run looks for the row's object by its name.
    UINT NameClash(const ObjectHeader* o) const {
        return byName_ && Keyed(o) ? names_.Clash(name_, nameCut_, SectionKeys::Kind::Name) : 0;
    }
    // The row's keys taken, after Clash found none.
    void Take(const ObjectHeader* o) {
        if (Keyed(o)) {
            keys_.Take(key_, keyCut_);
            if (byName_) {
                names_.Take(name_, nameCut_);
            }
        }
    }

private:
    // A row the file deletes takes no key: a new object may take it in the same file.
    bool Keyed(const ObjectHeader* o) const { return keyed_ && (o->status & OBJECT_STATUS_DELETED) == 0; }
    void Of(const ObjectHeader* o, const LONG* fileParents, const std::vector<CutSectionValue>& cut) {
        std::string numbers;
        for (int i = 0; i < kMaxParents; ++i) {
            if ((parents_ & (1u << i)) != 0) {
                numbers += std::to_string(fileParents[i]) + ' ';
            }
        }
        const bool byCode = codeColumn_ >= 0;
        // A class whose empty code takes the name is found by that name.
        const char* text = byCode             ? (o->code[0] == '\0' && nameIsCode_ ? o->name : o->code)
                           : nameColumn_ >= 0 ? o->name
                                              : "";
        kind_ = byCode             ? SectionKeys::Kind::Code
                : nameColumn_ >= 0 ? SectionKeys::Kind::Name
                                   : SectionKeys::Kind::Parents;
        keyCut_ = IsSectionValueCut(cut, byCode ? codeColumn_ : nameColumn_);
        key_ = kind_ != SectionKeys::Kind::Parents && text[0] == '\0' ? std::string()
                                                                      : SectionKeys::Key({numbers, text});
        nameCut_ = IsSectionValueCut(cut, nameColumn_);
        name_ = byName_ ? std::string(o->name) : std::string();
    }

    unsigned parents_;
    bool nameIsCode_;
    int codeColumn_;
    int nameColumn_;
    bool byName_ = false;
    bool keyed_ = false;
    SectionKeys keys_, names_;
    // The row's, between Clash and Take.
    std::string key_, name_;
    SectionKeys::Kind kind_ = SectionKeys::Kind::Code;
    bool keyCut_ = false, nameCut_ = false;
};

void WarnCutValue(HWND hwnd, const ClassDescription& d, const CutSectionValue& c, const std::string& row) {
    WarnSectionValueCut(hwnd, d.sectionTag, row, d.sectionColumns[static_cast<std::size_t>(c.column)].name,
                        c.width);
}

}  // namespace

std::string SectionRowLabel(const ClassDescription& d, const TableRecord* row, const ObjectHeader* object) {
    const int column = HeaderColumn(d, kHeaderFileNumber);
    return column >= 0 ? SectionRowNumber(row, column) : std::to_string(object->fileNumber);
}

ParentState FindSectionParent(LONG fileNumber, std::uint32_t classId, const IdMapEntry** entry) {
    switch (FindRunObject(fileNumber, static_cast<std::int32_t>(classId), entry)) {
        case RunObjectState::Kept:
            return ParentState::Known;
        case RunObjectState::Skipped:
            return ParentState::Skipped;
        case RunObjectState::Deleted:
            return ParentState::Deleted;
        default:
            return ParentState::Unknown;
    }
}

ParentState WorseParentState(ParentState a, ParentState b) {
    return std::max(a, b);
}

void PassOverSectionRow(HWND hwnd, const SectionReadRules& rules, UINT line, const ClassDescription& d,
                        const ObjectHeader* object, ParentState parents, const std::string& label) {
    const auto classId = static_cast<std::int32_t>(d.classId);
    switch (parents) {
        case ParentState::Skipped:
            NoteRowSkippedWithItsParent(object->fileNumber, classId);
            WarnRowLostWithSkippedParent(hwnd, d.sectionTag, label, object->status, rules.rowChangeLost);
            return;
        case ParentState::Deleted:
            NoteRowDeletedWithItsParent(object->fileNumber, classId);
            if ((object->status & OBJECT_STATUS_DELETED) == 0) {
                WarnSectionRow(hwnd, line, d.sectionTag, label);
            }
            return;
        default:
            WarnSectionRow(hwnd, line, d.sectionTag, label);
    }
}

void TellDeletionBeyondChoice(HWND hwnd, const RunContext* run, const ObjectHeader* row,
                              std::span<const SectionParent> parents) {
    if (!IsRunRestricted(run)) {
        return;
    }
    bool outside = !IsObjectSelected(hwnd, run, row);
    std::vector<const IdMapEntry*> deleted;
    for (const SectionParent& p : parents) {
        const IdMapEntry* e = nullptr;
        const ParentState state =
            p.fileNumber != 0 ? FindSectionParent(p.fileNumber, p.classId, &e) : ParentState::Known;
        outside = outside || state == ParentState::Skipped;
        // Without an entry the parent was itself passed over with an object the run deleted,
        // which answers for it.
        if (state == ParentState::Deleted && e != nullptr) {
            deleted.push_back(e);
        }
    }
    if (!outside) {
        return;
    }
    for (const IdMapEntry* e : deleted) {
        TellDeletionBeyondChoiceOnce(hwnd, *e);
    }
}

namespace {

int RemoveClassRow(HWND hwnd, const void* description, LONG objectId) {
    return DeleteClassRow(*static_cast<const ClassDescription*>(description), hwnd, objectId);
}

}  // namespace

void DeferDeletedSectionRow(HWND hwnd, const RunContext* run, const ModelFileHeader* model,
                            const ClassDescription& d, const ObjectHeader* row, LONG fileDictId,
                            std::span<const SectionParent> parents) {
    if (run->mode == kRunModeCompare || run->subMode != kRunSubModeNormal ||
        (row->status & OBJECT_STATUS_DELETED) == 0 || !IsObjectSelected(hwnd, run, row)) {
        return;
    }
    // What a restricted run skips lies outside the choice, the row with it.
    for (const SectionParent& p : IsRunRestricted(run) ? parents : std::span<const SectionParent>{}) {
        const IdMapEntry* e = nullptr;
        if (p.fileNumber != 0 && FindSectionParent(p.fileNumber, p.classId, &e) == ParentState::Skipped) {
            return;
        }
    }
    DeferRowDeletion(model->id, static_cast<std::int32_t>(d.classId), fileDictId, row->fileNumber,
                     RemoveClassRow, &d);
}

void RewriteRowOffDeletedParent(const RunContext* run, ObjectHeader* row, LONG fileDictId) {
    if ((row->status & 7u) == 0 && run->subMode == kRunSubModeNormal && IsRunDependantPending(fileDictId)) {
        row->status |= OBJECT_STATUS_MODIFIED;
    }
}

namespace {

// The dictionary object of the class that the row's key names in the model: its code (its name
// where the class takes it for an empty code), else its name where the class is also found by
// name. 0 for none, or a row without such a key.
LONG FindByKey(HWND hwnd, const ModelFileHeader* model, const ClassDescription& d, const ObjectHeader* row) {
    const char* code = row->code[0] == '\0' && d.nameIsCode ? row->name : row->code;
    char other[31] = {};
    LONG found = 0;
    if (code[0] != '\0' &&
        FindObjectByCode(hwnd, model->id, static_cast<LONG>(d.classId), code, &found, other) && found != 0) {
        return found;
    }
    const ClassRecord* record = FindClassRecord(d.classId);
    if (row->name[0] != '\0' && record != nullptr && record->matchByName != 0 &&
        FindObjectByName(hwnd, model->id, static_cast<LONG>(d.classId), row->name, &found, other)) {
        return found;
    }
    return 0;
}

}  // namespace

void HoldLeftAsideRow(HWND hwnd, const RunContext* run, const ModelFileHeader* model,
                      const ClassDescription& d, const ObjectHeader* row, LONG fileDictId, bool byKey) {
    // A number the run holds already stands for that object; a new model holds nothing yet.
    if (run->mode == kRunModeCompare || run->subMode == kRunSubModeNewModel ||
        FindIdMappingByFileNumber(row->fileNumber, 0) != nullptr) {
        return;
    }
    const auto classId = static_cast<std::int32_t>(d.classId);
    LONG found = 0;
    // The file's id names the row's object in a run by id, unless the file marks the row new:
    // its number is then the file's own, and the object is found by its key, as in a run by key.
    if (run->subMode == kRunSubModeNormal && (row->status & OBJECT_STATUS_CREATED) == 0) {
        char name[31], code[31];
        TimeValue modified = 0;
        LONG modifiedBy = 0;
        found = fileDictId != 0 && ReadObjectStamp(hwnd, model->id, classId, fileDictId, name, code,
                                                   &modified, &modifiedBy)
                    ? fileDictId
                    : 0;
    } else if (byKey) {
        found = FindByKey(hwnd, model, d, row);
    }
    if (found == 0 || IsDictionaryObjectClaimed(found, classId, row->fileNumber)) {
        return;
    }
    // An object that waits to go with one the run deleted is not kept: what names the row goes
    // with it, a list's line included, instead of naming an object the run's end deletes.
    if (IsRunDependantPending(found)) {
        NoteRowDeletedWithItsParent(row->fileNumber, classId);
        return;
    }
    NoteRowLeftAside(row->fileNumber, classId, found);
}

void FreeSectionRecordTexts(const ClassDescription& d, ObjectHeader* object) {
    FreeClassRecordTexts(d, object);
    for (HGLOBAL* text : {&object->description, &object->annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

ClassSectionInput::ClassSectionInput(const SectionReadRules& rules, const ClassDescription& d, HWND hwnd,
                                     FileStream* file, bool leftUnread)
    : hwnd_(hwnd), file_(file), tag_(d.sectionTag), layout_(BuildClassSectionLayout(d)) {
    if (!layout_) {
        return;
    }
    if (!ReadTableColumns(file, d.sectionTag, layout_.get())) {
        if (rules.damagedWhenCut && IsTableFileCut(file)) {
            ShowDamagedModelFileBox(hwnd, file);
            state_ = State::Cut;
        } else {
            WarnSectionRow(hwnd, leftUnread ? rules.sectionNotRead : rules.sectionStopsRun, d.sectionTag,
                           "0");
            state_ = State::NoColumns;
        }
        return;
    }
    row_.reset(NewTableRecord(layout_.get()));
    state_ = row_ ? State::Open : State::Cut;
}

int ClassSectionInput::Next() {
    const RowRead read = ReadTableRowChecked(file_, tag_, row_.get());
    if (read == RowRead::kRow) {
        return 1;
    }
    if (read == RowRead::kEndOfTable) {
        return 0;
    }
    // A file cut short inside its objects: nothing of it is kept.
    ShowDamagedModelFileBox(hwnd_, file_);
    return -1;
}

ClassSectionInput::~ClassSectionInput() {
    if (row_) {
        FreeTableRowBlocks(row_.get());
    }
}

const ClassSectionReader* FindSectionReader(std::span<const ClassSectionReader* const> readers,
                                            const char* tag) {
    for (const ClassSectionReader* r : readers) {
        if (tag != nullptr && std::strcmp(r->description.sectionTag, tag) == 0) {
            return r;
        }
    }
    return nullptr;
}

bool IsRepeatedSectionObject(const SectionReadRules& rules, std::uint32_t classId, LONG fileNumber) {
    return rules.rowRepeated != 0 &&
           FindIdMappingByFileNumber(fileNumber, static_cast<std::int32_t>(classId)) != nullptr;
}

bool MapSectionObject(const ClassSectionReader& s, const ObjectHeader* o, LONG fileDictId,
                      const LONG* fileParents) {
    return AddIdMapping(static_cast<std::int32_t>(o->status),
                        static_cast<std::int32_t>(s.description.classId), s.entryName ? o->name : "",
                        s.entryCode ? o->code : "", o->fileNumber, fileDictId, o->id, fileParents[0],
                        fileParents[1], fileParents[2]);
}

namespace {

std::size_t RecordBlocks(const ClassDescription& d) {
    return (d.recordSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
}

// What follows a row's consolidation: left aside where its verdict says so (row_keys.h), else
// entered in the run's id map. The record's texts go. 1 go on, 0 stop the run.
int FinishSectionRow(const SectionReadRules& rules, const ClassSectionReader& s, HWND hwnd, RunContext* run,
                     ModelFileHeader* model, ObjectHeader* object, LONG fileDictId, const LONG* fileParents,
                     const SectionRowKeys& keys) {
    const ClassDescription& d = s.description;
    const UINT line = keys.verdict == RowKeyVerdict::NameTaken  ? keys.nameTaken
                      : keys.verdict == RowKeyVerdict::CodeHeld ? IDS_SECTION_CODE_OF_ANOTHER_OBJECT
                                                                : 0;
    if (line != 0) {
        PassOverSectionRow(hwnd, rules, line, d, object, ParentState::Known, RowLabel(rules, d, object));
        // Its key is what the run refused: the file's id alone names its object.
        HoldLeftAsideRow(hwnd, run, model, d, object, fileDictId, false);
        FreeSectionRecordTexts(d, object);
        return 1;
    }
    FreeSectionRecordTexts(d, object);
    const SectionMapFn map = s.map != nullptr ? s.map : MapSectionObject;
    return map(s, object, fileDictId, fileParents) ? 1 : 0;
}

}  // namespace

int ReadClassSection(const SectionReadRules& rules, const ClassSectionReader& s, HWND hwnd, RunContext* run,
                     FileStream* file, ModelFileHeader* model) {
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    const ClassDescription& d = s.description;
    ClassSectionInput input(rules, d, hwnd, file, s.withoutColumns != 0);
    switch (input.state()) {
        case ClassSectionInput::State::Open:
            break;
        case ClassSectionInput::State::NoLayout:
            return s.withoutLayout;
        case ClassSectionInput::State::NoColumns:
            return s.withoutColumns;
        case ClassSectionInput::State::Cut:
            return 0;
    }
    std::vector<std::max_align_t> buffer(RecordBlocks(d));
    auto* object = reinterpret_cast<ObjectHeader*>(buffer.data());
    const SectionMapFn map = s.map != nullptr ? s.map : MapSectionObject;
    SectionObjectKeys keys(s);
    SectionRowKeys rowKeys;
    for (;;) {
        const int next = input.Next();
        if (next < 0) {
            return 0;
        }
        if (next == 0) {
            break;
        }
        std::memset(buffer.data(), 0, d.recordSize);
        object->classId = d.classId;
        LONG fileParents[kMaxParents] = {};
        const bool fits = ClassSectionRowFits(d, input.row());
        const std::vector<CutSectionValue> cut =
            fits ? ClassSectionCutValues(d, input.row()) : std::vector<CutSectionValue>{};
        LoadClassSectionRow(d, input.row(), object, fileParents);
        const std::string label = RowLabel(rules, d, input.row(), object);
        FreeTableRowBlocks(input.row());
        const LONG fileDictId = object->id;
        LONG dictParents[kMaxParents] = {};
        ParentState parents = ParentState::Unknown;
        UINT leftAside = 0;
        for (const CutSectionValue& c : cut) {
            WarnCutValue(hwnd, d, c, label);
        }
        bool dropped = false;
        bool held = false;
        if (!fits) {
            leftAside = rules.valueDoesNotFit;
        } else if (IsRepeatedSectionObject(rules, d.classId, object->fileNumber)) {
            leftAside = rules.rowRepeated;
        } else {
            parents = ResolveParents(rules, s, object, fileParents, dictParents, &dropped, &held);
            // A row that goes with a parent the file deletes holds no key, as one the file
            // deletes: whatever the order of the rows, it goes with its parent.
            const UINT clash = parents != ParentState::Deleted ? keys.Clash(object, fileParents, cut) : 0;
            if (clash != 0) {
                // The run would take the row for an earlier one, or store two under one key.
                leftAside = clash;
                parents = ParentState::Known;
                held = false;
            } else {
                leftAside = parents != ParentState::Known ? rules.rowWithoutParent : 0;
            }
        }
        if (leftAside == 0) {
            rowKeys.nameTaken = keys.NameClash(object);
            keys.Take(object);
        }
        rowKeys.verdict = RowKeyVerdict::Free;
        // Skipped with parents the dictionary holds: nothing is written, but a list that
        // names the row must name its dictionary object, found as the run finds objects
        // outside the choice. A comparison writes no list.
        if (held && run->mode != kRunModeCompare) {
            int done;
            {
                const SkippedParentsScope scope;
                const SectionRowKeysScope named(&rowKeys);
                done = s.consolidate(hwnd, run, model, object, dictParents);
            }
            FreeSectionRecordTexts(d, object);
            if (!done) {
                return 0;
            }
            object->status = OBJECT_STATUS_SKIPPED;
            if (object->id == 0) {
                NoteRowSkippedWithItsParent(object->fileNumber, static_cast<std::int32_t>(d.classId));
            } else if (!map(s, object, fileDictId, fileParents)) {
                return 0;
            }
            continue;
        }
        if (leftAside != 0) {
            SectionParent named[kMaxParents] = {};
            for (int i = 0; i < d.parentCount; ++i) {
                named[i] = {fileParents[i], s.parentClasses[i]};
            }
            const std::span on(named, static_cast<std::size_t>(d.parentCount));
            if (parents == ParentState::Deleted) {
                TellDeletionBeyondChoice(hwnd, run, object, on);
            }
            if (parents == ParentState::Deleted || parents == ParentState::Skipped) {
                DeferDeletedSectionRow(hwnd, run, model, d, object, fileDictId, on);
            }
            PassOverSectionRow(hwnd, rules, leftAside, d, object, parents, label);
            if (parents != ParentState::Skipped && parents != ParentState::Deleted) {
                HoldLeftAsideRow(hwnd, run, model, d, object, fileDictId);
            }
            FreeSectionRecordTexts(d, object);
            continue;
        }
        // A row the file deletes is not kept, without its parent or with it.
        if (dropped && rules.referenceDropped != 0 && (object->status & OBJECT_STATUS_DELETED) == 0) {
            WarnSectionRow(hwnd, rules.referenceDropped, d.sectionTag, label);
        }
        TranslateObjectList(hwnd, run, s, object, label);
        RewriteRowOffDeletedParent(run, object, fileDictId);
        int done;
        {
            const SectionRowKeysScope scope(&rowKeys);
            done = s.consolidate(hwnd, run, model, object, dictParents);
        }
        if (!done) {
            FreeSectionRecordTexts(d, object);
            return 0;
        }
        if (!FinishSectionRow(rules, s, hwnd, run, model, object, fileDictId, fileParents, rowKeys)) {
            return 0;
        }
    }
    return 1;
}

void NoteSectionKeyRows(std::span<const ClassSectionReader* const> readers, HWND hwnd, const RunContext* run,
                        FileStream* file) {
    char tag[TABLE_NAME_CHARS + 1];
    while (NextTableName(file, tag) && !IsTableFileCut(file)) {
        const ClassSectionReader* s = FindSectionReader(readers, tag);
        if (s == nullptr) {
            continue;
        }
        const ClassDescription& d = s->description;
        RecordTablePtr layout(BuildClassSectionLayout(d));
        if (!layout || !ReadTableColumns(file, d.sectionTag, layout.get())) {
            return;
        }
        TableRecordPtr row(NewTableRecord(layout.get()));
        std::vector<std::max_align_t> buffer(RecordBlocks(d));
        auto* object = reinterpret_cast<ObjectHeader*>(buffer.data());
        const ClassRecord* record = FindClassRecord(d.classId);
        while (row && ReadTableRowChecked(file, d.sectionTag, row.get()) == RowRead::kRow) {
            std::memset(buffer.data(), 0, d.recordSize);
            object->classId = d.classId;
            FileKeyRow key;
            const bool fits = ClassSectionRowFits(d, row.get());
            LoadClassSectionRow(d, row.get(), object, key.parents);
            FreeTableRowBlocks(row.get());
            key.classId = static_cast<std::int32_t>(d.classId);
            key.fileNumber = object->fileNumber;
            key.marks = object->status;
            key.id = object->id;
            CopyStringN(key.code, object->code, 30);
            CopyStringN(key.name, object->name, 30);
            key.parentCount = d.parentCount;
            key.keyParents = s->keyParents;
            key.detachedParents = s->detachedParents;
            key.byName = record != nullptr && record->matchByName != 0;
            key.takesPart = fits && IsObjectSelected(hwnd, run, object);
            NoteFileKeyRow(key);
            FreeSectionRecordTexts(d, object);
        }
        if (IsTableFileCut(file)) {
            return;
        }
    }
}

}  // namespace tq
