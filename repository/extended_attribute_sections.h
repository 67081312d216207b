// The constants, extended attributes and their values of a physical model in its file:
// sections QELCNST, QELEXAT and QELEXAV, read after the model's objects (so that values
// find their objects through the run's id map) and written at extraction. Each row read
// goes through a state machine of its own: matched by id, else by key within the model,
// asking before a row found by key is overwritten.
#pragma once

#include <cstdint>

#include "foundation/files/file_io.h"
#include "foundation/object_header.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"
#include "repository/extended_attributes.h"
#include "repository/run_context.h"

// An attribute read in this run, for the values that follow it.
struct FileExtAttributeEntry {
    std::int32_t status;  // after its consolidation
    std::int32_t fileId;
    std::int32_t dictId;
    std::int32_t classId;
    std::int32_t objectReference;  // its values are numbers of objects of the file
    char name[31];
};

// Column indexes of the three sections.
enum ConstantSectionColumn {
    kCnstStatus,
    kCnstId,
    kCnstModel,
    kCnstName,
    kCnstType,
    kCnstValue,
    kCnstReserved
};
enum ExtAttributeSectionColumn {
    kExatStatus,
    kExatId,
    kExatModel,
    kExatName,
    kExatType,
    kExatLabel,
    kExatValue,
    kExatClass,
    kExatReserved
};
enum ExtAttributeValueSectionColumn {
    kExavStatus,
    kExavId,
    kExavModel,
    kExavAttribute,
    kExavValue,
    kExavObject
};

// The caller destroys the table; null when it could not be made.
RecordTable* BuildConstantRecordLayout();
RecordTable* BuildExtAttributeTypeLayout();
RecordTable* BuildExtAttributeValueLayout();

// Reads and stores the three sections that come next; another section is put back for the
// next reader. A simulation reads nothing. 0 stops the run (a failed write, Cancel).
int ConsolidateExtendedAttributeSections(HWND hwnd, RunContext* run, FileStream* stream,
                                         const ObjectHeader* model);
int ReadConstantSection(HWND hwnd, RunContext* run, FileStream* stream, const ObjectHeader* model);
int ReadExtAttributeSection(HWND hwnd, RunContext* run, FileStream* stream, const ObjectHeader* model);
int ReadExtAttributeValueSection(HWND hwnd, RunContext* run, FileStream* stream, const ObjectHeader* model);

// Writes the three sections of the model, each even when empty.
int ExtractExtendedAttributeSections(HWND hwnd, LONG modelId, FileStream* stream, const ObjectHeader* model);
int WriteConstantSection(HWND hwnd, LONG modelId, FileStream* stream, const ObjectHeader* model);
int WriteExtAttributeSection(HWND hwnd, LONG modelId, FileStream* stream, const ObjectHeader* model);
int WriteExtAttributeValueSection(HWND hwnd, LONG modelId, FileStream* stream, const ObjectHeader* model);

// One row against the dictionary; status becomes the outcome. A comparison writes its
// lines instead. 0 stops the run.
int ConsolidateConstant(HWND hwnd, RunContext* run, LONG modelId, ConstantRecord* record);
int ConsolidateExtAttribute(HWND hwnd, RunContext* run, LONG modelId, ExtAttributeRecord* record);
int ConsolidateExtAttributeValue(HWND hwnd, RunContext* run, LONG modelId, ExtAttributeValueRecord* record,
                                 LONG attributeId, LONG objectId, int modelLevel);

// The rows met in one run; made by the first section read and freed at its end.
int InitExtAttributeRunMaps();
void FreeExtAttributeRunMaps();
void MarkConstantSeen(LONG id);
bool IsConstantSeen(LONG id);
void RememberFileExtAttribute(const FileExtAttributeEntry& entry);
const FileExtAttributeEntry* FindFileExtAttribute(LONG fileId);
const FileExtAttributeEntry* FindFileExtAttributeByDictId(LONG dictId);
void MarkExtAttributeValueSeen(LONG id);
bool IsExtAttributeValueSeen(LONG id);

namespace tq {

void ResetExtAttributeSectionState();

}  // namespace tq
