#include "pdm/pdm_section_readers.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/messages_window.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "pdm/pdm_class_descriptions.h"
#include "pdm/pdm_consolidate.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_engine/class_sections.h"
#include "repository/id_maps.h"
#include "repository/model_file_sections.h"
#include "repository/section_cells.h"
#include "resources/pdm_run_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

using ConsolidateFn = int (*)(HWND, RunContext*, PdmModelRecord*, ObjectHeader*, const LONG*);

// What differs between the sections: the parents' classes, which of them may be 0, what
// the id-map entry keeps of the object, and what happens to the object list.
struct SectionReader {
    const ClassDescription& description;
    std::uint32_t parentClasses[kMaxParents];
    unsigned optionalParents;  // bit n-1: parent n may be 0 (none); a number given must be known
    bool mapped;               // triggers enter no map
    bool entryName;
    bool entryCode;
    ConsolidateFn consolidate;
};

struct RowDeleter {
    void operator()(TableRecord* r) const {
        FreeTableRowBlocks(r);
        FreeTableRecord(r);
    }
};
using RowPtr = std::unique_ptr<TableRecord, RowDeleter>;

void Warn(HWND hwnd, UINT line, const char* table, const std::string& row) {
    SetVariable("@TABLENAME", VAR_TEXT, table);
    SetVariable("@FILEOID", VAR_TEXT, row.c_str());
    AppendMessageIdToMessagesWindow(hwnd, line);
}

// The row's name in a warning: its number, or for a trigger (which has none) its type.
std::string RowLabel(const ObjectHeader* o) {
    return o->classId == kPdmTriggerClass ? std::string(o->name) : std::to_string(o->fileNumber);
}

