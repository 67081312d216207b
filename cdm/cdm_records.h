// The in-memory records of the conceptual model's object classes. Each begins with its
// ObjectHeader, so a record and its header share one address; the class's own fields
// follow in the order the model-file sections and dictionary rows list them. A text of n
// characters keeps n and its terminating zero; HGLOBAL fields are long texts the record
// owns (the class's free hook releases them). 16-bit fields stay 16-bit: statements that
// want 32-bit values widen them on the way out.
#pragma once

#include <cstdint>

#include "foundation/object_header.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// Class ids of the conceptual model (the CLSS values). No class has the id 12.
enum CdmClassId : std::uint32_t {
    kCdmModelClass = 1,
    kCdmDomainClass = 2,
    kCdmDataItemClass = 3,
    kCdmEntityClass = 4,
    kCdmAssociationClass = 5,
    kCdmLinkClass = 6,
    kCdmRelationshipClass = 7,
    kCdmEntityPropertyClass = 8,
    kCdmAssociationPropertyClass = 9,
    kCdmInheritanceClass = 10,
    kCdmInheritanceLinkClass = 11,
    kCdmRuleClass = 13,
};

// The model's own record is the model-file header.
using CdmModelRecord = ModelFileHeader;

// The fields a domain and a data item share, in their order.
struct CdmDomainFields {
    char DTTP[31];
    std::int32_t MLEN;
    std::int16_t PREC;
    char UNIT[9];
    char FRMT[21];
    char LVAL[21];
    char HVAL[21];
    char DVAL[31];
    std::int16_t UPPR;
    std::int16_t LOWR;
    std::int16_t NMDF;
    HGLOBAL VALS;
    HGLOBAL CRUL;
    HGLOBAL SRUL;
};

struct CdmDomainRecord {
    ObjectHeader header;
    CdmDomainFields domain;
};

// The item's domain is not part of the record: readers and cursors hand its id beside it.
struct CdmDataItemRecord {
    ObjectHeader header;
    char LABL[81];
    CdmDomainFields domain;
};

struct CdmEntityRecord {
    ObjectHeader header;
    char LABL[81];
    std::int32_t NBRC;
    std::int16_t GENE;
};
using CdmAssociationRecord = CdmEntityRecord;

// A link has a name and no code of its own.
struct CdmLinkRecord {
    ObjectHeader header;
    char CMIN[3];
    char CMAX[3];
    std::int16_t RELT;
};

struct CdmRelationshipRecord {
    ObjectHeader header;
    char LABL[81];
    char NAM1[31];
    std::int16_t MNY1;
    std::int16_t MND1;
    char NAM2[31];
    std::int16_t MNY2;
    std::int16_t MND2;
    std::int16_t RELT;
};

// The header's NUMR is the property's place in its owner; an association property leaves
// IDTF at 0.
struct CdmPropertyRecord {
    ObjectHeader header;
    std::int16_t IDTF;
    std::int16_t MAND;
    std::int16_t DISP;
};

struct CdmInheritanceRecord {
    ObjectHeader header;
    char LABL[81];
    std::int16_t EXCL;
    std::int16_t INHA;
    char SATN[31];
    char SATC[31];
    char DTTP[31];
    std::int32_t MLEN;
};

// TRUL: 1 definition, 2 fact, 3 validation, 4 formula. LOBJ lists object ids, one a line.
struct CdmRuleRecord {
    ObjectHeader header;
    char LABL[81];
    std::int16_t TRUL;
    HGLOBAL CEXP;
    HGLOBAL SEXP;
    HGLOBAL LOBJ;
    std::int16_t FLAG;
};
