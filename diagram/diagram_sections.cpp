/*
 * Reads a diagram from a tabular file into a document: fonts, pens, brushes, properties and
 * symbols in one run, sub-graphs and their symbols in a second. Each table reader hands a row
 * callback to ReadTableRows, and the resource readers attach the file's ids to the objects they
 * acquire. Chains of merged symbols are collected in shared state while a graph's rows are read;
 * GraphRun then joins them and, in a merge, moves the new symbols beside the old ones. The chain
 * list must be started before the rows and freed only after the join.
 */
#include "diagram/diagram_sections.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/graph_calls.h"
#include "diagram/groups.h"
#include "diagram/merged_chains.h"
#include "diagram/model_objects.h"
#include "diagram/object_symbols.h"
#include "diagram/qel_view.h"
#include "diagram/symbols/symbol_row_checks.h"
#include "diagram/views/view_page_grid.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/font_table.h"
#include "foundation/hash_table.h"
#include "foundation/tabular_file.h"
#include "repository/graphic_sections.h"
#include "repository/model_file_sections.h"
#include "repository/section_cells.h"

namespace {

// A symbol waiting to be joined to its chain's head. The head is kept as the id from the file and
// looked up only in JoinChainsOfGraph, so it may come later in the table than its member. The
// symbol is not owned.
struct ChainEntry {
    LONG headSid;
    int member;
    SymbolInstance* symbol;
};

struct DiagramSectionsState {
    int acceptAllGraphRows = 0;
    bool chainListStarted = false;
    std::vector<ChainEntry> chain;
    int highestMember = 0;
};
// One state serves the whole process and has no lock, so two reads must not run at the same time.
DiagramSectionsState& Sections() {
    static DiagramSectionsState sections;
    return sections;
}

// The view's device context for the length of a section run.
class HeldViewDC {
public:
    explicit HeldViewDC(GraphWindowDocument* document)
        : view_(document != nullptr ? document->viewData : nullptr) {
        // Remembers whether the acquire worked, so that the destructor releases only what was
        // obtained. The readers carry on without a device context if it did not.
        held_ = view_ != nullptr && AcquireViewDC(view_);
    }
    ~HeldViewDC() {
        if (held_)
            ReleaseViewDC(view_);
    }
    // A copy would release the device context twice.
    HeldViewDC(const HeldViewDC&) = delete;
    HeldViewDC& operator=(const HeldViewDC&) = delete;

private:
    ViewData* view_;
    bool held_ = false;
};

// Reads the rows of the table whose "/BEGIN_TABLE" line was just read. A layout that
// cannot be built, or columns that are not there, read nothing (1); a record that cannot
// be made gives 0.
template <typename RowFn>
int ReadTableRows(FileStream* file, const char* name, RecordTable* (*build)(), RowFn&& each) {
    // Declared before the row so that it is destroyed after it, since the record is built on this
    // layout.
    tq::RecordTablePtr layout(build());
    if (!layout || !ReadTableColumns(file, name, layout.get()))
        return 1;
    // One record is reused for all rows, so a callback must take what it needs before it returns.
    tq::TableRecordPtr row(NewTableRecord(layout.get()));
    if (!row)
        return 0;
    // Any result but kRow ends the loop, and the function still returns 1; what earlier rows
    // created stays in place.
    while (tq::ReadTableRowChecked(file, name, row.get()) == tq::RowRead::kRow)
        each(row.get());
    tq::ReleaseSymbolRowBlocks(row.get());
    return 1;
}

LONG Cell(const TableRecord* row, int column) {
    return tq::SectionCellLong(row, column);
}

// The graph's collecting group and the bounds the graph had before, while a merge reads
// one graph's rows.
struct GraphRun {
    SymbolInstance* graph = nullptr;
    SymbolInstance* collecting = nullptr;
    LogRect before{};

