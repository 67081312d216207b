// The class data of groups (and graphs, which start the same way): an ordered list of
// children, painted first to last. Symbols need to leave their parent's list and to mark
// their graph modified; the group operations themselves live with the groups.
#pragma once

#include "diagram/symbol.h"

struct GroupSymbol {
    SymbolInstance head;
    PointerList children;
};

// Null for a symbol without a children list.
GroupSymbol* AsGroupSymbol(SymbolInstance* symbol);
const GroupSymbol* AsGroupSymbol(const SymbolInstance* symbol);
int RemoveGroupChild(SymbolInstance* group, SymbolInstance* child);
// Modified: state 0x02 on; unmodified: the whole state cleared.
void SetGraphModified(SymbolInstance* graph, int modified);