// The texts the record took over from the row.
void FreeRecordTexts(const ClassDescription& d, ObjectHeader* object) {
    FreeClassRecordTexts(d, object);
    for (HGLOBAL* text : {&object->description, &object->annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

// A known, not skipped object of the class, or null.
const IdMapEntry* Resolve(LONG fileNumber, std::uint32_t classId) {
    const IdMapEntry* e =
        fileNumber != 0 ? FindIdMappingByFileNumber(fileNumber, static_cast<std::int32_t>(classId)) : nullptr;
    return e != nullptr && e->status != OBJECT_STATUS_SKIPPED ? e : nullptr;
}

// Parent file numbers as dictionary ids; false when one the row needs is not known.
bool ResolveParents(const SectionReader& s, const LONG* fileParents, LONG* dictParents) {
    for (int i = 0; i < s.description.parentCount; ++i) {
        dictParents[i] = 0;
        if (fileParents[i] == 0 && (s.optionalParents & (1u << i))) {
            continue;
        }
        const IdMapEntry* e = Resolve(fileParents[i], s.parentClasses[i]);
        if (e == nullptr) {
            return false;
        }
        dictParents[i] = static_cast<LONG>(e->dictId);
    }
    return true;
}

// An object list names file numbers: the dictionary's are stored instead.
void TranslateObjectList(HGLOBAL* list) {
    if (*list == nullptr) {
        return;
    }
    HGLOBAL translated = TranslateIdList(*list);
    FreeGlobalHandle(*list);
    *list = translated;
}

void TranslateObjectLists(ObjectHeader* object) {
    if (object->classId == kPdmViewClass) {
        TranslateObjectList(&reinterpret_cast<PdmViewRecord*>(object)->LOBJ);
    } else if (object->classId == kPdmRuleClass) {
        TranslateObjectList(&reinterpret_cast<PdmRuleRecord*>(object)->LOBJ);
    }
}

bool MapObject(const SectionReader& s, const ObjectHeader* o, LONG fileDictId, const LONG* fileParents) {
    if (!s.mapped) {
        return true;
    }
    return AddIdMapping(static_cast<std::int32_t>(o->status),
                        static_cast<std::int32_t>(s.description.classId), s.entryName ? o->name : "",
                        s.entryCode ? o->code : "", o->fileNumber, fileDictId, o->id, fileParents[0],
                        fileParents[1], fileParents[2]);
}

// The layout, its columns read from the file and a working row; null (after the warning
// line) when any of it cannot be had.
RowPtr OpenSection(HWND hwnd, FileStream* file, const ClassDescription& d, RecordTablePtr* layout) {
    layout->reset(BuildClassSectionLayout(d));
    if (!*layout || !ReadTableColumns(file, d.sectionTag, layout->get())) {
        if (IsTableFileCut(file)) {
            ShowDamagedModelFileBox(hwnd, file);
        } else {
            Warn(hwnd, IDS_PDM_SECTION_NOT_READ, d.sectionTag, "");
        }
        return nullptr;
    }
    return RowPtr(NewTableRecord(layout->get()));
}

// The next row: 1 a row, 0 the end of the table, -1 a file cut inside the section.
int NextRow(HWND hwnd, FileStream* file, const char* tag, TableRecord* row) {
    const RowRead read = ReadTableRowChecked(file, tag, row);
    if (read == RowRead::kRow) {
        return 1;
    }
    if (read == RowRead::kEndOfTable) {
        return 0;
    }
    // A file cut short inside its objects: nothing of it is kept.
    ShowDamagedModelFileBox(hwnd, file);
    return -1;
}

// A record buffer of the class's size, aligned for any field.
class RecordBuffer {
public:
    explicit RecordBuffer(std::size_t size)
        : size_(size), data_((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)) {}
    ObjectHeader* Clear(std::uint32_t classId) {
        std::memset(data_.data(), 0, size_);
        auto* o = reinterpret_cast<ObjectHeader*>(data_.data());
        o->classId = classId;
        return o;
    }

private:
    std::size_t size_;
    std::vector<std::max_align_t> data_;
};

int ReadSection(const SectionReader& s, HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    const ClassDescription& d = s.description;
    RecordTablePtr layout;
    RowPtr row = OpenSection(hwnd, file, d, &layout);
    if (!row) {
        return 0;
    }
    RecordBuffer buffer(d.recordSize);
    for (;;) {
        const int next = NextRow(hwnd, file, d.sectionTag, row.get());
        if (next <= 0) {
            return next == 0 ? 1 : 0;
        }
        ObjectHeader* object = buffer.Clear(d.classId);
        LONG fileParents[kMaxParents] = {};
        const bool fits = ClassSectionRowFits(d, row.get());
        LoadClassSectionRow(d, row.get(), object, fileParents);
        FreeTableRowBlocks(row.get());
        const LONG fileDictId = object->id;
        LONG dictParents[kMaxParents] = {};
        if (!fits || !ResolveParents(s, fileParents, dictParents)) {
            Warn(hwnd, fits ? IDS_PDM_ROW_WITHOUT_PARENT : IDS_PDM_VALUE_DOES_NOT_FIT, d.sectionTag,
                 RowLabel(object));
            FreeRecordTexts(d, object);
            continue;
        }
        TranslateObjectLists(object);
        const int done = s.consolidate(hwnd, run, model, object, dictParents);
        FreeRecordTexts(d, object);
        if (!done || !MapObject(s, object, fileDictId, fileParents)) {
            return 0;
        }
    }
}

template <typename Record>
Record* As(ObjectHeader* o) {
    return reinterpret_cast<Record*>(o);
}

// One reader per class; parents in the order the class's consolidation takes them.
const SectionReader kDomains{kPdmDomainDescription,
                             {},
                             0,
                             true,
                             true,
                             true,
                             [](HWND h, RunContext* r, PdmModelRecord* m, ObjectHeader* o, const LONG*) {
                                 return ConsolidatePdmDomain(h, r, m, As<PdmDomainRecord>(o));
                             }};
const SectionReader kTables{kPdmTableDescription,
                            {},
                            0,
                            true,
                            true,
                            true,
                            [](HWND h, RunContext* r, PdmModelRecord* m, ObjectHeader* o, const LONG*) {
                                return ConsolidatePdmTable(h, r, m, As<PdmTableRecord>(o));
                            }};
const SectionReader kColumns{kPdmColumnDescription,
                             {kPdmTableClass, kPdmDomainClass},
                             2u,
                             true,
                             true,
                             true,
                             [](HWND h, RunContext* r, PdmModelRecord* m, ObjectHeader* o, const LONG* p) {
                                 return ConsolidatePdmColumn(h, r, m, As<PdmColumnRecord>(o), p[0], p[1]);
                             }};
const SectionReader kReferences{kPdmReferenceDescription,
                                {kPdmTableClass, kPdmTableClass},
                                0,
                                true,
                                true,
                                true,
                                [](HWND h, RunContext* r, PdmModelRecord* m, ObjectHeader* o, const LONG* p) {
                                    return ConsolidatePdmReference(h, r, m, As<PdmReferenceRecord>(o), p[0],
                                                                   p[1]);
                                }};
const SectionReader kIndexes{kPdmIndexDescription,
                             {kPdmTableClass},
                             0,
                             true,
                             false,
                             true,
                             [](HWND h, RunContext* r, PdmModelRecord* m, ObjectHeader* o, const LONG* p) {
                                 return ConsolidatePdmIndex(h, r, m, As<PdmIndexRecord>(o), p[0]);
                             }};
const SectionReader kIndexColumns{
    kPdmIndexColumnDescription,
    {kPdmIndexClass, kPdmColumnClass},
    0,
    true,
    false,
    false,
    [](HWND h, RunContext* r, PdmModelRecord* m, ObjectHeader* o, const LONG* p) {
        return ConsolidatePdmIndexColumn(h, r, m, As<PdmIndexColumnRecord>(o), p[0], p[1]);
    }};
const SectionReader kAlternateKeys{
    kPdmAlternateKeyDescription,
    {kPdmTableClass},
    0,
    true,
    true,
    true,
    [](HWND h, RunContext* r, PdmModelRecord* m, ObjectHeader* o, const LONG* p) {
        return ConsolidatePdmAlternateKey(h, r, m, As<PdmAlternateKeyRecord>(o), p[0]);
    }};
const SectionReader kKeyColumns{kPdmKeyColumnDescription,
                                {kPdmAlternateKeyClass, kPdmColumnClass},
                                0,
                                true,
                                false,
                                false,
                                [](HWND h, RunContext* r, PdmModelRecord* m, ObjectHeader* o, const LONG* p) {
                                    return ConsolidatePdmKeyColumn(h, r, m, o, p[0], p[1]);
                                }};
const SectionReader kTriggers{kPdmTriggerDescription,
                              {kPdmTableClass},
                              1u,
                              false,
                              false,
                              false,
                              [](HWND h, RunContext* r, PdmModelRecord* m, ObjectHeader* o, const LONG* p) {
                                  return ConsolidatePdmTrigger(h, r, m, As<PdmTriggerRecord>(o), p[0]);
                              }};
const SectionReader kProcedures{kPdmProcedureDescription,
                                {},
                                0,
                                true,
                                true,
                                true,
                                [](HWND h, RunContext* r, PdmModelRecord* m, ObjectHeader* o, const LONG*) {
                                    return ConsolidatePdmProcedure(h, r, m, As<PdmProcedureRecord>(o));
                                }};
const SectionReader kViews{kPdmViewDescription,
                           {},
                           0,
                           true,
                           true,
                           true,
                           [](HWND h, RunContext* r, PdmModelRecord* m, ObjectHeader* o, const LONG*) {
                               return ConsolidatePdmView(h, r, m, As<PdmViewRecord>(o));
                           }};
const SectionReader kRules{kPdmRuleDescription,
                           {},
                           0,
                           true,
                           true,
                           true,
                           [](HWND h, RunContext* r, PdmModelRecord* m, ObjectHeader* o, const LONG*) {
                               return ConsolidatePdmRule(h, r, m, As<PdmRuleRecord>(o));
                           }};
const SectionReader kTablespaces{kPdmTablespaceDescription,
                                 {},
                                 0,
                                 true,
                                 true,
                                 true,
                                 [](HWND h, RunContext* r, PdmModelRecord* m, ObjectHeader* o, const LONG*) {
                                     return ConsolidatePdmTablespace(h, r, m, As<PdmTablespaceRecord>(o));
                                 }};
const SectionReader kStorages{kPdmStorageDescription,
                              {},
                              0,
                              true,
                              true,
                              true,
                              [](HWND h, RunContext* r, PdmModelRecord* m, ObjectHeader* o, const LONG*) {
                                  return ConsolidatePdmStorage(h, r, m, As<PdmTablespaceRecord>(o));
                              }};

}  // namespace

int ReadPdmDomainSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSection(kDomains, hwnd, run, file, model);
}
int ReadPdmTableSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSection(kTables, hwnd, run, file, model);
}
int ReadPdmColumnSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSection(kColumns, hwnd, run, file, model);
}
int ReadPdmReferenceSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSection(kReferences, hwnd, run, file, model);
}
int ReadPdmIndexSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSection(kIndexes, hwnd, run, file, model);
}
int ReadPdmIndexColumnSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSection(kIndexColumns, hwnd, run, file, model);
}
int ReadPdmAlternateKeySection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSection(kAlternateKeys, hwnd, run, file, model);
}
int ReadPdmKeyColumnSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSection(kKeyColumns, hwnd, run, file, model);
}
int ReadPdmTriggerSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSection(kTriggers, hwnd, run, file, model);
}
int ReadPdmProcedureSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSection(kProcedures, hwnd, run, file, model);
}
int ReadPdmViewSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSection(kViews, hwnd, run, file, model);
}
int ReadPdmRuleSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSection(kRules, hwnd, run, file, model);
}
int ReadPdmTablespaceSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSection(kTablespaces, hwnd, run, file, model);
}
int ReadPdmStorageSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSection(kStorages, hwnd, run, file, model);
}

