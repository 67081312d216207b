// The 4GL extended attributes of a physical model as its file carries them: sections
// GXEDTS (edit-style lines), GXFRMT (display formats) and GXVALD (validation rules), the
// layout of each (built alike by the reader and the writer) and the one-row records they
// are read into. The id columns hold dictionary ids as the extraction wrote them, never
// file object numbers; GENE holds the file number of an object of the same file.
#pragma once

#include <cstdint>

#include "foundation/records/record_table.h"

// State bits of a row as read ("@") and, after its consolidation, the outcome
// (0 kept, 1 created, 2 updated, 4 deleted, 8 skipped).
struct EditStyleLineRecord {
    std::int32_t id;
    char NAME[31];
    char ETXT[255];
    std::int16_t ETYP;
    std::int32_t CNTR;
    std::int16_t SEQN;
    std::int32_t FLAG;
    char RSVD[33];
    std::int16_t state;
};

struct DisplayFormatRecord {
    std::int32_t id;
    char NAME[31];
    char FRMT[255];
    std::int16_t FTYP;
    std::int32_t CNTR;
    std::int16_t state;
    std::int32_t GENE;  // dictionary id of an object of the model, 0 for none
};

struct ValidationRuleRecord {
    std::int32_t id;
    char NAME[31];
    char VALD[255];
    std::int16_t VTYP;
    std::int32_t CNTR;
    char VMSG[255];
    std::int16_t state;
    std::int32_t GENE;
};

// Column indexes, in file order.
enum EditStyleSectionColumn {
    kEdtsStatus,
    kEdtsId,
    kEdtsName,
    kEdtsText,
    kEdtsType,
    kEdtsCounter,
    kEdtsSequence,
    kEdtsFlag,
    kEdtsReserved,
};
enum DisplayFormatSectionColumn {
    kFrmtStatus,
    kFrmtId,
    kFrmtName,
    kFrmtText,
    kFrmtType,
    kFrmtCounter,
    kFrmtObject,
};
enum ValidationRuleSectionColumn {
    kValdStatus,
    kValdId,
    kValdName,
    kValdText,
    kValdType,
    kValdCounter,
    kValdMessage,
    kValdObject,
};

// The caller destroys the table; null when it could not be made.
RecordTable* BuildEditStyleSectionLayout();
RecordTable* BuildDisplayFormatSectionLayout();
RecordTable* BuildValidationRuleSectionLayout();
