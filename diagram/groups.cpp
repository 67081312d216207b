// Groups and graphs: records, the children list and insertion into it.
#include "diagram/groups.h"

#include <cstring>

#include "diagram/links.h"
#include "diagram/symbols/symbol_defaults.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/memory_block.h"

namespace {

// Gives null for a null symbol as well as for one without the children bit, so the functions below
// need one test to refuse both.
PointerList* ChildrenOf(SymbolInstance* group) {
    GroupSymbol* g = AsGroupSymbol(group);
    return g != nullptr ? &g->children : nullptr;
}

SymbolInstance* ChildAt(const PointerList* list, LONG index) {
    return static_cast<SymbolInstance*>(GetPointerAt(list, index));
}

// Groups and graphs draw only their children: the pen and brush every symbol starts with
// go back to their tables.
void DropPenAndBrush(SymbolInstance* symbol) {
    // AsGroupSymbol and ChildrenOf go by this bit: until it is set, they answer null even for a
    // record that has room for the list.
    symbol->kind |= SYMBOL_KIND_CHILDREN;
    if (symbol->pen != nullptr)
        ReleasePen(symbol->pen);
    if (symbol->brush != nullptr)
        ReleaseBrush(symbol->brush);
    symbol->pen = nullptr;
    symbol->brush = nullptr;
}

void MarkGroupModified(SymbolInstance* group) {
    group->state |= SYMBOL_STATE_MODIFIED;
}

// A child that takes no part in links: links are inserted after the run of these.
bool IsPlainDrawing(const SymbolInstance* child) {
    // A link can pass this test too, as long as it has no object and no links of its own; it then
    // counts as part of the leading run.
    return child->object == nullptr && child->links == nullptr && AsGroupSymbol(child) == nullptr;
}

// Searches from the list's own cursor, not from the start, and leaves the cursor on the child it
// returns, so calling again goes on to the next match. Rewind the list first to search all of it.
// An empty entry ends the search just as the end of the list does.
SymbolInstance* FindChildOfClass(PointerList* children, DWORD classId, bool forward) {
    if (children == nullptr)
        return nullptr;
    for (;;) {
        auto* child = static_cast<SymbolInstance*>(forward ? NextPointer(children) : PrevPointer(children));
        if (child == nullptr)
            return nullptr;
        if (!(child->state & SYMBOL_STATE_DELETED) && child->classId == classId)
            return child;
    }
}

// Frees depth first: an inner group's list is part of that group's record, so its children have to
// go before the record does. For a list of A and a group G holding B, the order is A, B, G. The
// symbol that owns the outermost list is not freed.
void FreeTree(PointerList* children) {
    for (LONG i = 0; i < children->count; ++i) {
        SymbolInstance* child = ChildAt(children, i);
        if (child == nullptr)
            continue;
        if (GroupSymbol* inner = AsGroupSymbol(child))
            FreeTree(&inner->children);
        FreeSymbolRecord(child);
    }
    ClearArray(children);
}

}  // namespace

GroupSymbol* AsGroupSymbol(SymbolInstance* symbol) {
    if (symbol == nullptr || !(symbol->kind & SYMBOL_KIND_CHILDREN))
        return nullptr;
    // The cast relies on head being the first member of the record, so that both pointers have the
    // same address.
    return reinterpret_cast<GroupSymbol*>(symbol);
}

const GroupSymbol* AsGroupSymbol(const SymbolInstance* symbol) {
    return AsGroupSymbol(const_cast<SymbolInstance*>(symbol));
}

GraphSymbol* AsGraphSymbol(SymbolInstance* symbol) {
    // The class alone is not enough: CreateGraph sets the children bit only after InitSymbol, and
    // before that a graph is not yet taken for one.
    if (symbol == nullptr || symbol->classId != SYMBOL_CLASS_GRAPH || !(symbol->kind & SYMBOL_KIND_CHILDREN))
        return nullptr;
    return reinterpret_cast<GraphSymbol*>(symbol);
}

// --- creation and destruction -------------------------------------------------------

SymbolInstance* CreateGroupSymbol() {
    SymbolInstance* group = CreateSymbol(SYMBOL_CLASS_GROUP, nullptr);
    if (group == nullptr)
        return nullptr;
    // The list is reached by a direct cast because the children bit is set only by DropPenAndBrush
    // on the next line; AsGroupSymbol would still give null here.
    InitPointerList(&reinterpret_cast<GroupSymbol*>(group)->children, 0, 2);
    DropPenAndBrush(group);
    return group;
}

SymbolInstance* CreateTemporaryGroup() {
    SymbolInstance* group = CreateGroupSymbol();
    if (group != nullptr)
        ReleaseLastSymbolId();
    return group;
}

