// The data-flow model's eleven object classes in the class registry: names, grammar flags,
// selection and link settings, and the operations the repository engine reaches them
// through. The program itself never registers them; whoever keeps data-flow models does,
// once, before the first data-flow run.
#pragma once

#include "foundation/object_header.h"
#include "platform/win_types.h"

// Registers the classes in the order 129, 131, 132, 130, 135, 137, 136, 133, 134, 138,
// 139; a class the registry refuses is simply not available, and a second call changes
// nothing. The edition decides the grammar flags of 132, 134, 136 and 139. Always 1.
int RegisterDataFlowClasses();

// The free hooks of domains and information objects: their VALS, CRUL and SRUL texts,
// each set handle freed and cleared. 0 without a record.
int FreeDfdDomnTexts(ObjectHeader* domain);
int FreeDfdInfoTexts(ObjectHeader* info);
