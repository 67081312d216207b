// The head of every object record of a model: its numbers, class, name, code, texts and
// status. The class's own fields follow it in each record.
#pragma once

#include "platform/win_types.h"

struct ObjectHeader {
    LONG fileNumber;  // number of the object in the model file ("OID")
    LONG id;          // dictionary id, 0 for an object never consolidated
    LONG classId;
    char name[31];
    char code[31];
    HGLOBAL description;  // text handles owned by the record
    HGLOBAL annotation;
    LONG numr;
    DWORD status;  // OBJECT_STATUS_* bits
};

// Status bits: in, as read from the model file; out, after a consolidation.
#define OBJECT_STATUS_CREATED 0x1u
#define OBJECT_STATUS_MODIFIED 0x2u
#define OBJECT_STATUS_DELETED 0x4u
#define OBJECT_STATUS_SKIPPED 0x8u