SymbolInstance* CreateGraph(SIZE_T recordSize) {
    if (recordSize == 0)
        recordSize = sizeof(GraphSymbol);
    // A smaller block could not hold the lists and pointers that the code below and
    // AsGraphSymbol's callers use.
    if (recordSize < sizeof(GraphSymbol))
        return nullptr;
    auto* graph = static_cast<GraphSymbol*>(AllocBlock(recordSize));
    if (graph == nullptr)
        return nullptr;
    // The whole block is cleared, not just the graph's part, so fields a host appends start at
    // zero, as do root, document, windowDocument and model.
    std::memset(static_cast<void*>(graph), 0, recordSize);
    if (!InitSymbol(&graph->head, SYMBOL_CLASS_GRAPH, nullptr)) {
        FreeBlock(graph);
        return nullptr;
    }
    DropPenAndBrush(&graph->head);
    InitPointerList(&graph->children, 0, 200);
    InitPointerList(&graph->related, 0, 2);
    // Done last, so that whatever state the set-up above left behind is gone and a new graph
    // counts as unmodified.
    graph->head.state = 0;
    return &graph->head;
}

// The children are not freed: they belong to whoever deleted or moved them first.
int FreeGraph(SymbolInstance* graph) {
    GraphSymbol* g = AsGraphSymbol(graph);
    if (g == nullptr)
        return 0;
    // Both lists keep their entries outside the record, so they are cleared while it still exists.
    // The block goes last: g and graph are the same address, and neither may be used after it.
    ClearArray(&g->children);
    ClearArray(&g->related);
    ReleaseSymbolResources(graph);
    return FreeBlock(g);
}

// The children stay alive.
int DeleteGroupSymbol(SymbolInstance* group) {
    PointerList* children = ChildrenOf(group);
    if (children == nullptr)
        return 0;
    // Emptied before the symbol itself is deleted, so that no child is reached through it any
    // more.
    ClearArray(children);
    return DeleteSymbolDefault(group);
}

int DeleteGroupChildren(SymbolInstance* group) {
    PointerList* children = ChildrenOf(group);
    if (children == nullptr)
        return 0;
    // Each child leaves the list before it is deleted, so the list never holds a pointer to a
    // deleted symbol. Since index 0 is removed on each pass, the loop ends with the count at 0.
    while (children->count > 0) {
        SymbolInstance* child = ChildAt(children, 0);
        RemoveArrayElement(children, 0);
        DeleteSymbol(child);
    }
    return 1;
}

void FreeGroupData(SymbolInstance* group) {
    PointerList* children = ChildrenOf(group);
    if (children == nullptr)
        return;
    // Frees the records directly instead of going through DeleteSymbol, and does not descend:
    // FreeGroupTree is the one that walks into nested groups.
    while (children->count > 0) {
        SymbolInstance* child = ChildAt(children, 0);
        RemoveArrayElement(children, 0);
        FreeSymbolRecord(child);
    }
    ClearArray(children);
}

int FreeGroupTree(SymbolInstance* group) {
    PointerList* children = ChildrenOf(group);
    if (children == nullptr)
        return 0;
    FreeTree(children);
    return 1;
}

int FreeGraphTree(SymbolInstance* graph) {
    return AsGraphSymbol(graph) != nullptr ? FreeGroupTree(graph) : 0;
}

int DeleteGroupChild(ViewPort* view, SymbolInstance* group, SymbolInstance* child) {
    if (ChildrenOf(group) == nullptr || child == nullptr)
        return 0;
    // Hiding comes first, while the child still has its parent, its place in the list and its own
    // children. The result of the removal is not looked at, so a child that was not listed is
    // deleted as well.
    HideSymbol(view, child);
    RemoveGroupChild(group, child);
    if (AsGroupSymbol(child) != nullptr)
        DeleteGroupChildren(child);
    DeleteSymbol(child);
    return 1;
}

// --- the children list --------------------------------------------------------------

void RewindSymbolChildren(SymbolInstance* group) {
    if (PointerList* children = ChildrenOf(group))
        RewindArray(children);
}

// The cursor lives in the list, so two walks over one group share it. An inner walk belongs
// between PushGroupCursor and PopGroupCursor, or it moves the outer one along.
SymbolInstance* NextSymbolChild(SymbolInstance* group) {
    PointerList* children = ChildrenOf(group);
    return children != nullptr ? static_cast<SymbolInstance*>(NextPointer(children)) : nullptr;
}

