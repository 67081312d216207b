/*
 * Ties symbols that show one model object into a singly linked chain and keeps it whole while
 * symbols join, leave, are copied or hand over their links. Display flags tell head from member,
 * next gives the order and chainHead leads a member back. JoinMergedSymbols and UnjoinMergedSymbol
 * keep these in step, and the getters and walks rely on that. A symbol deleted for an undo keeps
 * its place, so code that needs a live one tests the state itself. DetachChainLinks has to run
 * while the symbol is still in its chain, as it looks there for the links' new owner.
 */
#include "diagram/merged_chains.h"

#include <vector>

#include "diagram/graph_window_document.h"
#include "diagram/groups.h"
#include "diagram/link_bindings.h"
#include "diagram/links.h"
#include "diagram/model_object_calls.h"
#include "diagram/model_objects.h"
#include "diagram/object_symbols.h"
#include "diagram/selection_layout.h"
#include "diagram/symbols/symbol_attributes.h"

namespace {

constexpr DWORD kChainFlags = SYMBOL_CHAIN_HEAD | SYMBOL_CHAIN_MEMBER;

// The cast holds only for mergeable classes, whose instances start with a MergedSymbol, so the
// chain fields are reached through this check.
MergedSymbol* AsMerged(SymbolInstance* symbol) {
    return IsMergeableSymbol(symbol) ? reinterpret_cast<MergedSymbol*>(symbol) : nullptr;
}

SymbolInstance* NextOf(SymbolInstance* symbol) {
    MergedSymbol* merged = AsMerged(symbol);
    return merged != nullptr ? merged->next : nullptr;
}

bool IsLive(const SymbolInstance* symbol) {
    return !(symbol->state & SYMBOL_STATE_DELETED);
}

bool IsVisible(const SymbolInstance* symbol) {
    return !(symbol->display & SYMBOL_HIDDEN);
}

bool InChain(const SymbolInstance* symbol) {
    return symbol != nullptr && (symbol->display & kChainFlags) != 0;
}

// Chains are short; the bound keeps a broken chain from hanging the editor.
constexpr int kLongestChain = 100000;

// The members after the head of the symbol's chain, for the head-taking walks and others.
template <typename Visit>
void ForEachMember(SymbolInstance* head, Visit visit) {
    SymbolInstance* member = NextOf(head);
    for (int i = 0; member != nullptr && i < kLongestChain; ++i) {
        // Taken before the visit, so the walk goes on even if the visitor changes the member's own
        // next.
        SymbolInstance* next = NextOf(member);
        visit(member);
        member = next;
    }
}

// The graph a symbol lies in, through the groups between; its parent when no graph is found.
SymbolInstance* GraphOf(SymbolInstance* symbol) {
    SymbolInstance* at = symbol->parent;
    for (int depth = 0; at != nullptr && depth < 256; ++depth, at = at->parent) {
        if (AsGraphSymbol(at) != nullptr)
            return at;
    }
    return symbol->parent;
}

SymbolInstance* HeadWithFlag(SymbolInstance* head) {
    return head != nullptr && (head->display & SYMBOL_CHAIN_HEAD) && AsMerged(head) != nullptr ? head
                                                                                               : nullptr;
}

}  // namespace

int IsMergeableSymbol(const SymbolInstance* symbol) {
    const SymbolClassRecord* cls = GetSymbolClassOfSymbol(symbol);
    return cls != nullptr && cls->canMerge ? 1 : 0;
}

// A head answers itself and a symbol outside a chain gives none. A member whose chainHead is not
// set also answers itself, so callers still get a symbol to start from.
SymbolInstance* ChainHead(SymbolInstance* symbol) {
    if (symbol == nullptr)
        return nullptr;
    if (symbol->display & SYMBOL_CHAIN_HEAD)
        return symbol;
    if (symbol->display & SYMBOL_CHAIN_MEMBER) {
        MergedSymbol* merged = AsMerged(symbol);
        return merged != nullptr && merged->chainHead != nullptr ? merged->chainHead : symbol;
    }
    return nullptr;
}

// Needs no chain flags: a lone mergeable symbol is its own last member, which lets
// JoinMergedSymbols hang the first member straight on the head.
SymbolInstance* LastChainMember(SymbolInstance* symbol) {
    if (AsMerged(symbol) == nullptr)
        return nullptr;
    SymbolInstance* last = symbol;
    for (int i = 0; NextOf(last) != nullptr && i < kLongestChain; ++i)
        last = NextOf(last);
    return last;
}