    // Must run before the graph's first row is read, or the old bounds would already include new
    // symbols. Without a merge there is no collecting group.
    void Begin(SymbolInstance* g, int merge) {
        graph = g;
        collecting = merge ? CreateTemporaryGroup() : nullptr;
        GetSymbolBounds(graph, &before);
    }
    // Call once after the graph's last row, while the chain list and the id map still belong to
    // this graph. The group is placed after the joins and deleted only once it has been moved.
    void Finish(GraphWindowDocument* document) {
        JoinChainsOfGraph(graph);
        if (collecting != nullptr) {
            PlaceSymbolsBesideRect(GetDocumentViewPort(document), document, graph, &before, collecting);
            DeleteGroupSymbol(collecting);
            collecting = nullptr;
        }
    }
};

// Restarts the root's own cursor, so it must not be called in the middle of another
// NextRelatedGraph walk over the same root. Gives null when no related graph has the id.
SymbolInstance* FindRelatedGraph(SymbolInstance* root, LONG sid) {
    ResetRelatedGraphCursor(root);
    while (SymbolInstance* graph = NextRelatedGraph(root)) {
        if (graph->symbolId == sid)
            return graph;
    }
    return nullptr;
}

}  // namespace

namespace tq {

int AcceptsAllGraphRows() {
    return Sections().acceptAllGraphRows;
}

// Also drops any collected chain entries and closes the list, so AddChainEntry refuses until
// StartChainList is called again.
void ResetDiagramSectionsState() {
    Sections() = DiagramSectionsState{};
}

}  // namespace tq

void SetAcceptAllGraphRows(int flag) {
    Sections().acceptAllGraphRows = flag != 0 ? 1 : 0;
}

// --- the section runs -------------------------------------------------------------------

int ReadDiagramSections(HWND window, FileStream* file, GraphWindowDocument* document, SymbolInstance* graph,
                        int update, int merge, ObjectSymbolCreator creator) {
    if (file == nullptr || document == nullptr || graph == nullptr)
        return 0;
    int ok = 1;
    bool symbolsRead = false;
    StartChainList();
    {
        // The inner block gives the device context back before the chain list is freed.
        HeldViewDC dc(document);
        char name[TABLE_NAME_CHARS + 1];
        while (ok && NextTableName(file, name)) {
            if (std::strcmp(name, "QELFONT") == 0) {
                ok = ReadFontTable(window, file, document);
            } else if (std::strcmp(name, "QELPENS") == 0) {
                ok = ReadPenTable(window, file, document);
            } else if (std::strcmp(name, "QELBRSH") == 0) {
                ok = ReadBrushTable(window, file, document);
            } else if (std::strcmp(name, "QELPROP") == 0) {
                ok = ReadPropertyTable(window, file, document);
            } else if (std::strcmp(name, "QELSYMB") == 0) {
                ok = ReadSymbolTable(window, file, document, graph, update, merge, creator);
                symbolsRead = true;
            } else if (symbolsRead) {
                // The name has already been consumed, so the file is set back for the next reader,
                // such as ReadSubGraphSections, to find this table.
                RewindToTable(file);
                break;
            }
        }
    }
    FreeChainList();
    return ok;
}

// Expects the sub-graph table first and then its symbols, and stops after the symbols. A symbol
// table with no sub-graph table before it is not read, as its rows would have no graphs to go to,
// and the result stays 1.
int ReadSubGraphSections(HWND window, FileStream* file, GraphWindowDocument* document,
                         SymbolInstance* rootGraph, int update, int merge, ObjectSymbolCreator creator,
                         SubGraphCreator graphCreator) {
    if (file == nullptr || document == nullptr || rootGraph == nullptr)
        return 0;
    int ok = 1;
    bool subGraphsRead = false;
    HeldViewDC dc(document);
    char name[TABLE_NAME_CHARS + 1];
    while (ok && NextTableName(file, name)) {
        if (std::strcmp(name, "QELSUBG") == 0) {
            ok = ReadSubGraphTable(window, file, rootGraph, graphCreator);
            subGraphsRead = true;
            continue;
        }
        if (std::strcmp(name, "QELSUBS") == 0) {
            if (subGraphsRead)
                ok = ReadSubGraphSymbolTable(window, file, document, rootGraph, update, merge, creator);
            break;
        }
        // Left for the next reader, as the diagram run leaves the table after its symbols.
        RewindToTable(file);
        break;
    }
    return ok;
}

// --- resources and properties -----------------------------------------------------------

