// The in-memory records of the data-flow model's object classes. Each begins with its
// ObjectHeader; the class's own fields follow in the order the model-file sections list
// them. A text of n characters keeps n and its terminating zero; HGLOBAL fields are long
// texts the record owns (the class's free hook releases them). Values that the dictionary
// keeps in 16 bits stay 16-bit here, so that a cursor binds them whole. References to
// other objects are never fields: readers and cursors hand them beside the record.
#pragma once

#include <cstdint>

#include "foundation/object_header.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// Class ids of the data-flow model (the CLSS values).
enum DfdClassId : std::uint32_t {
    kDfdModelClass = 129,
    kDfdStoreClass = 130,
    kDfdProcessClass = 131,
    kDfdEntityClass = 132,
    kDfdFlowClass = 133,
    kDfdOffpClass = 134,
    kDfdSpmgClass = 135,
    kDfdInfoClass = 136,
    kDfdDomainClass = 137,
    kDfdFlowInfoClass = 138,
    kDfdStoreInfoClass = 139,
};

using DfdModelRecord = ModelFileHeader;

struct DfdPrcsRecord {
    ObjectHeader header;
    char LABL[81];
    std::int16_t LLVL;
};

struct DfdEnttRecord {
    ObjectHeader header;
    char LABL[81];
};

// The store's number is the header's NUMR.
struct DfdStorRecord {
    ObjectHeader header;
    char LABL[81];
};

// Only the ids and CODE of the header are used.
using DfdSpmgRecord = ObjectHeader;

// The fields a domain and an information object share, in their order.
struct DfdDomainFields {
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

struct DfdDomnRecord {
    ObjectHeader header;
    DfdDomainFields domain;
};

struct DfdInfoRecord {
    ObjectHeader header;
    char LABL[81];
    DfdDomainFields domain;
};

// TYPE: 0, 1, 2 or another value, each shown with its own word.
struct DfdFlowRecord {
    ObjectHeader header;
    char LABL[81];
    std::int16_t ENB1;
    std::int16_t ENB2;
    std::int16_t TYPE;
};

struct DfdOffpRecord {
    ObjectHeader header;
    std::int16_t REVR;
};

// Pairs: the header alone, NAME and CODE empty.
using DfdDfdiRecord = ObjectHeader;
using DfdDsdiRecord = ObjectHeader;