SymbolInstance* PrevSymbolChild(SymbolInstance* group) {
    PointerList* children = ChildrenOf(group);
    return children != nullptr ? static_cast<SymbolInstance*>(PrevPointer(children)) : nullptr;
}

SymbolInstance* GetCurrentSymbolChild(SymbolInstance* group) {
    PointerList* children = ChildrenOf(group);
    return children != nullptr ? static_cast<SymbolInstance*>(GetCurrentPointer(children)) : nullptr;
}

int SeekGroupChild(SymbolInstance* group, SymbolInstance* child) {
    PointerList* children = ChildrenOf(group);
    if (children == nullptr || child == nullptr)
        return 0;
    return SeekPointerInList(children, child) > 0 ? 1 : 0;
}

LONG IndexOfGroupChild(SymbolInstance* group, SymbolInstance* child) {
    PointerList* children = ChildrenOf(group);
    // The insertion functions take the -1 for a missing group or child as "no such reference".
    return children != nullptr && child != nullptr ? IndexOfPointer(children, child) : -1;
}

int PushGroupCursor(SymbolInstance* group) {
    PointerList* children = ChildrenOf(group);
    return children != nullptr ? PushArrayCursor(children) : 0;
}

int PopGroupCursor(SymbolInstance* group) {
    PointerList* children = ChildrenOf(group);
    return children != nullptr ? PopArrayCursor(children) : 0;
}

int ReserveGroupChildren(SymbolInstance* group, LONG count) {
    PointerList* children = ChildrenOf(group);
    return children != nullptr ? ReserveArray(children, count) : 0;
}

int ShrinkGroupChildren(SymbolInstance* group) {
    PointerList* children = ChildrenOf(group);
    return children != nullptr ? ShrinkArray(children) : 0;
}

LONG CountSymbolChildren(SymbolInstance* group) {
    PointerList* children = ChildrenOf(group);
    return children != nullptr ? children->count : 0;
}

LONG CountGraphChildren(SymbolInstance* graph) {
    return CountSymbolChildren(graph);
}

LONG CountSelectedChildren(SymbolInstance* group) {
    PointerList* children = ChildrenOf(group);
    if (children == nullptr)
        return 0;
    LONG selected = 0;
    // Goes by index and leaves the cursor alone, so it can be called in the middle of a
    // NextSymbolChild walk.
    for (LONG i = 0; i < children->count; ++i) {
        if (ChildAt(children, i)->display & SYMBOL_SELECTED)
            ++selected;
    }
    return selected;
}

int HasSelectedChild(SymbolInstance* group) {
    return CountSelectedChildren(group) > 0 ? 1 : 0;
}

SymbolInstance* GetOnlySelectedChild(SymbolInstance* group) {
    PointerList* children = ChildrenOf(group);
    if (children == nullptr)
        return nullptr;
    SymbolInstance* only = nullptr;
    for (LONG i = 0; i < children->count; ++i) {
        SymbolInstance* child = ChildAt(children, i);
        if (!(child->display & SYMBOL_SELECTED))
            continue;
        // A second selected child settles it: none and several both give null, and only exactly
        // one is returned.
        if (only != nullptr)
            return nullptr;
        only = child;
    }
    return only;
}

// --- low-level insertion ------------------------------------------------------------

int AppendSymbolChild(SymbolInstance* group, SymbolInstance* child) {
    PointerList* children = ChildrenOf(group);
    if (children == nullptr || child == nullptr)
        return 0;
    // Already listed counts as success, but the group is not marked modified, since its list stays
    // as it was. The search makes each append cost time in proportion to the list.
    if (IndexOfPointer(children, child) >= 0)
        return 1;
    if (!AppendPointer(children, child))
        return 0;
    MarkGroupModified(group);
    return 1;
}

int InsertSymbolChildAt(SymbolInstance* group, LONG index, SymbolInstance* child) {
    PointerList* children = ChildrenOf(group);
    if (children == nullptr || child == nullptr)
        return 0;
    // The list is not searched for the child, so the caller must know that it is not listed yet.
    if (!InsertPointer(children, index, child))
        return 0;
    MarkGroupModified(group);
    return 1;
}

int InsertSymbolChildBefore(SymbolInstance* group, SymbolInstance* reference, SymbolInstance* child) {
    const LONG index = IndexOfGroupChild(group, reference);
    // With children A, B, C and reference B the child goes to index 1 here and to index 2 in
    // InsertSymbolChildAfter; after C it goes to index 3, the end of the list.
    return index < 0 ? AppendSymbolChild(group, child) : InsertSymbolChildAt(group, index, child);
}