int ReadFontTable(HWND window, FileStream* file, GraphWindowDocument* document) {
    if (document == nullptr)
        return 0;
    // Ids are valid for one file only; clearing them keeps those of an earlier file from matching.
    ClearFontFileIds();
    return ReadTableRows(file, "QELFONT", BuildFontRecordLayout, [window](TableRecord* row) {
        tq::WarnCutSectionValues(window, "QELFONT", std::to_string(Cell(row, kFontId)), row);
        FontDescriptor desc{};
        tq::SectionCellText(row, kFontFace, desc.face);
        desc.size = Cell(row, kFontSize);
        desc.style = static_cast<DWORD>(Cell(row, kFontStyle));
        // May adjust the face and size through the pointers, so it has to run before the font is
        // acquired.
        ValidateFontChoice(desc.face, &desc.size);
        // A font that cannot be acquired is skipped, and its file id stays unassigned.
        if (HFONT font = AcquireFont(&desc))
            SetFontFileId(font, Cell(row, kFontId));
    });
}

int ReadPenTable(HWND, FileStream* file, GraphWindowDocument*) {
    ClearPenFileIds();
    return ReadTableRows(file, "QELPENS", BuildPenRecordLayout, [](TableRecord* row) {
        HPEN pen =
            AcquirePen(Cell(row, kPenStyle), static_cast<DWORD>(Cell(row, kPenColor)), Cell(row, kPenWidth));
        if (pen != nullptr)
            SetPenFileId(pen, Cell(row, kPenId));
    });
}

int ReadBrushTable(HWND, FileStream* file, GraphWindowDocument*) {
    ClearBrushFileIds();
    return ReadTableRows(file, "QELBRSH", BuildBrushRecordLayout, [](TableRecord* row) {
        // A pattern's hatch would be a bitmap handle: a file cannot name one.
        const int style = Cell(row, kBrushStyle) == 3 ? 1 : Cell(row, kBrushStyle);
        HBRUSH brush = AcquireBrush(style, static_cast<DWORD>(Cell(row, kBrushColor)),
                                    static_cast<ULONG_PTR>(Cell(row, kBrushHatch)));
        if (brush != nullptr)
            SetBrushFileId(brush, Cell(row, kBrushId));
    });
}

int ReadPropertyTable(HWND, FileStream* file, GraphWindowDocument* document) {
    ViewData* view = document != nullptr ? document->viewData : nullptr;
    if (view == nullptr)
        return 0;
    return ReadTableRows(file, "QELPROP", BuildPropertyRecordLayout, [view](TableRecord* row) {
        // Only PRNSCALE is used; rows with other names are ignored, and if it occurs twice the
        // last one wins.
        char name[31];
        tq::SectionCellText(row, kPropName, name);
        if (std::strcmp(name, "PRNSCALE") != 0)
            return;
        // The file stores a percentage: 50 becomes a page scale of 0.5. The page grid is computed
        // again straight away because the scale has changed.
        view->pageScale = static_cast<float>(Cell(row, kPropValue)) / 100.0f;
        ComputePageGrid(view);
    });
}

// --- symbols ------------------------------------------------------------------------------

int ReadSymbolTable(HWND window, FileStream* file, GraphWindowDocument* document, SymbolInstance* graph,
                    int update, int merge, ObjectSymbolCreator creator) {
    if (document == nullptr || graph == nullptr)
        return 0;
    GraphRun run;
    run.Begin(graph, merge);
    const int ok = ReadTableRows(file, "QELSYMB", BuildSymbolRecordLayout, [&](TableRecord* row) {
        ReadSymbolRow(window, file, document, graph, update, merge, creator, row, run.collecting);
    });
    // Runs even when the table could not be read, so a collecting group made by Begin is always
    // placed and deleted.
    run.Finish(document);
    return ok;
}

