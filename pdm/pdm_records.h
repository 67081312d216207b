// The in-memory records of the physical model's object classes. Each begins with its
// ObjectHeader; the class's own fields follow in the order the model-file sections and
// dictionary rows list them. A text of n characters keeps n and its terminating zero;
// HGLOBAL fields are long texts the record owns (the class's free hook releases them).
// SOID, TOBJ and COBJ name the conceptual object the physical one was generated from:
// its dictionary id, class and code.
#pragma once

#include <cstdint>

#include "foundation/object_header.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// Class ids of the physical model (the CLSS values).
enum PdmClassId : std::uint32_t {
    kPdmModelClass = 33,
    kPdmTableClass = 34,
    kPdmColumnClass = 35,
    kPdmReferenceClass = 36,
    kPdmColumnCoupleClass = 37,
    kPdmReferenceCoupleClass = 38,
    kPdmIndexClass = 39,
    kPdmIndexColumnClass = 40,
    kPdmDomainClass = 41,
    kPdmAlternateKeyClass = 42,
    kPdmKeyColumnClass = 43,
    kPdmProcedureClass = 44,
    kPdmTriggerClass = 45,
    kPdmViewClass = 46,
    kPdmRuleClass = 47,
    kPdmTablespaceClass = 48,
    kPdmStorageClass = 49,
};

// The model-file header with the physical model's own texts. FILE is the DBMS definition
// file (dictionary column DEFF), OPTS the model options (OPTT).
struct PdmModelRecord : ModelFileHeader {
    HGLOBAL OPTS;
    char DBMS[31];
    char FILE[31];
    HGLOBAL HEAD;
    HGLOBAL FOOT;
};

struct PdmDomainRecord {
    ObjectHeader header;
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
    std::int32_t SOID;
    HGLOBAL CRUL;
    HGLOBAL SRUL;
};

// OPTS: physical options (dictionary column OPTT); PKOP: options of the primary key.
struct PdmTableRecord {
    ObjectHeader header;
    char LABL[81];
    std::int32_t NBRC;
    std::int32_t SOID;
    std::int16_t TOBJ;
    char COBJ[31];
    HGLOBAL OPTS;
    HGLOBAL PKOP;
};

// The header's NUMR is the column's place in its table; the table and the domain are
// handed beside the record.
struct PdmColumnRecord {
    ObjectHeader header;
    char LABL[81];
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
    std::int16_t PRIM;
    std::int16_t FORN;
    std::int16_t MAND;
    std::int16_t DISP;
    std::int32_t SOID;
    std::int16_t TOBJ;
    char COBJ[31];
    HGLOBAL CRUL;
    HGLOBAL SRUL;
};

// URUL, DRUL: 1 restrict, 2 cascade, 3 set null. The parent and child tables are handed
// beside the record.
struct PdmReferenceRecord {
    ObjectHeader header;
    std::int16_t URUL;
    std::int16_t DRUL;
    std::int16_t MAND;
    std::int16_t CPRT;
    std::int32_t SOID;
    std::int16_t TOBJ;
    char COBJ[31];
};

// The header alone: a couple is named by its columns, a key column by its key and
// column; NUMR is the place in the reference or the key.
using PdmColumnCoupleRecord = ObjectHeader;
using PdmReferenceCoupleRecord = ObjectHeader;
using PdmKeyColumnRecord = ObjectHeader;

// An index has a code and no name.
struct PdmIndexRecord {
    ObjectHeader header;
    std::int16_t PRIM;
    std::int16_t FORN;
    std::int16_t UNIQ;
    std::int16_t CLUS;
    HGLOBAL OPTS;
    char COBJ[31];
};

struct PdmIndexColumnRecord {
    ObjectHeader header;
    std::int16_t ASCD;
};

struct PdmAlternateKeyRecord {
    ObjectHeader header;
    HGLOBAL OPTS;
};

// The header's NAME holds the trigger type and its CODE stays empty; UNAM is the name
// the user gave the trigger (the file's NAME column).
struct PdmTriggerRecord {
    ObjectHeader header;
    HGLOBAL TEXT;
    char UNAM[31];
    std::int16_t ALWS;
};

struct PdmProcedureRecord {
    ObjectHeader header;
    char LABL[81];
    HGLOBAL TEXT;
    std::int16_t FUNC;
};

// LOBJ lists object ids, one a line.
struct PdmViewRecord {
    ObjectHeader header;
    char LABL[81];
    std::int16_t UPDT;
    std::int16_t GENE;
    std::int16_t CHCK;
    HGLOBAL LOBJ;
    HGLOBAL QURY;
};

// TRUL: 1 definition, 2 fact, 3 validation, 4 formula. COBJ is the source rule's code.
struct PdmRuleRecord {
    ObjectHeader header;
    char LABL[81];
    std::int16_t TRUL;
    std::int16_t FLAG;
    HGLOBAL CEXP;
    HGLOBAL SEXP;
    HGLOBAL LOBJ;
    std::int32_t SOID;
    char COBJ[31];
};

// Tablespaces and storages.
struct PdmTablespaceRecord {
    ObjectHeader header;
    char LABL[81];
    HGLOBAL OPTS;
};
