#include "cdm/cdm_section_readers.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cdm/cdm_class_descriptions.h"
#include "cdm/cdm_consolidate.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/messages_window.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_engine/class_sections.h"
#include "repository/id_maps.h"
#include "repository/model_file_sections.h"
#include "resources/cdm_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

using ConsolidateFn = int (*)(HWND, RunContext*, CdmModelRecord*, ObjectHeader*, const LONG*);

// What differs between the sections: the parents' classes, which of them may be absent,
// what the id-map entry keeps of the object, and whether the run can do without the
// section when its columns cannot be read.
struct SectionReader {
    const ClassDescription& description;
    std::uint32_t parentClasses[kMaxParents];
    unsigned optionalParents;  // bit n-1: parent n may be unknown (then 0)
    bool entryName;
    bool entryCode;
    int withoutLayout;   // result when the layout cannot be built
    int withoutColumns;  // result when the column list cannot be read
    ConsolidateFn consolidate;
};

struct TableDeleter {
    void operator()(RecordTable* t) const { DestroyRecordTable(t); }
};
struct RowDeleter {
    void operator()(TableRecord* r) const {
        FreeTableRowBlocks(r);
        FreeTableRecord(r);
    }
};

void Warn(HWND hwnd, UINT line, const char* table, LONG fileNumber) {
    SetVariable("@TABLENAME", VAR_TEXT, table);
    SetVariable("@FILEOID", VAR_TEXT, std::to_string(fileNumber).c_str());
    AppendMessageIdToMessagesWindow(hwnd, line);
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

// Parent file numbers as dictionary ids; false when a required one is not known.
bool ResolveParents(const SectionReader& s, const LONG* fileParents, LONG* dictParents) {
    for (int i = 0; i < s.description.parentCount; ++i) {
        dictParents[i] = 0;
        const IdMapEntry* e =
            fileParents[i] != 0
                ? FindIdMappingByFileNumber(fileParents[i], static_cast<std::int32_t>(s.parentClasses[i]))
                : nullptr;
        if (e != nullptr && e->status != OBJECT_STATUS_SKIPPED) {
            dictParents[i] = static_cast<LONG>(e->dictId);
        } else if (!(s.optionalParents & (1u << i))) {
            return false;
        }
    }
    return true;
}

// A rule's object list names file numbers: the dictionary's are stored instead.
void TranslateRuleObjects(ObjectHeader* object) {
    auto* rule = reinterpret_cast<CdmRuleRecord*>(object);
    if (rule->LOBJ == nullptr) {
        return;
    }
    HGLOBAL translated = TranslateIdList(rule->LOBJ);
    FreeGlobalHandle(rule->LOBJ);
    rule->LOBJ = translated;
}

bool MapObject(const SectionReader& s, const ObjectHeader* o, LONG fileDictId, const LONG* fileParents) {
    const std::int32_t classId = static_cast<std::int32_t>(s.description.classId);
    const char* name = s.entryName ? o->name : "";
    const char* code = s.entryCode ? o->code : "";
    if (!AddIdMapping(static_cast<std::int32_t>(o->status), classId, name, code, o->fileNumber, fileDictId,
                      o->id, fileParents[0], fileParents[1], fileParents[2])) {
        return false;
    }
    if (classId != kCdmInheritanceClass) {
        return true;
    }
    // Other sections may name an inheritance by its number plus the offset.
    return AddIdMapping(static_cast<std::int32_t>(o->status), classId, name, "",
                        o->fileNumber + kInheritanceLinkIdOffset, fileDictId + kInheritanceLinkIdOffset,
                        o->id + kInheritanceLinkIdOffset, fileParents[0], o->id, 0);
}

int ReadSection(const SectionReader& s, HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    const ClassDescription& d = s.description;
    std::unique_ptr<RecordTable, TableDeleter> layout(BuildClassSectionLayout(d));
    if (!layout) {
        return s.withoutLayout;
    }
    if (!ReadTableColumns(file, d.sectionTag, layout.get())) {
        if (IsTableFileCut(file)) {
            ShowDamagedModelFileBox(hwnd, file);
            return 0;
        }
        Warn(hwnd, IDS_CDM_SECTION_NOT_READ, d.sectionTag, 0);
        return s.withoutColumns;
    }
    std::unique_ptr<TableRecord, RowDeleter> row(NewTableRecord(layout.get()));
    if (!row) {
        return 0;
    }
    std::vector<std::max_align_t> buffer((d.recordSize + sizeof(std::max_align_t) - 1) /
                                         sizeof(std::max_align_t));
    auto* object = reinterpret_cast<ObjectHeader*>(buffer.data());
    for (;;) {
        const RowRead read = ReadTableRowChecked(file, d.sectionTag, row.get());
        if (read == RowRead::kEndOfTable) {
            return 1;
        }
        if (read != RowRead::kRow) {
            // A file cut short inside its objects: nothing of it is kept.
            ShowDamagedModelFileBox(hwnd, file);
            return 0;
        }
        std::memset(buffer.data(), 0, d.recordSize);
        object->classId = d.classId;
        LONG fileParents[kMaxParents] = {};
        const bool fits = ClassSectionRowFits(d, row.get());
        LoadClassSectionRow(d, row.get(), object, fileParents);
        FreeTableRowBlocks(row.get());
        const LONG fileDictId = object->id;
        LONG dictParents[kMaxParents] = {};
        if (!fits || !ResolveParents(s, fileParents, dictParents)) {
            Warn(hwnd, fits ? IDS_CDM_ROW_WITHOUT_PARENT : IDS_CDM_VALUE_DOES_NOT_FIT, d.sectionTag,
                 object->fileNumber);
            FreeRecordTexts(d, object);
            continue;
        }
        if (d.classId == kCdmRuleClass) {
            TranslateRuleObjects(object);
        }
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

const SectionReader kDomains{kCdmDomainDescription,
                             {},
                             0,
                             true,
                             true,
                             0,
                             0,
                             [](HWND h, RunContext* r, CdmModelRecord* m, ObjectHeader* o, const LONG*) {
                                 return ConsolidateCdmDomain(h, r, m, As<CdmDomainRecord>(o));
                             }};
const SectionReader kDataItems{kCdmDataItemDescription,
                               {kCdmDomainClass},
                               1u,
                               true,
                               true,
                               0,
                               0,
                               [](HWND h, RunContext* r, CdmModelRecord* m, ObjectHeader* o, const LONG* p) {
                                   return ConsolidateCdmDataItem(h, r, m, As<CdmDataItemRecord>(o), p[0]);
                               }};
const SectionReader kEntities{kCdmEntityDescription,
                              {},
                              0,
                              true,
                              true,
                              1,
                              1,
                              [](HWND h, RunContext* r, CdmModelRecord* m, ObjectHeader* o, const LONG*) {
                                  return ConsolidateCdmEntity(h, r, m, As<CdmEntityRecord>(o));
                              }};
const SectionReader kAssociations{kCdmAssociationDescription,
                                  {},
                                  0,
                                  true,
                                  true,
                                  1,
                                  1,
                                  [](HWND h, RunContext* r, CdmModelRecord* m, ObjectHeader* o, const LONG*) {
                                      return ConsolidateCdmAssociation(h, r, m, As<CdmAssociationRecord>(o));
                                  }};
const SectionReader kLinks{kCdmLinkDescription,
                           {kCdmEntityClass, kCdmAssociationClass},
                           0,
                           true,
                           false,
                           1,
                           1,
                           [](HWND h, RunContext* r, CdmModelRecord* m, ObjectHeader* o, const LONG* p) {
                               return ConsolidateCdmLink(h, r, m, As<CdmLinkRecord>(o), p[0], p[1]);
                           }};
const SectionReader kRelationships{
    kCdmRelationshipDescription,
    {kCdmEntityClass, kCdmEntityClass},
    0,
    true,
    true,
    1,
    1,
    [](HWND h, RunContext* r, CdmModelRecord* m, ObjectHeader* o, const LONG* p) {
        return ConsolidateCdmRelationship(h, r, m, As<CdmRelationshipRecord>(o), p[0], p[1]);
    }};
const SectionReader kEntityProperties{
    kCdmEntityPropertyDescription,
    {kCdmEntityClass, kCdmDataItemClass},
    0,
    false,
    false,
    0,
    1,
    [](HWND h, RunContext* r, CdmModelRecord* m, ObjectHeader* o, const LONG* p) {
        return ConsolidateCdmEntityProperty(h, r, m, As<CdmPropertyRecord>(o), p[0], p[1]);
    }};
const SectionReader kAssociationProperties{
    kCdmAssociationPropertyDescription,
    {kCdmAssociationClass, kCdmDataItemClass},
    0,
    false,
    false,
    0,
    1,
    [](HWND h, RunContext* r, CdmModelRecord* m, ObjectHeader* o, const LONG* p) {
        return ConsolidateCdmAssociationProperty(h, r, m, As<CdmPropertyRecord>(o), p[0], p[1]);
    }};
const SectionReader kInheritances{
    kCdmInheritanceDescription,
    {kCdmEntityClass},
    0,
    true,
    false,
    0,
    1,
    [](HWND h, RunContext* r, CdmModelRecord* m, ObjectHeader* o, const LONG* p) {
        return ConsolidateCdmInheritance(h, r, m, As<CdmInheritanceRecord>(o), p[0]);
    }};
const SectionReader kInheritanceLinks{
    kCdmInheritanceLinkDescription,
    {kCdmInheritanceClass, kCdmEntityClass},
    0,
    false,
    false,
    0,
    1,
    [](HWND h, RunContext* r, CdmModelRecord* m, ObjectHeader* o, const LONG* p) {
        return ConsolidateCdmInheritanceLink(h, r, m, o, p[0], p[1]);
    }};
const SectionReader kRules{kCdmRuleDescription,
                           {},
                           0,
                           true,
                           true,
                           0,
                           0,
                           [](HWND h, RunContext* r, CdmModelRecord* m, ObjectHeader* o, const LONG*) {
                               return ConsolidateCdmRule(h, r, m, As<CdmRuleRecord>(o));
                           }};

}  // namespace

int ReadCdmDomainSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadSection(kDomains, hwnd, run, file, model);
}
int ReadCdmDataItemSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadSection(kDataItems, hwnd, run, file, model);
}
int ReadCdmEntitySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadSection(kEntities, hwnd, run, file, model);
}
int ReadCdmAssociationSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadSection(kAssociations, hwnd, run, file, model);
}
int ReadCdmLinkSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadSection(kLinks, hwnd, run, file, model);
}
int ReadCdmRelationshipSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadSection(kRelationships, hwnd, run, file, model);
}
int ReadCdmEntityPropertySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadSection(kEntityProperties, hwnd, run, file, model);
}
int ReadCdmAssociationPropertySection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadSection(kAssociationProperties, hwnd, run, file, model);
}
int ReadCdmInheritanceSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadSection(kInheritances, hwnd, run, file, model);
}
int ReadCdmInheritanceLinkSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadSection(kInheritanceLinks, hwnd, run, file, model);
}
int ReadCdmRuleSection(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ReadSection(kRules, hwnd, run, file, model);
}