// Looks only after the symbol, without wrapping round to the head: in a live chain H, A, B, A
// gives B and B gives none.
SymbolInstance* NextLiveChainMember(SymbolInstance* symbol) {
    if (!InChain(symbol))
        return nullptr;
    SymbolInstance* member = NextOf(symbol);
    for (int i = 0; member != nullptr && i < kLongestChain; ++i, member = NextOf(member)) {
        if (IsLive(member))
            return member;
    }
    return nullptr;
}

// The chain has no backward references, so the predecessor is found by walking from the head until
// next is the member.
SymbolInstance* PrevChainMember(SymbolInstance* member) {
    if (member == nullptr || !(member->display & SYMBOL_CHAIN_MEMBER))
        return nullptr;
    SymbolInstance* at = ChainHead(member);
    for (int i = 0; at != nullptr && i < kLongestChain; ++i, at = NextOf(at)) {
        if (NextOf(at) == member)
            return at;
    }
    return nullptr;
}

// A live head wins, even when it is the symbol asked about. Past a deleted head the symbol itself
// is skipped, so a member about to be deleted gets another one.
SymbolInstance* FirstLiveChainMember(SymbolInstance* symbol) {
    SymbolInstance* head = ChainHead(symbol);
    if (head == nullptr)
        return nullptr;
    if (IsLive(head))
        return head;
    SymbolInstance* found = nullptr;
    ForEachMember(head, [&](SymbolInstance* member) {
        if (found == nullptr && member != symbol && IsLive(member))
            found = member;
    });
    return found;
}

int CountChainMembers(SymbolInstance* symbol, int includeDeleted) {
    SymbolInstance* head = ChainHead(symbol);
    if (head == nullptr)
        return 0;
    int count = includeDeleted || IsLive(head) ? 1 : 0;
    ForEachMember(head, [&](SymbolInstance* member) {
        if (includeDeleted || IsLive(member))
            ++count;
    });
    return count;
}

// Numbers run over live symbols in chain order, so a deletion closes the gap: a live head, a
// deleted member and two live ones give 1, 0, 2 and 3.
int ChainMemberNumber(SymbolInstance* symbol) {
    SymbolInstance* head = ChainHead(symbol);
    if (head == nullptr || CountChainMembers(head, 0) < 2)
        return 0;
    if (symbol == head)
        return IsLive(head) ? 1 : 0;
    if (!IsLive(symbol))
        return 0;
    int number = IsLive(head) ? 1 : 0, found = 0;
    ForEachMember(head, [&](SymbolInstance* member) {
        if (found != 0 || !IsLive(member))
            return;
        ++number;
        if (member == symbol)
            found = number;
    });
    return found;
}

// Position 1 is the head, live or not; from 2 on, live members count. With the first member
// deleted, n = 2 gives the second member. A number past the end gives none.
SymbolInstance* GetMergedChainMember(SymbolInstance* symbol, int n) {
    SymbolInstance* head = ChainHead(symbol);
    if (head == nullptr || n <= 0)
        return nullptr;
    if (n == 1)
        return head;
    int count = 1;
    SymbolInstance* found = nullptr;
    ForEachMember(head, [&](SymbolInstance* member) {
        if (found == nullptr && IsLive(member) && ++count == n)
            found = member;
    });
    return found;
}

void AppendChainNumber(std::string* buffer, SymbolInstance* symbol) {
    const int number = ChainMemberNumber(symbol);
    if (buffer != nullptr && number > 0)
        buffer->append(" : ").append(std::to_string(number));
}

// The symbol goes to the end of the chain. Its own next is left as it is, so it must come without
// followers, and head must be a chain's head or a symbol in no chain yet, as it gets the head flag
// here.
void JoinMergedSymbols(SymbolInstance* graph, SymbolInstance* head, SymbolInstance* symbol) {
    MergedSymbol* joining = AsMerged(symbol);
    if (graph == nullptr || head == nullptr || joining == nullptr || symbol == head ||
        AsMerged(head) == nullptr)
        return;
    AsMerged(LastChainMember(head))->next = symbol;
    joining->chainHead = head;
    symbol->display = (symbol->display | SYMBOL_CHAIN_MEMBER) & ~static_cast<DWORD>(SYMBOL_CHAIN_HEAD);
    head->display = (head->display | SYMBOL_CHAIN_HEAD) & ~static_cast<DWORD>(SYMBOL_CHAIN_MEMBER);
}

