// Symbols' life: creation from a class, handles and ids, labels and deletion.
#include "diagram/symbol.h"

#include <cstring>
#include <limits>

#include "diagram/graph_window_document.h"
#include "diagram/groups.h"
#include "diagram/links.h"
#include "diagram/merged_chains.h"
#include "diagram/model_object_calls.h"
#include "diagram/point_lists.h"
#include "diagram/shape_symbols.h"
#include "diagram/symbols/symbol_defaults.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/build_switches.h"

namespace {

// One counter serves symbols of all classes. InitSymbol raises it before use, so the first symbol
// after a reset gets id 1, and lastId is the highest id in use or reserved rather than the next
// free one.
struct SymbolState {
    LONG lastId = 0;
};
SymbolState gSymbols;

// Gives null when the symbol's class is not found, so callers test the table first and then the
// entry they want to call.
const SymbolClassOps* OpsOf(const SymbolInstance* symbol) {
    const SymbolClassRecord* cls = GetSymbolClassOfSymbol(symbol);
    return cls != nullptr ? &cls->ops : nullptr;
}

// Shared by the rectangle, ellipse and oval. The text flag is added with OR, so the closed and new
// flags set by InitSymbol stay, and the text block starts from its defaults with centring on.
SymbolInstance* CreateTextShape(DWORD classId, const LogRect* rect) {
    SymbolInstance* symbol = CreateSymbol(classId, rect);
    if (symbol == nullptr)
        return nullptr;
    symbol->kind |= SYMBOL_KIND_TEXT;
    TextBlock* block = GetSymbolTextBlock(symbol);
    *block = TextBlock{};
    block->textFlags = TEXT_FLAGS_CENTERED;
    return symbol;
}

// A symbol's own label, without following a link's ends.
bool AppendOwnLabel(const SymbolInstance* symbol, std::string* out) {
    // The object comes first: a symbol showing one is labelled with the object's class and quoted
    // name, or with the object's id when the name is null or empty. Only a symbol without an
    // object falls back to its own class name and symbol id.
    if (symbol->object != nullptr) {
        out->append(GetObjectClassName(symbol->object));
        if (const char* name = GetObjectName(symbol->object); name != nullptr && name[0] != '\0') {
            out->append(" \"").append(name).append("\"");
        } else {
            out->append(" #").append(std::to_string(symbol->objectId));
        }
        return true;
    }
    const SymbolClassRecord* cls = GetSymbolClassOfSymbol(symbol);
    if (cls == nullptr)
        return false;
    out->append(cls->name).append(" #").append(std::to_string(symbol->symbolId));
    return true;
}

}  // namespace

void tq::ResetSymbolState() {
    gSymbols = SymbolState{};
}

// --- creation -----------------------------------------------------------------------

SymbolInstance* AllocSymbolRecord(DWORD classId) {
    SymbolClassRecord* cls = FindSymbolClassRecord(classId);
    if (cls == nullptr)
        return nullptr;
    // The pool is made when the first symbol of the class is allocated and then kept in the class
    // record, so later calls go straight to the allocation.
    if (cls->pool == nullptr) {
        cls->pool =
            FindOrCreateObjectPool(static_cast<int>(classId), cls->instanceSize, cls->instancesPerBlock);
        if (cls->pool == nullptr)
            return nullptr;
    }
    DWORD handle = 0;
    void* record = AllocPooledObject(cls->pool, &handle);
    if (record == nullptr)
        return nullptr;
    // A reused slot still holds its last symbol: nothing of it may leak into the new one.
    std::memset(record, 0, cls->instanceSize);
    auto* symbol = static_cast<SymbolInstance*>(record);
    // The handle must be written after the clearing above, which would wipe it. CreateSymbol and
    // FreeSymbolRecord both rely on it to give the slot back.
    symbol->handle = handle;
    return symbol;
}

