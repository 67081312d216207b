// Commands that size, align, order, group, lock and hide the selection.
#include "diagram/graph_editor/graph_editor_command_context.h"
#include "diagram/graph_editor/graph_editor_tools.h"
#include "diagram/groups.h"
#include "diagram/selection_layout.h"
#include "diagram/symbols/symbol_sets.h"

namespace {

// The device context is held around the whole operation, so that drawing many symbols shares one
// context.
void ApplyToSelection(const GraphCommand& c, int operation) {
    tq::ViewDCHold dc(c.view);
    ApplyOperationToObjects(c.graph, c.port, FILTER_SELECTED, operation, 0, nullptr);
}

// For commands that choose their symbols by state, such as locked or hidden, whatever the
// selection is.
void Apply(const GraphCommand& c, int filter, int operation) {
    tq::ViewDCHold dc(c.view);
    ApplyOperationToObjects(c.graph, c.port, filter, operation, 0, nullptr);
}

// The graph must be a group symbol; callers rely on GraphEdtOnCommand having turned away a null
// graph.
PointerList* ChildrenOf(SymbolInstance* graph) {
    return &AsGroupSymbol(graph)->children;
}

SymbolInstance* ChildAt(SymbolInstance* graph, LONG i) {
    return static_cast<SymbolInstance*>(GetPointerAt(ChildrenOf(graph), i));
}

bool IsSelected(const SymbolInstance* s) {
    return s != nullptr && (s->display & SYMBOL_SELECTED) != 0;
}

// Bring to front (toBack 0) or send to back: the selection keeps its own order.
void Restack(const GraphCommand& c, bool toBack) {
    // Restacking makes no undo record of its own, so earlier ones are committed first.
    CommitUndoRecords(&c.document->undo);
    tq::ViewDCHold dc(c.view);
    // A copied list, so removing children from the graph does not disturb the walk.
    const std::vector<SymbolInstance*> moving = tq::SelectedChildren(c.graph);
    for (SymbolInstance* s : moving)
        RemoveGroupChild(c.graph, s);
    if (toBack) {
        // Inserting at 0 reverses the order, so the walk runs backwards. With A, B, C, D and B and
        // D selected, D goes in first and then B, giving B, D, A, C. To the front, the same
        // selection gives A, C, B, D.
        for (auto it = moving.rbegin(); it != moving.rend(); ++it) {
            InsertGroupChildAt(c.graph, 0, *it);
            DrawSymbolIfVisible(c.port, *it);
        }
    } else {
        for (SymbolInstance* s : moving) {
            AddGroupChild(c.graph, s);
            DrawSymbolIfVisible(c.port, s);
        }
    }
}

// One step forward (+1) or backward (-1) for each selected child not already at that end.
void StepSelection(const GraphCommand& c, int step) {
    CommitUndoRecords(&c.document->undo);
    tq::ViewDCHold dc(c.view);
    const LONG n = ChildrenOf(c.graph)->count;
    if (step > 0) {
        // Starts near the top so that a child moved up is not met again. With A, B, C and A and B
        // selected, B moves first (A, C, B), then A (C, A, B). Walking upwards would carry A all
        // the way to the end.
        for (LONG i = n - 2; i >= 0; --i) {
            SymbolInstance* s = ChildAt(c.graph, i);
            if (!IsSelected(s))
                continue;
            RemoveGroupChild(c.graph, s);
            InsertGroupChildAt(c.graph, i + 1, s);
            DrawSymbolIfVisible(c.port, s);
        }
    } else {
        // The mirror case: walking upwards, a child moved down lands behind the walk. The count
        // stays n, as each removal is followed by an insertion.
        for (LONG i = 1; i < n; ++i) {
            SymbolInstance* s = ChildAt(c.graph, i);
            if (!IsSelected(s))
                continue;
            RemoveGroupChild(c.graph, s);
            InsertGroupChildAt(c.graph, i - 1, s);
            DrawSymbolIfVisible(c.port, s);
        }
    }
}

void GroupSelection(const GraphCommand& c) {
    if (c.document->currentTool != TOOL_SELECT)
        return;
    CommitUndoRecords(&c.document->undo);
    tq::ViewDCHold dc(c.view);
    SymbolInstance* group = CreateGroupSymbol();
    if (group == nullptr)
        return;
    // The group goes where the last selected child stood among the unselected ones.
    LONG unselectedBefore = 0, unselectedSoFar = 0;
    const LONG n = ChildrenOf(c.graph)->count;
    for (LONG i = 0; i < n; ++i) {
        if (IsSelected(ChildAt(c.graph, i)))
            unselectedBefore = unselectedSoFar;
        else
            ++unselectedSoFar;
    }
    for (SymbolInstance* s : tq::SelectedChildren(c.graph)) {
        // Each symbol leaves the graph before it joins the group, and loses its own selection, so
        // that just the group ends up selected.
        RemoveGroupChild(c.graph, s);
        UnselectSymbol(c.port, s);
        AddGroupChild(group, s);
    }
    // Nothing was selected, so the empty group is dropped and the graph is as before.
    if (CountSymbolChildren(group) == 0) {
        DeleteGroupSymbol(group);
        return;
    }
    InsertGroupChildAt(c.graph, unselectedBefore, group);
    SelectSymbol(c.port, group);
    DrawSymbolIfVisible(c.port, group);
}

void UngroupSelection(const GraphCommand& c) {
    if (c.document->currentTool != TOOL_SELECT)
        return;
    CommitUndoRecords(&c.document->undo);
    tq::ViewDCHold dc(c.view);
    // The list is taken before any group is opened. Members that are groups themselves become
    // selected but are not in it, so one command opens one level.
    for (SymbolInstance* s : tq::SelectedChildren(c.graph)) {
        // Selected symbols without children stay where they are and remain selected.
        if ((s->kind & SYMBOL_KIND_CHILDREN) == 0)
            continue;
        // Members take the group's place in order; links go among the graph's links.
        LONG p = IndexOfGroupChild(c.graph, s);
        RemoveGroupChild(c.graph, s);
        UnselectSymbol(c.port, s);
        // Copied first, because taking a member out changes the list being read.
        std::vector<SymbolInstance*> members;
        PointerList* list = &AsGroupSymbol(s)->children;
        for (LONG k = 0; k < list->count; ++k)
            members.push_back(static_cast<SymbolInstance*>(GetPointerAt(list, k)));
        for (SymbolInstance* m : members) {
            RemoveSymbolChild(s, m);
            if ((m->kind & SYMBOL_KIND_LINK) != 0) {
                InsertLinkIntoGroup(c.graph, m);
                // A link that goes in below the group's place pushes that place up by one, so the
                // position moves on here too.
                ++p;
            } else {
                InsertGroupChildAt(c.graph, p++, m);
            }
            SelectSymbol(c.port, m);
        }
        // The members have left by now, so the group goes alone.
        DeleteGroupSymbol(s);
    }
    // Drawing waits until all groups are opened, when the order is final.
    for (SymbolInstance* s : tq::SelectedChildren(c.graph))
        DrawSymbolIfVisible(c.port, s);
}

}  // namespace