// Makes a graph for each row whose sub-model id matches a sub-model of the root that is not
// deleted. Without a creator the rows are left unread and the result is 1.
int ReadSubGraphTable(HWND, FileStream* file, SymbolInstance* rootGraph, SubGraphCreator graphCreator) {
    if (file == nullptr || rootGraph == nullptr || graphCreator == nullptr)
        return 1;
    SymbolInstance* root = GetRootGraph(rootGraph);
    DiagramModel* rootModel = root != nullptr ? tq::GraphModelOf(root) : nullptr;
    if (rootModel == nullptr)
        return 0;
    GraphSymbol* rootRecord = AsGraphSymbol(root);
    return ReadTableRows(file, "QELSUBG", BuildSubGraphRecordLayout, [&](TableRecord* row) {
        // The id comes from the file, so it is checked before use. FindRelatedGraph later matches
        // symbol rows to graphs by it.
        const LONG sid = Cell(row, kSubgSubg);
        if (sid < 0 || sid > tq::kMaxFileSymbolId)
            return;
        for (LONG i = 0; i < rootModel->subModels.count; ++i) {
            auto* sub = static_cast<DiagramModel*>(GetPointerAt(&rootModel->subModels, i));
            if ((sub->status & MODEL_OBJECT_DELETED) || sub->id != Cell(row, kSubgSubm))
                continue;
            SymbolInstance* graph = graphCreator(rootRecord != nullptr ? rootRecord->document : nullptr);
            if (graph == nullptr)
                continue;
            graph->state = static_cast<DWORD>(Cell(row, kSubgStatus));
            AssignSymbolId(graph, sid);
            // Graphs have no object: the field keeps the stored sub-graph id.
            graph->objectId = static_cast<DWORD>(Cell(row, kSubgSgid));
            // Sub-model and graph point at each other, so both sides are set here.
            sub->graph = graph;
            if (GraphSymbol* record = AsGraphSymbol(graph))
                record->model = sub;
            AddRelatedGraph(root, graph);
        }
    });
}

// Expects the rows grouped by graph, since each change of graph id closes one run and opens the
// next. For ids 5, 5, 7 the first row opens graph 5, the third finishes it and opens 7, and the
// last call to finish closes 7.
int ReadSubGraphSymbolTable(HWND window, FileStream* file, GraphWindowDocument* document,
                            SymbolInstance* rootGraph, int update, int merge, ObjectSymbolCreator creator) {
    if (document == nullptr || rootGraph == nullptr)
        return 0;
    GraphRun run;
    LONG previous = 0;
    bool chainOpen = false;
    // The joins in run.Finish still need the chain entries, so the list is freed after it. It does
    // nothing when no run is open, which makes the call before the first graph harmless.
    auto finish = [&] {
        if (run.graph != nullptr)
            run.Finish(document);
        if (chainOpen)
            FreeChainList();
        run = GraphRun{};
        chainOpen = false;
    };
    const int ok = ReadTableRows(file, "QELSUBS", BuildSymbolRecordLayout, [&](TableRecord* row) {
        const LONG grph = Cell(row, kSymbGrph);
        // Such rows belong to no graph and do not end the current run. ReadSymbolRow never sees
        // them, so their blocks are released here before the record is reused.
        if (grph == 0) {
            tq::ReleaseSymbolRowBlocks(row);
            return;
        }
        if (grph != previous) {
            // Has to come before the new id map is created, because the old graph's chain heads
            // are looked up in the old map.
            finish();
            // Stored even when the graph is not found, so that its remaining rows are skipped
            // without another search.
            previous = grph;
            if (SymbolInstance* graph = FindRelatedGraph(rootGraph, grph)) {
                // Each graph has its own id space.
                CreateLoadIdMap3();
                StartChainList();
                chainOpen = true;
                run.Begin(graph, merge);
            }
        }
        if (run.graph == nullptr) {
            tq::ReleaseSymbolRowBlocks(row);
            return;
        }
        ReadSymbolRow(window, file, document, run.graph, update, merge, creator, row, run.collecting);
    });
    finish();
    return ok;
}

// --- chains ---------------------------------------------------------------------------------

int StartChainList() {
    Sections().chain.clear();
    Sections().chain.reserve(16);
    Sections().highestMember = 0;
    Sections().chainListStarted = true;
    return 1;
}

int FreeChainList() {
    Sections().chain = {};
    Sections().highestMember = 0;
    Sections().chainListStarted = false;
    return 1;
}