// Every refusal comes before an id, pen or brush is taken, so a failed call leaves nothing to undo
// in the symbol. A null rect is allowed and gives an all-zero one.
int InitSymbol(SymbolInstance* symbol, DWORD classId, const LogRect* rect) {
    const int index = FindSymbolClassIndex(classId);
    if (symbol == nullptr || index < 0)
        return 0;
    // Ids never wrap: a used-up counter refuses new symbols rather than repeat an id.
    if (gSymbols.lastId == std::numeric_limits<LONG>::max())
        return 0;
    const SymbolClassRecord* cls = GetSymbolClassAt(index);
    symbol->parent = nullptr;
    symbol->classId = classId;
    symbol->kind = SYMBOL_KIND_CLOSED | SYMBOL_KIND_NEW;
    symbol->classIndex = static_cast<SHORT>(index);
    symbol->state = SYMBOL_STATE_NEW;
    symbol->display = 0;
    symbol->symbolId = ++gSymbols.lastId;
    symbol->pen = AcquirePen(1, cls->penColor, 0);
    AddPenReference(symbol->pen);
    symbol->brush = AcquireBrush(1, cls->backColor, 0);
    AddBrushReference(symbol->brush);
    symbol->textColor = cls->textColor;
    symbol->object = nullptr;
    symbol->objectId = 0;
    symbol->links = nullptr;
    symbol->rect = rect != nullptr ? *rect : LogRect{0, 0, 0, 0};
    return 1;
}

SymbolInstance* CreateSymbol(DWORD classId, const LogRect* rect) {
    SymbolInstance* symbol = AllocSymbolRecord(classId);
    if (symbol == nullptr)
        return nullptr;
    if (!InitSymbol(symbol, classId, rect)) {
        // Nothing was taken for it yet: the record only goes back to its pool.
        FreePooledObject(symbol->handle);
        return nullptr;
    }
    return symbol;
}

SymbolInstance* CreateLineSymbol(const POINT* first, const POINT* second) {
    if (first == nullptr || second == nullptr)
        return nullptr;
    // The points are stored as given, not sorted: a line from (50, 80) to (10, 20) keeps 50, 80,
    // 10, 20, which preserves its direction. Code reading this rect must not assume left is below
    // right.
    const LogRect rect{first->x, first->y, second->x, second->y};
    SymbolInstance* symbol = CreateSymbol(SYMBOL_CLASS_LINE, &rect);
    if (symbol == nullptr)
        return nullptr;
    // Plain assignment on purpose of meaning: a line is not closed, so the flags InitSymbol set
    // are replaced, not extended.
    symbol->kind = SYMBOL_KIND_LINE;
    AsLineSymbol(symbol)->lineEnds = 0;
    return symbol;
}

SymbolInstance* CreateRectangleSymbol(const LogRect* rect) {
    return CreateTextShape(SYMBOL_CLASS_RECTANGLE, rect);
}

SymbolInstance* CreateEllipseSymbol(const LogRect* rect) {
    return CreateTextShape(SYMBOL_CLASS_ELLIPSE, rect);
}

SymbolInstance* CreateOvalSymbol(const LogRect* rect, LONG cornerWidth, LONG cornerHeight) {
    SymbolInstance* symbol = CreateTextShape(SYMBOL_CLASS_OVAL, rect);
    if (OvalSymbol* oval = AsOvalSymbol(symbol)) {
        oval->cornerWidth = cornerWidth;
        oval->cornerHeight = cornerHeight;
    }
    return symbol;
}

// Builds the link in stages: record, point arrays, ends, then points. A count of 0 is accepted and
// leaves a link with attached ends and no points added here, but the points pointer must still be
// non-null.
SymbolInstance* CreateLinkOfClass(DWORD classId, SymbolInstance* source, SymbolInstance* target,
                                  const POINT* points, int count) {
    if (source == nullptr || target == nullptr || points == nullptr)
        return nullptr;
    SymbolInstance* symbol = CreateSymbol(classId, nullptr);
    if (symbol == nullptr)
        return nullptr;
    symbol->kind = SYMBOL_KIND_LINK | SYMBOL_KIND_POINT_LIST;
    // The cast is unchecked, so classId must name a class whose records are laid out as
    // PointListSymbol.
    auto* link = reinterpret_cast<PointListSymbol*>(symbol);
    if (!InitPointArray(&link->points, count, 0) || !InitPointArray(&link->savedPoints, 0, 2)) {
        // By now InitSymbol has taken a pen and a brush, so the symbol goes through its class's
        // deletion instead of only returning its slot as CreateSymbol does.
        DeleteSymbol(symbol);
        return nullptr;
    }
    link->startHandle = 0;
    link->endHandle = 0;
    AttachLinkEnds(symbol, source, target);
    if (count > 0)
        AddSymbolPoints(symbol, points, count);
    return symbol;
}