// Recording for undo comes before the change in each case, since the record has to hold the old
// state.
int tq::RunArrangementCommand(const GraphCommand& c) {
    UndoRecord* undo = &c.document->undo;
    switch (c.id) {
        case 21121:
        case 21122:
            RecordSelectionForScale(undo, c.graph);
            ApplyToSelection(c, c.id == 21121 ? OPERATION_FIT : OPERATION_NATURAL_SIZE);
            return 1;
        case 21123:
        case 21124:
        case 21125:
        case 21126:
            RecordSelectionPoints(undo, c.graph);
            // The four ids give 1 to 4.
            AlignSelection(c.port, c.graph, static_cast<int>(c.id - 21122));
            return 1;
        case 21127:
        case 21128:
        case 21129:
        case 21130:
            RecordSelectionPoints(undo, c.graph);
            // These four ids give 16, 32, 48 and 64, which cannot be confused with the values 1 to
            // 4 of the cases above.
            AlignSelection(c.port, c.graph, static_cast<int>(c.id - 21126) * 16);
            return 1;
        case 21131:
        case 21132:
            RecordSelectionPoints(undo, c.graph);
            if (c.id == 21131)
                MakeLinesHorizontal(c.port, c.graph);
            else
                MakeLinesVertical(c.port, c.graph);
            return 1;
        case 21133:
            RecordSelectedChildren(undo, c.graph, c.graph, UNDO_MOVE);
            CentreOnLinkedSymbols(c.port, c.graph);
            return 1;
        case 21134:
            RecordSelectionPoints(undo, c.graph);
            StraightenSelectedLinks(c.port, c.graph);
            return 1;
        case 21135: {
            RecordSelectionPoints(undo, c.graph);
            tq::ViewDCHold dc(c.view);
            UpdateAllLinkEnds(c.document, c.port, c.graph, 1, 1, 1);
            return 1;
        }
        case 21136:
        case 21137:
            Restack(c, c.id == 21137);
            return 1;
        case 21138:
        case 21139:
            StepSelection(c, c.id == 21138 ? 1 : -1);
            return 1;
        case 21140:
        case 21141:
            RecordSelectionPoints(undo, c.graph);
            ApplyToSelection(c, c.id == 21140 ? 12 : 13);
            return 1;
        case 21142:
            GroupSelection(c);
            return 1;
        case 21143:
            UngroupSelection(c);
            return 1;
        case 21144:
            RecordSelectionDisplay(undo, c.graph);
            ApplyToSelection(c, OPERATION_LOCK);
            return 1;
        case 21145:
            // Unlocking, like showing hidden symbols below, commits pending undo and records
            // nothing for itself.
            CommitUndoRecords(undo);
            Apply(c, FILTER_LOCKED, OPERATION_UNLOCK);
            return 1;
        case 21146:
            RecordSelectedChildren(undo, c.graph, c.graph, UNDO_HIDE);
            ApplyToSelection(c, OPERATION_HIDE);
            return 1;
        case 21147:
            CommitUndoRecords(undo);
            Apply(c, FILTER_HIDDEN, OPERATION_SHOW);
            return 1;
        default:
            // An id not handled above goes back to the command handler, which offers it to the
            // next family.
            return 0;
    }
}