// Accepts entries only while a list is open, and refuses a null symbol or a head id of 0. The
// symbol must stay valid until JoinChainsOfGraph has run.
int AddChainEntry(LONG headSid, int memberNumber, SymbolInstance* symbol) {
    if (!Sections().chainListStarted || symbol == nullptr || headSid == 0)
        return 0;
    Sections().chain.push_back(ChainEntry{headSid, memberNumber, symbol});
    if (memberNumber > Sections().highestMember)
        Sections().highestMember = memberNumber;
    return 1;
}

int JoinChainsOfGraph(SymbolInstance* graph) {
    if (graph == nullptr)
        return 0;
    const bool subGraph = HasRootGraph(graph) != 0;
    // Numbers come from the file: the walk goes through the entries once per number that
    // occurs, not once per number up to the highest.
    std::vector<int> numbers;
    // Number 1 and negative numbers are never joined. Members 3, 0, 3, 1, -1 and 2 leave 0, 2, 3
    // after sorting and removing duplicates, so each chain is joined in ascending order.
    for (const ChainEntry& e : Sections().chain) {
        if (e.member >= 0 && e.member != 1)
            numbers.push_back(e.member);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (int n : numbers) {
        for (const ChainEntry& e : Sections().chain) {
            if (e.member != n)
                continue;
            auto* head = static_cast<SymbolInstance*>(GetLoadIdObject3(e.headSid));
            // A head that was not loaded, a symbol naming itself as head, or a symbol no longer
            // live leaves that entry out and the others go on.
            if (head == nullptr || head == e.symbol || !IsLiveSymbol(e.symbol))
                continue;
            JoinMergedSymbols(graph, head, e.symbol);
            GraphicObject* object = head->object;
            if (object == nullptr)
                continue;
            if (subGraph) {
                // In a sub-graph the member leaves its place with the object first; the pointer is
                // set afterwards so that it ends up at the head's object whatever the detach does
                // to it.
                DetachSymbolFromObject(object, e.symbol);
                e.symbol->object = object;
                MoveSymbolToObject(object, head, graph);
            } else {
                // In the root graph the head simply becomes the object's main symbol.
                object->mainSymbol = head;
            }
        }
    }
    return 1;
}

// --- placing merged symbols ---------------------------------------------------------------

int PlaceSymbolsBesideRect(ViewPort* viewPort, GraphWindowDocument*, SymbolInstance* graph,
                           const LogRect* occupied, SymbolInstance* group) {
    if (group == nullptr || occupied == nullptr || CountSymbolChildren(group) < 1)
        return 0;
    (void)graph;
    POINT c1;
    GetLogRectCentre(&c1, occupied);
    LogRect b;
    GetSymbolBounds(group, &b);
    POINT c2;
    GetLogRectCentre(&c2, &b);
    LONG dx = 0;
    LONG dy = 0;
    // With nothing to avoid, the group's centre goes to the origin.
    if (IsLogRectEmpty(occupied)) {
        dx = -c2.x;
        dy = -c2.y;
    } else {
        // The group goes above or below a wide rectangle and to the side of a tall or square one,
        // which keeps the whole compact. Half of both sizes added together is the distance at
        // which their edges touch.
        if (GetLogRectHeight(occupied) < GetLogRectWidth(occupied))
            dy = (GetLogRectHeight(&b) + GetLogRectHeight(occupied)) >> 1;
        else
            dx = (GetLogRectWidth(&b) + GetLogRectWidth(occupied)) >> 1;
        dx += 3600;
        dy += 3600;
        // Turns the shift towards the origin: a rectangle whose centre is positive gets the group
        // on its lower side of that axis.
        if (c1.x > 0)
            dx = -dx;
        if (c1.y > 0)
            dy = -dy;
        // Turns the wanted distance between centres into a move. For a rectangle 10000 wide and
        // 4000 high centred on (5000, 2000) and a group 2000 high, dy is 3000 + 3600 and dx is
        // 3600; both are negated, and the group's centre lands on (1400, -4600).
        dx += c1.x - c2.x;
        dy += c1.y - c2.y;
    }
    MoveSymbolBy(viewPort, group, dx, dy, 0);
    return 1;
}
