// Merged chains: one model object shown by several symbols of one graph. The head holds the
// object; the members follow it in the order they joined and carry the same object. Chains
// exist only for classes that can merge, whose class data starts with the head and next
// references. Deleted symbols (deleted for an undo) stay in their chain and are skipped by
// the walks and counts of live symbols. Missing arguments and classes that cannot merge
// leave everything unchanged; the getters give none or 0.
#pragma once

#include "diagram/symbol.h"

// The class data a mergeable class starts with.
struct MergedSymbol {
    SymbolInstance head;
    SymbolInstance* chainHead;  // for a member, the head of its chain
    SymbolInstance* next;       // the next member, or none for the last
};

int IsMergeableSymbol(const SymbolInstance* symbol);
SymbolInstance* ChainHead(SymbolInstance* symbol);
SymbolInstance* LastChainMember(SymbolInstance* symbol);
SymbolInstance* NextLiveChainMember(SymbolInstance* symbol);
SymbolInstance* PrevChainMember(SymbolInstance* member);
SymbolInstance* FirstLiveChainMember(SymbolInstance* symbol);
int CountChainMembers(SymbolInstance* symbol, int includeDeleted);
// 0 while fewer than two symbols of the chain are live.
int ChainMemberNumber(SymbolInstance* symbol);
SymbolInstance* GetMergedChainMember(SymbolInstance* symbol, int n);
// Appends " : n" for a symbol with a number.
void AppendChainNumber(std::string* buffer, SymbolInstance* symbol);
void JoinMergedSymbols(SymbolInstance* graph, SymbolInstance* head, SymbolInstance* symbol);
// A leaving head hands the object and the chain to the next member.
void UnjoinMergedSymbol(SymbolInstance* symbol);
// A copy of the symbol that joins its chain; the caller places it in a group.
SymbolInstance* CreateMergedCopy(GraphWindowDocument* document, SymbolInstance* symbol, const LogRect* rect);
// Before a chain symbol is deleted for an undo: its links go to a live symbol of the chain.
void DetachChainLinks(ViewPort* view, SymbolInstance* symbol);
void HandOverChainLinks(GraphWindowDocument* document, SymbolInstance* target, SymbolInstance* symbol);

// Walks over the members after the head.
void SelectChainMembers(ViewPort* view, SymbolInstance* head);
void ShowChainMembers(ViewPort* view, SymbolInstance* symbol);
void HideChainMembers(ViewPort* view, SymbolInstance* symbol);
void FitChainMembers(ViewPort* view, SymbolInstance* head, int flag);
int HasVisibleChainMember(SymbolInstance* head);
void RepaintChain(ViewPort* view, SymbolInstance* symbol, int includeHead);
void DeleteChainMembers(ViewPort* view, SymbolInstance* group, SymbolInstance* head);
