// Groups and graphs: creation and freeing, the children list with its cursor, insertion that
// keeps links between plain drawings and object symbols, and the family of related graphs.
// Every operation takes the group first; a missing argument gives 0 or none and changes
// nothing.
//
// Ownership: a group lists its children but does not own them. Deleting or freeing a group
// (or a graph) leaves its children alive; the caller deletes them first or moves them out.
#pragma once

#include <unordered_map>
#include <vector>

#include "diagram/group_symbol.h"

// Creation and destruction.
SymbolInstance* CreateGroupSymbol();
// A group that gives its symbol id back: for working sets such as the selection.
SymbolInstance* CreateTemporaryGroup();
// recordSize 0 is the graph record's own size; a host may ask for more and append fields.
SymbolInstance* CreateGraph(SIZE_T recordSize);
int FreeGraph(SymbolInstance* graph);
int DeleteGroupSymbol(SymbolInstance* group);
int DeleteGroupChildren(SymbolInstance* group);
void FreeGroupData(SymbolInstance* group);
int FreeGroupTree(SymbolInstance* group);
int FreeGraphTree(SymbolInstance* graph);
int DeleteGroupChild(ViewPort* view, SymbolInstance* group, SymbolInstance* child);

// The children list and its cursor.
void RewindSymbolChildren(SymbolInstance* group);
SymbolInstance* NextSymbolChild(SymbolInstance* group);
SymbolInstance* PrevSymbolChild(SymbolInstance* group);
SymbolInstance* GetCurrentSymbolChild(SymbolInstance* group);
int SeekGroupChild(SymbolInstance* group, SymbolInstance* child);
LONG IndexOfGroupChild(SymbolInstance* group, SymbolInstance* child);
// Around code that walks the same list again.
int PushGroupCursor(SymbolInstance* group);
int PopGroupCursor(SymbolInstance* group);
int ReserveGroupChildren(SymbolInstance* group, LONG count);
int ShrinkGroupChildren(SymbolInstance* group);
LONG CountSymbolChildren(SymbolInstance* group);
LONG CountGraphChildren(SymbolInstance* graph);
LONG CountSelectedChildren(SymbolInstance* group);
int HasSelectedChild(SymbolInstance* group);
SymbolInstance* GetOnlySelectedChild(SymbolInstance* group);

// Low-level insertion: only the group is marked modified. A child already listed is not
// listed again (the result is still 1); a reference that is not a child appends.
int AppendSymbolChild(SymbolInstance* group, SymbolInstance* child);
int InsertSymbolChildAt(SymbolInstance* group, LONG index, SymbolInstance* child);
int InsertSymbolChildBefore(SymbolInstance* group, SymbolInstance* reference, SymbolInstance* child);
int InsertSymbolChildAfter(SymbolInstance* group, SymbolInstance* reference, SymbolInstance* child);
// Links lie above the leading plain drawings and below object symbols and groups.
int InsertLinkChild(SymbolInstance* group, SymbolInstance* link);
int RemoveSymbolChild(SymbolInstance* group, SymbolInstance* child);
int RemoveCurrentSymbolChild(SymbolInstance* group);

// Tree insertion: the child's parent is set and the child marked modified. A removed child
// keeps its parent reference: callers restoring it for an undo rely on that.
int AddGroupChild(SymbolInstance* group, SymbolInstance* child);
// AddGroupChild for a symbol made just now, which no group can list yet: it is appended
// without a search, so that adding many new symbols stays linear.
int AddNewGroupChild(SymbolInstance* group, SymbolInstance* child);
int InsertGroupChildAt(SymbolInstance* group, LONG index, SymbolInstance* child);
int InsertGroupChildBefore(SymbolInstance* group, SymbolInstance* reference, SymbolInstance* child);
int InsertGroupChildAfter(SymbolInstance* group, SymbolInstance* reference, SymbolInstance* child);
int InsertLinkIntoGroup(SymbolInstance* group, SymbolInstance* link);
int RemoveGroupChild(SymbolInstance* group, SymbolInstance* child);
int RemoveCurrentGroupChild(SymbolInstance* group);

// From the cursor, the next (previous) child of the class that is not deleted.
SymbolInstance* FindGraphChildOfClass(SymbolInstance* graph, DWORD classId);
SymbolInstance* FindPrevGraphChildOfClass(SymbolInstance* graph, DWORD classId);
SymbolInstance* FindNextChildOfClass(PointerList* children, DWORD classId);
SymbolInstance* FindPrevChildOfClass(PointerList* children, DWORD classId);

int InsertPointerAt(PointerList* list, LONG index, void* pointer);
// Drops every entry that is no longer a symbol in use in its pool.
int PurgeDeadSymbols(PointerList* list);

// Graph state and family.
DWORD IsGraphModified(SymbolInstance* graph);
// Modified: state 0x02 on; unmodified: the whole state cleared.
void SetGraphModified(SymbolInstance* graph, int modified);
void SetGraphTreeModified(SymbolInstance* graph, int modified);
SymbolInstance* GetRootGraph(SymbolInstance* graph);
int IsRootGraph(SymbolInstance* graph);
int HasRootGraph(SymbolInstance* graph);
int AddRelatedGraph(SymbolInstance* graph, SymbolInstance* other);
void RemoveRelatedGraph(SymbolInstance* graph, SymbolInstance* other);
void RemoveCurrentRelatedGraph(SymbolInstance* graph);
void ResetRelatedGraphCursor(SymbolInstance* graph);
SymbolInstance* NextRelatedGraph(SymbolInstance* graph);
int HasRelatedGraphs(SymbolInstance* graph);
void FreeRelatedGraphs(SymbolInstance* graph);

namespace tq {

// Many new links placed among a group's children where InsertLinkIntoGroup would place them
// one after another, with one walk and one shift of the list instead of one of each per link:
// each link goes before the first child that is not a plain drawing, so the plain ones keep
// their order and the others come in reverse, and a plain drawing that a new link ends on is
// no longer plain. Meanwhile nothing else may change the list or its symbols' kinds; a link
// ending on another link makes the rest go in one by one.
class LinkInsertion {
public:
    explicit LinkInsertion(SymbolInstance* group);
    ~LinkInsertion();
    LinkInsertion(const LinkInsertion&) = delete;
    LinkInsertion& operator=(const LinkInsertion&) = delete;

    // The link's parent is the group from now on; it is listed now or at Flush.
    void Add(SymbolInstance* link);
    void Flush();

private:
    struct Pending {
        SymbolInstance* link;
        bool plain;  // when it came: the others go before it
    };

    SymbolInstance* group_;
    LONG run_ = 0;  // where the leading plain children end
    bool single_ = false;
    std::unordered_map<SymbolInstance*, LONG> runShapes_;  // the run's drawings, by index
    std::vector<Pending> pending_;
};

}  // namespace tq