int InsertSymbolChildAfter(SymbolInstance* group, SymbolInstance* reference, SymbolInstance* child) {
    const LONG index = IndexOfGroupChild(group, reference);
    return index < 0 ? AppendSymbolChild(group, child) : InsertSymbolChildAt(group, index + 1, child);
}

int InsertLinkChild(SymbolInstance* group, SymbolInstance* link) {
    PointerList* children = ChildrenOf(group);
    if (children == nullptr || link == nullptr || !(link->kind & SYMBOL_KIND_LINK))
        return 0;
    LONG index = 0;
    // With plain drawings P0 and P1 followed by an object symbol, the link goes to index 2. If
    // that link is itself plain, the next one goes to 3, behind it; if not, the next goes to 2
    // again, in front of it. When all children are plain, the index is the count and the link goes
    // to the end.
    while (index < children->count && IsPlainDrawing(ChildAt(children, index)))
        ++index;
    return InsertSymbolChildAt(group, index, link);
}

int RemoveSymbolChild(SymbolInstance* group, SymbolInstance* child) {
    PointerList* children = ChildrenOf(group);
    if (children == nullptr || child == nullptr || !RemovePointer(children, child))
        return 0;
    MarkGroupModified(group);
    return 1;
}

int RemoveCurrentSymbolChild(SymbolInstance* group) {
    PointerList* children = ChildrenOf(group);
    if (children == nullptr || GetCurrentPointer(children) == nullptr)
        return 0;
    RemoveCurrentArrayElement(children);
    MarkGroupModified(group);
    return 1;
}

// --- tree insertion -----------------------------------------------------------------

namespace {

// The insertion has already run as the third argument when this is entered. If it failed, the
// child keeps its old parent. If AppendSymbolChild found the child listed already, the result is
// still 1, so the parent is set and the child marked even then.
int Adopt(SymbolInstance* group, SymbolInstance* child, int inserted) {
    if (!inserted)
        return 0;
    child->parent = group;
    MarkSymbolModified(child);
    return 1;
}

}  // namespace

int AddGroupChild(SymbolInstance* group, SymbolInstance* child) {
    return Adopt(group, child, AppendSymbolChild(group, child));
}

int AddNewGroupChild(SymbolInstance* group, SymbolInstance* child) {
    // For a symbol that is no group the count is 0 and InsertSymbolChildAt refuses it, so no test
    // is needed here.
    return Adopt(group, child, InsertSymbolChildAt(group, CountSymbolChildren(group), child));
}

int InsertGroupChildAt(SymbolInstance* group, LONG index, SymbolInstance* child) {
    return Adopt(group, child, InsertSymbolChildAt(group, index, child));
}

int InsertGroupChildBefore(SymbolInstance* group, SymbolInstance* reference, SymbolInstance* child) {
    return Adopt(group, child, InsertSymbolChildBefore(group, reference, child));
}

int InsertGroupChildAfter(SymbolInstance* group, SymbolInstance* reference, SymbolInstance* child) {
    return Adopt(group, child, InsertSymbolChildAfter(group, reference, child));
}

int InsertLinkIntoGroup(SymbolInstance* group, SymbolInstance* link) {
    return Adopt(group, link, InsertLinkChild(group, link));
}

tq::LinkInsertion::LinkInsertion(SymbolInstance* group) : group_(group) {
    PointerList* children = ChildrenOf(group);
    single_ = children == nullptr;
    // For children P0, a plain link, P1 and an object symbol, run_ ends at 3 and the map holds P0
    // at 0 and P1 at 2. Links are left out of the map because Add treats an end on a link
    // separately. Without a children list single_ is set and the loop never starts.
    for (; !single_ && run_ < children->count && IsPlainDrawing(ChildAt(children, run_)); ++run_) {
        if (!(ChildAt(children, run_)->kind & SYMBOL_KIND_LINK))
            runShapes_.emplace(ChildAt(children, run_), run_);
    }
}

tq::LinkInsertion::~LinkInsertion() {
    // Links still waiting are listed at the latest here, so the group must outlive the batch.
    Flush();
}