// --- handles and ids ----------------------------------------------------------------

SymbolInstance* SymbolFromHandle(DWORD handle) {
    auto* symbol = static_cast<SymbolInstance*>(GetPooledObject(handle));
    if (symbol == nullptr)
        return nullptr;
    if (const SymbolClassOps* ops = OpsOf(symbol); ops != nullptr && ops->AfterLoad != nullptr)
        ops->AfterLoad(symbol);
    return symbol;
}

int IsLiveSymbol(const void* address) {
    return IsPooledAddress(address);
}

// The counter only moves up. With lastId 10, assigning 25 makes the next new symbol 26, while
// assigning 4 leaves the next one at 11. Nothing here checks whether another symbol already has
// the id.
int AssignSymbolId(SymbolInstance* symbol, LONG id) {
    if (symbol == nullptr || id < 0)
        return 0;
    symbol->symbolId = id;
    if (id > gSymbols.lastId)
        gSymbols.lastId = id;
    return 1;
}

// Makes the newest number available again: with lastId 12, the next symbol gets 12. Call it only
// when the holder of that id is gone, or two symbols will share it. The counter is not lowered
// below 1.
void ReleaseLastSymbolId() {
    if (gSymbols.lastId > 1)
        --gSymbols.lastId;
}

LONG GetLastSymbolId() {
    return gSymbols.lastId;
}

int GetSymbolLabel(const SymbolInstance* symbol, std::string* out) {
    if (out == nullptr)
        return 0;
    out->clear();
    if (symbol == nullptr || !AppendOwnLabel(symbol, out)) {
        out->clear();
        return 0;
    }
    const PointListSymbol* link = AsPointListSymbol(symbol);
    if (link == nullptr || !(symbol->kind & SYMBOL_KIND_LINK))
        return 1;
    const SymbolInstance* source = SymbolFromHandle(link->startHandle);
    const SymbolInstance* target = SymbolFromHandle(link->endHandle);
    if (source == nullptr || target == nullptr)
        return 1;
    const bool english = IsEnglishEdition() != 0;
    // The ending is built apart from out, so when either end has no label the caller still gets
    // the link's own label and 1, never half a phrase.
    std::string ends = english ? " between " : " entre ";
    if (!AppendOwnLabel(source, &ends))
        return 1;
    ends.append(english ? " and " : " et ");
    if (!AppendOwnLabel(target, &ends))
        return 1;
    out->append(ends);
    return 1;
}

// --- deletion -----------------------------------------------------------------------

int DeleteSymbol(SymbolInstance* symbol) {
    // The address is tested before OpsOf reads the record, so a pointer outside the pools is
    // refused without being followed.
    if (symbol == nullptr || !IsLiveSymbol(symbol))
        return 0;
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr || ops->Delete == nullptr)
        return 0;
    return ops->Delete(symbol);
}

int DeleteSymbolByHandle(DWORD handle) {
    // Asks the pool directly rather than SymbolFromHandle, so AfterLoad is not run on a symbol
    // about to go. An unresolved handle arrives as null and gives 0.
    return DeleteSymbol(static_cast<SymbolInstance*>(GetPooledObject(handle)));
}

void FreeSymbolClassData(SymbolInstance* symbol) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops != nullptr && ops->FreeData != nullptr)
        ops->FreeData(symbol);
}

