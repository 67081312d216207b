// The graph editor's commands on a large diagram: select all with the menu states that follow,
// duplicating the whole selection, and copying it into a sub-model's window, on 5,000 symbols
// with 2,000 links and on 500 with 200. Each size is measured several times, and the ratio of
// the two sizes' medians is printed at the end, in wall and in processor time (near 10 means
// the work grows linearly).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "bench/once.h"
#include "diagram/diagram_library.h"
#include "diagram/diagram_model.h"
#include "diagram/graph_calls.h"
#include "diagram/graph_editor.h"
#include "diagram/graph_editor/graph_editor_commands.h"
#include "diagram/groups.h"
#include "diagram/object_classes.h"
#include "diagram/point_lists.h"
#include "diagram/submodel_windows.h"
#include "foundation/window_framework.h"
#include "platform/windows.h"

namespace {

constexpr int kColumns = 100;

LRESULT CreateDocument(HWND window, HandlerEvent*) {
    auto* document = static_cast<GraphWindowDocument*>(AllocWindowData(window, sizeof(GraphWindowDocument)));
    return document != nullptr && InitGraphWindowDocument(1, document, window, 0, 0) ? 1 : 0;
}

void ClassInit(HWND window) {
    InitGraphEdtHandlerTable(window);
    GetClassHandlerTable(window)->create = CreateDocument;
}

HWND NewWindow(HWND frame) {
    HWND window = CreateGraphWindow(frame);
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document == nullptr)
        return nullptr;
    MoveWindow(window, 0, 0, 640, 480, TRUE);
    AttachModelToWindow(document, CreateDiagramModel(0, 0, 1));
    AttachGraphToWindow(document, CreateGraph(0));
    return window;
}

void Close(HWND window) {
    GraphWindowDocument* document = GetGraphEdtData(window);
    ClearUndoRecord(&document->undo);
    tq::FreeGraphWithSymbols(document->graph);
    document->graph = nullptr;
    document->model->graph = nullptr;
    UnloadDiagramModel(document->model);
    FreeDiagramModel(document->model);
    document->model = nullptr;
    DestroyWindow(window);
}

// A root window with symbols in rows and links between neighbours, and an empty sub-model window.
struct Diagram {
    HWND root = NewWindow(nullptr);
    HWND sub = nullptr;
    HMENU menu = CreatePopupMenu();

    Diagram(int symbols, int links) {
        GraphWindowDocument* document = GetGraphEdtData(root);
        DiagramModel* subModel = CreateDiagramModel(0, 0, 1);
        sub = ShowSubModelWindow(nullptr, root, document->model, subModel, NewWindow);
        for (UINT id = 21021; id <= 21343; ++id)
            AppendMenu(menu, MF_STRING, id, "item");
        std::vector<SymbolInstance*> shapes;
        for (int i = 0; i < symbols; ++i) {
            const LONG x = (i % kColumns) * 3000, y = (i / kColumns) * 2500;
            const LogRect r{x, y, x + 2000, y + 1500};
            shapes.push_back(CreateRectangleSymbol(&r));
            AddGroupChild(document->graph, shapes.back());
        }
        for (int i = 0; i < links; ++i) {
            SymbolInstance* a = shapes[i];
            SymbolInstance* b = shapes[i + 1];
            POINT pa, pb;
            GetLogRectCentre(&pa, &a->rect);
            GetLogRectCentre(&pb, &b->rect);
            const POINT path[] = {pa, pb};
            InsertLinkIntoGroup(document->graph, CreateLinkSymbol(a, b, path, 2));
        }
    }
    ~Diagram() {
        Close(sub);
        Close(root);
        DestroyMenu(menu);
    }
};

// Seconds of one command, on the wall clock and in processor time.
struct Sample {
    double wall = 0, processor = 0;
};
// Every sample, by command and number of symbols.
std::map<std::string, std::map<int, std::vector<Sample>>>& Samples() {
    static std::map<std::string, std::map<int, std::vector<Sample>>> samples;
    return samples;
}