void tq::LinkInsertion::Add(SymbolInstance* link) {
    if (link == nullptr || !(link->kind & SYMBOL_KIND_LINK))
        return;
    // The link's ends must be set before it is added, since they decide where it and the later
    // links go.
    for (DWORD handle : {GetLinkStartHandle(link), GetLinkEndHandle(link)}) {
        SymbolInstance* end = single_ ? nullptr : SymbolFromHandle(handle);
        if (end == nullptr)
            continue;
        // A link ending on a link the batch holds may have made that one no longer plain.
        if (end->kind & SYMBOL_KIND_LINK) {
            Flush();
            single_ = true;
            break;
        }
        // A plain drawing of the run that the link has just joined ends the run there: what
        // came before goes where the run ended, later links before that drawing.
        const auto at = runShapes_.find(end);
        // A drawing at or beyond run_ cannot shorten the run. With run_ at 3 and a link from P1 to
        // P0, the first end flushes the waiting links at 3 and sets run_ to 1; the second finds
        // nothing waiting and lowers it to 0.
        if (at != runShapes_.end() && at->second < run_) {
            Flush();
            run_ = at->second;
        }
    }
    if (single_) {
        InsertLinkIntoGroup(group_, link);
        return;
    }
    link->parent = group_;
    // Whether the link is plain is recorded now, because a later link may end on it before the
    // block is placed.
    pending_.push_back({link, IsPlainDrawing(link)});
}

void tq::LinkInsertion::Flush() {
    PointerList* children = ChildrenOf(group_);
    if (pending_.empty() || children == nullptr)
        return;
    // As each was plain when it came: a later link may end on an earlier one.
    std::vector<SymbolInstance*> block;
    // Builds the order that single insertions would give. Say run_ is 2, the children are P0, P1,
    // O, and links a, b, c, d wait, of which a and c are plain: the block becomes a, c, d, b, and
    // the list P0, P1, a, c, d, b, O.
    LONG plain = 0;
    for (const Pending& p : pending_)
        if (p.plain) {
            block.push_back(p.link);
            ++plain;
        }
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it)
        if (!it->plain)
            block.push_back(it->link);
    pending_.clear();
    const LONG count = children->count, added = static_cast<LONG>(block.size());
    // Room for the whole block is asked for before the list is touched, so a refusal leaves the
    // children in their order.
    if (!ReserveArray(children, count + added))
        return;
    // The empty entries only raise the count, so that the shift below has places to write to.
    for (LONG i = 0; i < added; ++i)
        AppendPointer(children, nullptr);
    // Runs from the back, so that no entry is overwritten before it has been moved on. In the
    // example above, O goes from index 2 to 6.
    for (LONG i = count - 1; i >= run_; --i)
        SetPointerAt(children, i + added, GetPointerAt(children, i));
    for (LONG i = 0; i < added; ++i) {
        SetPointerAt(children, run_ + i, block[i]);
        // Passing 1 skips the insertion test: the link is in its place already and only needs its
        // parent and its modified mark.
        Adopt(group_, block[i], 1);
    }
    MarkGroupModified(group_);
    // Later plain links go after these, the others before them.
    run_ += plain;
}

// The child keeps its parent reference, so that an undo can put it back where it was.
int RemoveGroupChild(SymbolInstance* group, SymbolInstance* child) {
    if (ChildrenOf(group) == nullptr || child == nullptr)
        return 0;
    // The child is marked even if the group turns out not to list it; the result tells whether
    // anything was removed.
    MarkSymbolModified(child);
    return RemoveSymbolChild(group, child);
}

int RemoveCurrentGroupChild(SymbolInstance* group) {
    // Fetched before the removal, since afterwards the cursor no longer leads to this child.
    SymbolInstance* child = GetCurrentSymbolChild(group);
    if (child == nullptr)
        return 0;
    MarkSymbolModified(child);
    return RemoveCurrentSymbolChild(group);
}

// --- searching and purging ----------------------------------------------------------

SymbolInstance* FindGraphChildOfClass(SymbolInstance* graph, DWORD classId) {
    // A symbol without a children list gives a null list, which the search answers with null.
    return FindChildOfClass(ChildrenOf(graph), classId, true);
}

SymbolInstance* FindPrevGraphChildOfClass(SymbolInstance* graph, DWORD classId) {
    return FindChildOfClass(ChildrenOf(graph), classId, false);
}

SymbolInstance* FindNextChildOfClass(PointerList* children, DWORD classId) {
    return FindChildOfClass(children, classId, true);
}

SymbolInstance* FindPrevChildOfClass(PointerList* children, DWORD classId) {
    return FindChildOfClass(children, classId, false);
}

int InsertPointerAt(PointerList* list, LONG index, void* pointer) {
    return list != nullptr ? InsertPointer(list, index, pointer) : 0;
}

int PurgeDeadSymbols(PointerList* list) {
    if (list == nullptr)
        return 0;
    // Goes from last to first: a removal moves only entries already looked at. Going forward over
    // A, dead, dead, B, removing index 1 would move the second dead entry there and the walk would
    // step past it.
    for (LONG i = list->count - 1; i >= 0; --i) {
        if (!IsLiveSymbol(GetPointerAt(list, i)))
            RemoveArrayElement(list, i);
    }
    return 1;
}
