// The comparison rows of the data-flow model's eleven classes: the attributes a comparison
// reports and the update question's Display shows, as one table with a row filled from
// the file's object and a row filled from the dictionary. References show by the code of
// the object they name, so a move to another end shows as a change; a flow's type shows
// as its word.
//
// The dictionary row owns the long texts it shows (freed with the row's blocks); the
// object row shows the object's own texts and changes nothing in the object.
#pragma once

#include "foundation/object_header.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"

#define TQ_DFD_COMPARISON_OPS(Word)                                                                        \
    RecordTable* DescribeDfd##Word##Columns();                                                             \
    BOOL FillDfd##Word##RowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG objectId);       \
    BOOL FillDfd##Word##RowFromObject(HWND hwnd, TableRecord* row, ObjectHeader* object, LONG p1, LONG p2, \
                                      LONG p3);

TQ_DFD_COMPARISON_OPS(Modl)
TQ_DFD_COMPARISON_OPS(Prcs)
TQ_DFD_COMPARISON_OPS(Entt)
TQ_DFD_COMPARISON_OPS(Stor)
TQ_DFD_COMPARISON_OPS(Spmg)
TQ_DFD_COMPARISON_OPS(Domn)
TQ_DFD_COMPARISON_OPS(Info)
TQ_DFD_COMPARISON_OPS(Flow)
TQ_DFD_COMPARISON_OPS(Offp)
TQ_DFD_COMPARISON_OPS(Dfdi)
TQ_DFD_COMPARISON_OPS(Dsdi)

#undef TQ_DFD_COMPARISON_OPS

// The word of a flow type: 0, 1 and 2 their own, any other value one more; a word that
// cannot be loaded leaves the cell empty. Always 1.
int SetDfdFlowTypeCell(TableRecord* row, int column, int type);