// Takes a chained symbol out and leaves it without object, next or chain flags. A head with a
// follower passes its role on; a member is cut out by joining its neighbours. When H leaves H, A,
// B, A becomes the head and B's chainHead points to A.
void UnjoinMergedSymbol(SymbolInstance* symbol) {
    MergedSymbol* leaving = AsMerged(symbol);
    if (leaving == nullptr)
        return;
    if ((symbol->display & SYMBOL_CHAIN_HEAD) && leaving->next != nullptr) {
        SymbolInstance* heir = leaving->next;
        MergedSymbol* next = AsMerged(heir);
        // The next member shows the object from now on, bound as its graph binds symbols. A
        // head already unbound by its caller still leaves the object to the chain, which
        // carries it in every member.
        GraphicObject* object = symbol->object;
        if (object == nullptr && IsModelObjectHandleValid(heir->object))
            object = heir->object;
        if (object != nullptr && symbol->parent != nullptr) {
            // Detaching zeroes the id, so it is saved for the heir first.
            const DWORD objectId = symbol->objectId;
            DetachSymbolFromObject(symbol);
            if (IsModelObjectHandleValid(object)) {
                MoveSymbolToObject(object, heir, GraphOf(symbol));
            } else {
                heir->object = object;
                heir->objectId = objectId;
            }
        }
        next->chainHead = nullptr;
        heir->display &= ~static_cast<DWORD>(SYMBOL_CHAIN_MEMBER);
        // An heir with no follower is left alone and carries no chain flag at all.
        if (next->next != nullptr)
            heir->display |= SYMBOL_CHAIN_HEAD;
        ForEachMember(heir, [heir](SymbolInstance* member) { AsMerged(member)->chainHead = heir; });
        // Also reached when the hand-over above was skipped for want of an object or a parent;
        // detaching a second time changes nothing.
        DetachSymbolFromObject(symbol);
        symbol->display &= ~static_cast<DWORD>(SYMBOL_CHAIN_HEAD);
        leaving->next = nullptr;
        return;
    }
    if (!(symbol->display & SYMBOL_CHAIN_MEMBER))
        return;
    if (SymbolInstance* previous = PrevChainMember(symbol)) {
        AsMerged(previous)->next = leaving->next;
        // Once its last member has gone the head stands alone and stops being a head.
        if ((previous->display & SYMBOL_CHAIN_HEAD) && AsMerged(previous)->next == nullptr)
            previous->display &= ~static_cast<DWORD>(SYMBOL_CHAIN_HEAD);
    }
    DetachSymbolFromObject(symbol);
    symbol->display &= ~static_cast<DWORD>(SYMBOL_CHAIN_MEMBER);
    leaving->chainHead = nullptr;
    leaving->next = nullptr;
}

SymbolInstance* CreateMergedCopy(GraphWindowDocument* document, SymbolInstance* symbol, const LogRect* rect) {
    if (AsMerged(symbol) == nullptr)
        return nullptr;
    // A new symbol may take the slot of one an undo still lists: the pending change ends first.
    if (document != nullptr)
        CommitUndoRecords(&document->undo);
    const SymbolClassRecord* cls = GetSymbolClassOfSymbol(symbol);
    if (cls->ops.CopyConstruct == nullptr)
        return nullptr;
    SymbolInstance* copy = cls->ops.CopyConstruct(document, symbol, nullptr, nullptr, 0);
    if (copy == nullptr)
        return nullptr;
    SymbolInstance* head = ChainHead(symbol);
    // The first copy of an unchained symbol makes that symbol the head; a copy of a member goes
    // under the member's head.
    JoinMergedSymbols(document != nullptr ? document->graph : nullptr, head != nullptr ? head : symbol, copy);
    CopySymbolAttributes(copy, symbol);
    if (rect != nullptr)
        copy->rect = *rect;
    return copy;
}

// The links need another live symbol: for a head the next live member, for a member the head, or
// the first other live member if the head is deleted. If there is none, the links stay where they
// are.
void DetachChainLinks(ViewPort* view, SymbolInstance* symbol) {
    if (!InChain(symbol))
        return;
    auto* document = view != nullptr && view->ownerWindow != nullptr
                         ? static_cast<GraphWindowDocument*>(GetWindowData(view->ownerWindow))
                         : nullptr;
    SymbolInstance* target = nullptr;
    if (symbol->display & SYMBOL_CHAIN_HEAD) {
        target = NextLiveChainMember(symbol);
    } else {
        SymbolInstance* head = ChainHead(symbol);
        target = head != nullptr && !IsLive(head) ? FirstLiveChainMember(symbol) : head;
    }
    if (target != nullptr && target != symbol)
        HandOverChainLinks(document, target, symbol);
    RepaintChain(view, symbol, 1);
}