int ReadPdmColumnCoupleSection(HWND hwnd, RunContext* run, FileStream* file) {
    if (run == nullptr || file == nullptr) {
        return 0;
    }
    const ClassDescription& d = kPdmColumnCoupleDescription;
    RecordTablePtr layout;
    RowPtr row = OpenSection(hwnd, file, d, &layout);
    if (!row) {
        return 0;
    }
    for (;;) {
        const int next = NextRow(hwnd, file, d.sectionTag, row.get());
        if (next <= 0) {
            return next == 0 ? 1 : 0;
        }
        ObjectHeader couple{};
        LONG columns[kMaxParents] = {};
        const bool fits = ClassSectionRowFits(d, row.get());
        LoadClassSectionRow(d, row.get(), &couple, columns);
        FreeTableRowBlocks(row.get());
        if (!fits) {
            Warn(hwnd, IDS_PDM_VALUE_DOES_NOT_FIT, d.sectionTag, std::to_string(couple.fileNumber));
            continue;
        }
        if (!AddIdMapping(static_cast<std::int32_t>(couple.status), kPdmColumnCoupleClass, "", "",
                          couple.fileNumber, couple.id, couple.id, columns[0], columns[1], 0)) {
            return 0;
        }
    }
}

int ReadPdmReferenceCoupleSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    const ClassDescription& d = kPdmReferenceCoupleDescription;
    RecordTablePtr layout;
    RowPtr row = OpenSection(hwnd, file, d, &layout);
    if (!row) {
        return 0;
    }
    for (;;) {
        const int next = NextRow(hwnd, file, d.sectionTag, row.get());
        if (next <= 0) {
            return next == 0 ? 1 : 0;
        }
        ObjectHeader couple{};
        couple.classId = kPdmReferenceCoupleClass;
        LONG fileParents[kMaxParents] = {};  // the reference and the column couple
        const bool fits = ClassSectionRowFits(d, row.get());
        LoadClassSectionRow(d, row.get(), &couple, fileParents);
        FreeTableRowBlocks(row.get());
        const LONG fileDictId = couple.id;
        const IdMapEntry* reference = Resolve(fileParents[0], kPdmReferenceClass);
        const IdMapEntry* columns = Resolve(fileParents[1], kPdmColumnCoupleClass);
        const IdMapEntry* parent = columns ? Resolve(columns->extra1, kPdmColumnClass) : nullptr;
        const IdMapEntry* child = columns ? Resolve(columns->extra2, kPdmColumnClass) : nullptr;
        if (!fits || reference == nullptr || parent == nullptr || child == nullptr) {
            Warn(hwnd, fits ? IDS_PDM_ROW_WITHOUT_PARENT : IDS_PDM_VALUE_DOES_NOT_FIT, d.sectionTag,
                 std::to_string(couple.fileNumber));
            FreeRecordTexts(d, &couple);
            continue;
        }
        // The couple of columns is what the modelling program marks as changed or deleted.
        couple.status |= static_cast<DWORD>(columns->status) & 6u;
        const LONG referenceFile = static_cast<LONG>(reference->fileNumber);
        const LONG parentFile = static_cast<LONG>(parent->fileNumber);
        const LONG childFile = static_cast<LONG>(child->fileNumber);
        const int done = ConsolidatePdmReferenceCouple(
            hwnd, run, model, &couple, static_cast<LONG>(reference->dictId),
            static_cast<LONG>(parent->dictId), static_cast<LONG>(child->dictId));
        FreeRecordTexts(d, &couple);
        if (!done ||
            !AddIdMapping(static_cast<std::int32_t>(couple.status), kPdmReferenceCoupleClass, "", "",
                          couple.fileNumber, fileDictId, couple.id, referenceFile, parentFile, childFile)) {
            return 0;
        }
    }
}