// Each field is cleared once released, so a second call does not give back the same pen, brush or
// link list twice.
void ReleaseSymbolResources(SymbolInstance* symbol) {
    if (symbol == nullptr)
        return;
    if (symbol->pen != nullptr)
        ReleasePen(symbol->pen);
    if (symbol->brush != nullptr)
        ReleaseBrush(symbol->brush);
    symbol->pen = nullptr;
    symbol->brush = nullptr;
    if (symbol->links != nullptr)
        DestroyArray(symbol->links);
    symbol->links = nullptr;
    DetachSymbolFromObject(symbol);
}

// The order matters: class data goes while the record is still whole, then the shared resources,
// and the slot last because its handle is read from the record. The pointer must not be used
// afterwards.
int FreeSymbolRecord(SymbolInstance* symbol) {
    if (symbol == nullptr)
        return 0;
    FreeSymbolClassData(symbol);
    ReleaseSymbolResources(symbol);
    FreePooledObject(symbol->handle);
    return 1;
}

// Frees no record: the symbol is hidden and flagged so that RestoreDeletedSymbol can bring it
// back. One already flagged gives 0, so a symbol reached twice, say as a group's child and as an
// attached link, is handled once.
int DeleteSymbolWithUndo(ViewPort* view, SymbolInstance* symbol, int withObject) {
    if (symbol == nullptr || (symbol->state & SYMBOL_STATE_DELETED))
        return 0;
    if (GroupSymbol* group = AsGroupSymbol(symbol)) {
        HideSymbol(view, symbol);
        for (LONG i = 0; i < group->children.count; ++i)
            DeleteSymbolWithUndo(view, static_cast<SymbolInstance*>(GetPointerAt(&group->children, i)),
                                 withObject);
    }
    // Outside a chain, the attached links are deleted along with the symbol. Its object is removed
    // only when withObject is set and the symbol is not a secondary one.
    if (!(symbol->display & (SYMBOL_CHAIN_MEMBER | SYMBOL_CHAIN_HEAD))) {
        DeleteAttachedLinksWithUndo(view, symbol, withObject);
        if (withObject && !(symbol->display & SYMBOL_SECONDARY) && symbol->object != nullptr)
            RemoveObjectWithUndo(symbol);
    } else {
        // Another copy of the object keeps the links while this one is gone.
        DetachChainLinks(view, symbol);
    }
    HideSymbol(view, symbol);
    symbol->state |= SYMBOL_STATE_DELETED | SYMBOL_STATE_UNDOABLE;
    return 1;
}

int RestoreDeletedSymbol(SymbolInstance* symbol, int flag) {
    if (symbol == nullptr)
        return 0;
    // Returns 1 because there is nothing to undo. This also ends the recursion for links and
    // children that were not deleted with undo.
    if (!(symbol->state & SYMBOL_STATE_UNDOABLE))
        return 1;
    // Cleared before the recursion below, so a symbol met again through a group or a link list
    // stops at the test above instead of looping.
    symbol->state &= ~static_cast<DWORD>(SYMBOL_STATE_DELETED | SYMBOL_STATE_UNDOABLE);
    // A group was deleted with its children, and their objects with them.
    if (GroupSymbol* group = AsGroupSymbol(symbol)) {
        for (LONG i = 0; i < group->children.count; ++i)
            RestoreDeletedSymbol(static_cast<SymbolInstance*>(GetPointerAt(&group->children, i)), flag);
    }
    RestoreRemovedObject(symbol);
    if (symbol->links != nullptr) {
        for (LONG i = 0; i < symbol->links->count; ++i)
            RestoreDeletedSymbol(static_cast<SymbolInstance*>(GetPointerAt(symbol->links, i)), flag);
    }
    // No view is passed in, so it is taken from the graph the symbol belongs to.
    ViewPort* view = GetSymbolGraphViewPort(symbol);
    ShowSymbol(view, symbol);
    if (symbol->display & (SYMBOL_CHAIN_MEMBER | SYMBOL_CHAIN_HEAD))
        RepaintChain(view, symbol, 0);
    return 1;
}