void HandOverChainLinks(GraphWindowDocument* document, SymbolInstance* target, SymbolInstance* symbol) {
    if (target == nullptr || symbol == nullptr || symbol->links == nullptr)
        return;
    ViewPort* view = GetDocumentViewPort(document);
    // A device context is acquired only if the view has none, and only that one is given back at
    // the end.
    const bool acquired = view != nullptr && view->context.dc == nullptr && EnsureViewDC(view);
    // Reattaching a link may change the symbol's own list, so the links are copied out before the
    // first one moves.
    std::vector<SymbolInstance*> links;
    for (LONG i = 0; i < symbol->links->count; ++i)
        links.push_back(static_cast<SymbolInstance*>(GetPointerAt(symbol->links, i)));
    LogRect bounds;
    GetSymbolBounds(target, &bounds);
    POINT centre;
    GetLogRectCentre(&centre, &bounds);
    for (SymbolInstance* link : links) {
        const int first = GetLinkStartHandle(link) == symbol->handle ? 1 : 0;
        ReattachLinkEndSymbol(document, link, target, &centre, first, 1);
        UpdateLinkEnds(document, view, link, 0, 1);
    }
    if (acquired)
        DetachViewDC(view);
}

// --- walks --------------------------------------------------------------------------

void SelectChainMembers(ViewPort* view, SymbolInstance* head) {
    ForEachMember(HeadWithFlag(head), [view](SymbolInstance* member) {
        if (IsLive(member) && IsVisible(member))
            SelectSymbol(view, member);
    });
}

void ShowChainMembers(ViewPort* view, SymbolInstance* symbol) {
    // Starts from any symbol of the chain, but the head itself is left to the caller.
    ForEachMember(InChain(symbol) ? ChainHead(symbol) : nullptr, [view](SymbolInstance* member) {
        if (!IsLive(member))
            return;
        if (IsVisible(member))
            DrawSymbolIfVisible(view, member);
        else
            ShowSymbol(view, member);
    });
}

void HideChainMembers(ViewPort* view, SymbolInstance* symbol) {
    ForEachMember(InChain(symbol) ? ChainHead(symbol) : nullptr,
                  [view](SymbolInstance* member) { HideSymbol(view, member); });
}

void FitChainMembers(ViewPort* view, SymbolInstance* head, int flag) {
    ForEachMember(HeadWithFlag(head),
                  [view, flag](SymbolInstance* member) { FitSymbol(view, member, flag); });
}

int HasVisibleChainMember(SymbolInstance* head) {
    int visible = 0;
    ForEachMember(HeadWithFlag(head), [&](SymbolInstance* member) {
        if (IsVisible(member))
            visible = 1;
    });
    return visible;
}

void RepaintChain(ViewPort* view, SymbolInstance* symbol, int includeHead) {
    SymbolInstance* head = InChain(symbol) ? ChainHead(symbol) : nullptr;
    if (head == nullptr || view == nullptr)
        return;
    if (includeHead && IsLive(head) && IsVisible(head))
        DrawSymbolIfVisible(view, head);
    ForEachMember(head, [view](SymbolInstance* member) {
        if (IsLive(member) && IsVisible(member))
            DrawSymbolIfVisible(view, member);
    });
}

void DeleteChainMembers(ViewPort* view, SymbolInstance* group, SymbolInstance* head) {
    if (HeadWithFlag(head) == nullptr)
        return;
    // Takes the member right after the head until none is left: H, A, B becomes H, B and then H.
    // The loop tests next, as the last unjoin clears the head flag.
    for (int i = 0; NextOf(head) != nullptr && i < kLongestChain; ++i) {
        SymbolInstance* member = NextOf(head);
        // Unjoining first keeps the chain from pointing at a deleted symbol and clears the
        // member's object reference, so the object stays with the head.
        UnjoinMergedSymbol(member);
        DeleteGroupChild(view, group, member);
        // A member that could not leave would come back forever.
        if (NextOf(head) == member)
            break;
    }
}