enum class Step { kSelectAll, kDuplicate, kCopyToWindow };

// One command on a new diagram of that many symbols: only the command is timed, building
// and freeing the diagram are not.
Sample Measure(Step step, int symbols) {
    Diagram diagram(symbols, symbols * 2 / 5);
    GraphWindowDocument* document = GetGraphEdtData(diagram.root);
    if (step != Step::kSelectAll)
        SendMessage(diagram.root, WM_COMMAND, 21068, 0);
    const double processor = tq::bench::ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    switch (step) {
        case Step::kSelectAll:
            SendMessage(diagram.root, WM_COMMAND, 21068, 0);
            UpdateGraphEditorMenu(diagram.root, diagram.menu, document);
            break;
        case Step::kDuplicate:
            SendMessage(diagram.root, WM_COMMAND, 21066, 0);
            break;
        case Step::kCopyToWindow:
            CopySelectionToWindow(diagram.sub, diagram.root, 0);
            break;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {elapsed, tq::bench::ProcessorSeconds() - processor};
}

void RunStep(benchmark::State& state, Step step, const char* name) {
    const int symbols = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const Sample sample = Measure(step, symbols);
        state.SetIterationTime(sample.wall);
        Samples()[name][symbols].push_back(sample);
    }
    state.SetItemsProcessed(state.iterations() * symbols);
}

void SelectAllWithMenuStates(benchmark::State& state) {
    RunStep(state, Step::kSelectAll, "select all with menu states");
}
void DuplicateSelection(benchmark::State& state) {
    RunStep(state, Step::kDuplicate, "duplicate");
}
void CopySelectionToSubModel(benchmark::State& state) {
    RunStep(state, Step::kCopyToWindow, "copy to another window");
}
BENCHMARK(SelectAllWithMenuStates)
    ->Arg(500)
    ->Arg(5000)
    ->Iterations(tq::bench::Times(3))
    ->Repetitions(tq::bench::Times(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DuplicateSelection)
    ->Arg(500)
    ->Arg(5000)
    ->Iterations(tq::bench::Times(3))
    ->Repetitions(tq::bench::Times(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CopySelectionToSubModel)
    ->Arg(500)
    ->Arg(5000)
    ->Iterations(tq::bench::Times(3))
    ->Repetitions(tq::bench::Times(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!StartDiagramLibrary(nullptr))
        return 1;
    ObjectClassRecord record;
    InitObjectClassRecord(&record);
    record.classId = 1;
    RegisterObjectClass(&record);
    RegisterWindowClass(GRAPH_EDITOR_CLASS, nullptr, 0, ClassInit);
    // The first commands on the larger diagram take fresh pages from the system, until the
    // allocator keeps what it freed: a few untimed passes first, so that neither size is
    // measured on memory the other found warm.
    for (int pass = 0; pass < tq::bench::Times(3) - 1; ++pass) {
        for (Step step : {Step::kSelectAll, Step::kDuplicate, Step::kCopyToWindow})
            Measure(step, 5000);
    }
    std::vector<char*> args = tq::bench::InterleavedArguments(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    // Medians: a sample slowed by other work on the machine, or the first of a process that
    // finds nothing in its caches, moves them less than it moves a mean.
    for (const auto& [name, bySize] : Samples()) {
        const auto small = bySize.find(500), large = bySize.find(5000);
        if (small == bySize.end() || large == bySize.end())
            continue;
        auto median = [](const std::vector<Sample>& samples, double Sample::*figure) {
            return tq::bench::MedianOf(samples, [&](const Sample& s) { return s.*figure; });
        };
        const double wall = median(small->second, &Sample::wall);
        const double processor = median(small->second, &Sample::processor);
        if (wall > 0 && processor > 0)
            std::printf("%s: 5,000 / 500 = %.1f (processor time %.1f)\n", name.c_str(),
                        median(large->second, &Sample::wall) / wall,
                        median(large->second, &Sample::processor) / processor);
    }
    benchmark::Shutdown();
    StopDiagramLibrary(nullptr);
    return 0;
}
