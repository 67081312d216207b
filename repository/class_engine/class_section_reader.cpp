#include "repository/class_engine/class_section_reader.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/memory_block.h"
#include "foundation/records/record_table.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_engine/class_sections.h"
#include "repository/consolidate_object.h"
#include "repository/id_maps.h"
#include "repository/model_file_sections.h"
#include "repository/section_cells.h"
#include "resources/repository_ids.h"

namespace tq {
namespace {

std::string RowLabel(const SectionReadRules& rules, const ObjectHeader* o) {
    return rules.rowLabel != nullptr ? rules.rowLabel(o) : std::to_string(o->fileNumber);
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
        } else if (optional && rules.unknownParentIsNone) {
            *dropped = *dropped || parent == ParentState::Unknown;
        } else {
            if (row != ParentState::Unknown) {
                row = parent;
            }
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

// An object list names file numbers: the dictionary's are stored instead.
void TranslateObjectList(const ClassSectionReader& s, ObjectHeader* object) {
    if (s.objectList.kind != FieldKind::Handle) {
        return;
    }
    HGLOBAL list = nullptr;
    std::memcpy(&list, FieldAddress(object, s.objectList), sizeof list);
    if (list == nullptr) {
        return;
    }
    HGLOBAL translated = TranslateIdList(list);
    FreeGlobalHandle(list);
    std::memcpy(FieldAddress(object, s.objectList), &translated, sizeof translated);
}

// The section's column that holds the object's code, or -1.
int CodeColumn(const ClassDescription& d) {
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        const RecordField& f = d.sectionColumns[i].field;
        if (d.sectionColumns[i].parent == 0 && f.kind == kHeaderCode.kind && f.offset == kHeaderCode.offset) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void WarnCutValue(HWND hwnd, const ClassDescription& d, const CutSectionValue& c, const std::string& row) {
    WarnSectionValueCut(hwnd, d.sectionTag, row, d.sectionColumns[static_cast<std::size_t>(c.column)].name,
                        c.width);
}

}  // namespace

ParentState FindSectionParent(LONG fileNumber, std::uint32_t classId, const IdMapEntry** entry) {
    const auto wanted = static_cast<std::int32_t>(classId);
    *entry = FindIdMappingByFileNumber(fileNumber, wanted);
    if (*entry != nullptr) {
        return (*entry)->status != OBJECT_STATUS_SKIPPED ? ParentState::Known : ParentState::Skipped;
    }
    return IsRowSkippedWithItsParent(fileNumber, wanted) ? ParentState::Skipped : ParentState::Unknown;
}

void PassOverSectionRow(HWND hwnd, UINT line, const ClassDescription& d, const ObjectHeader* object,
                        ParentState parents, const std::string& label) {
    if (parents == ParentState::Skipped) {
        NoteRowSkippedWithItsParent(object->fileNumber, static_cast<std::int32_t>(d.classId));
        return;
    }
    WarnSectionRow(hwnd, line, d.sectionTag, label);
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
    std::vector<std::max_align_t> buffer((d.recordSize + sizeof(std::max_align_t) - 1) /
                                         sizeof(std::max_align_t));
    auto* object = reinterpret_cast<ObjectHeader*>(buffer.data());
    const SectionMapFn map = s.map != nullptr ? s.map : MapSectionObject;
    // The codes of the objects of the section taken so far, where the class has a code: one
    // after the other, each ended by a null, until a code is cut (which is rare); from then on in
    // a set. A set from the start took an allocation for every object of a large model.
    const int codeColumn = CodeColumn(d);
    std::string codesInLine;
    std::unordered_set<std::string> codes;
    bool codesInSet = false;
    const auto codeTaken = [&](const char* code) {
        if (!codesInSet) {
            for (std::size_t at = 0; at < codesInLine.size();) {
                const std::size_t end = codesInLine.find('\0', at);
                codes.emplace(codesInLine, at, end - at);
                at = end + 1;
            }
            std::string().swap(codesInLine);
            codesInSet = true;
        }
        return codes.contains(code);
    };
    for (;;) {
        const int next = input.Next();
        if (next <= 0) {
            return next == 0 ? 1 : 0;
        }
        std::memset(buffer.data(), 0, d.recordSize);
        object->classId = d.classId;
        LONG fileParents[kMaxParents] = {};
        const bool fits = ClassSectionRowFits(d, input.row());
        const std::vector<CutSectionValue> cut =
            fits ? ClassSectionCutValues(d, input.row()) : std::vector<CutSectionValue>{};
        LoadClassSectionRow(d, input.row(), object, fileParents);
        FreeTableRowBlocks(input.row());
        const LONG fileDictId = object->id;
        LONG dictParents[kMaxParents] = {};
        ParentState parents = ParentState::Unknown;
        UINT leftAside = 0;
        bool codeCut = false;
        for (const CutSectionValue& c : cut) {
            WarnCutValue(hwnd, d, c, RowLabel(rules, object));
            codeCut = codeCut || static_cast<int>(c.column) == codeColumn;
        }
        bool dropped = false;
        bool held = false;
        if (!fits) {
            leftAside = rules.valueDoesNotFit;
        } else if (IsRepeatedSectionObject(rules, d.classId, object->fileNumber)) {
            leftAside = rules.rowRepeated;
        } else if (codeCut && codeTaken(object->code)) {
            // Cut, the code would stand for two objects of the class.
            leftAside = IDS_SECTION_CODE_CUT_INTO_ANOTHER;
            parents = ParentState::Known;
        } else {
            parents = ResolveParents(rules, s, object, fileParents, dictParents, &dropped, &held);
            leftAside = parents != ParentState::Known ? rules.rowWithoutParent : 0;
        }
        // Skipped with parents the dictionary holds: nothing is written, but a list that
        // names the row must name its dictionary object, found as the run finds objects
        // outside the choice. A comparison writes no list.
        if (held && run->mode != kRunModeCompare) {
            int done;
            {
                const SkippedParentsScope scope;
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
            PassOverSectionRow(hwnd, leftAside, d, object, parents, RowLabel(rules, object));
            FreeSectionRecordTexts(d, object);
            continue;
        }
        if (dropped && rules.referenceDropped != 0) {
            WarnSectionRow(hwnd, rules.referenceDropped, d.sectionTag, RowLabel(rules, object));
        }
        TranslateObjectList(s, object);
        if (codeColumn >= 0 && codesInSet) {
            codes.insert(object->code);
        } else if (codeColumn >= 0) {
            codesInLine.append(object->code).push_back('\0');
        }
        const int done = s.consolidate(hwnd, run, model, object, dictParents);
        FreeSectionRecordTexts(d, object);
        if (!done || !map(s, object, fileDictId, fileParents)) {
            return 0;
        }
    }
}

}  // namespace tq
