#include "repository/graphic_sections.h"

#include <cstring>

#include "foundation/messages/messages_window.h"
#include "foundation/tabular_file.h"
#include "repository/resource_id_map.h"
#include "repository/run_progress.h"
#include "resources/repository_ids.h"

namespace {

using SectionReaderFn = int (*)(HWND, RunContext*, FileStream*, ModelFileHeader*);

struct GraphicSection {
    const char* name;
    SectionReaderFn read;
    bool symbols;  // announced by the symbols' line, else by the resources'
};

constexpr GraphicSection kSections[] = {
    {"QELFONT", ReadFontSection, false},     {"QELPENS", ReadPenSection, false},
    {"QELBRSH", ReadBrushSection, false},    {"QELPROP", ReadPropertySection, false},
    {"QELSYMB", ReadSymbolSection, true},    {"QELSUBG", ReadSubGraphSection, true},
    {"QELSUBS", ReadSubSymbolSection, true},
};

const GraphicSection* FindSection(const char* name) {
    for (const GraphicSection& s : kSections) {
        if (std::strcmp(s.name, name) == 0) {
            return &s;
        }
    }
    return nullptr;
}

// The per-file lists live for one consolidation, whichever way it ends.
struct ConsolidationLists {
    ConsolidationLists() { Clear(); }
    ~ConsolidationLists() { Clear(); }
    ConsolidationLists(const ConsolidationLists&) = delete;
    ConsolidationLists& operator=(const ConsolidationLists&) = delete;
    static void Clear() {
        ClearResourceIdMap();
        tq::ClearSubDiagrams();
    }
};

}  // namespace

int ConsolidateGraphicSections(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    if (run->mode == kRunModeSimulate || run->mode == kRunModeCompare) {
        return 1;
    }
    ConsolidationLists lists;
    bool resourcesAnnounced = false, symbolsAnnounced = false, subGraphsRead = false;
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(stream, name)) {
        if (IsOperationCancelled()) {
            return 0;
        }
        const GraphicSection* section = FindSection(name);
        if (section == nullptr) {
            RewindToTable(stream);
            break;
        }
        if (section->read == ReadSubSymbolSection && !subGraphsRead) {
            continue;  // its rows name diagrams that no QELSUBG row declared
        }
        bool& announced = section->symbols ? symbolsAnnounced : resourcesAnnounced;
        if (!announced) {
            AppendMessageIdToMessagesWindow(hwnd, section->symbols ? IDS_LOG_SYMBOLS : IDS_LOG_RESOURCES);
            announced = true;
        }
        if (!section->read(hwnd, run, stream, model)) {
            return 0;
        }
        subGraphsRead = subGraphsRead || section->read == ReadSubGraphSection;
    }
    return tq::DropDeletedObjectSymbols(hwnd, run, model);
}

int ExtractGraphicSections(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model,
                           int* hasSubmodels) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    AppendMessageIdToMessagesWindow(hwnd, IDS_LOG_RESOURCES);
    if (!WriteFontSection(hwnd, run, stream, model) || !WritePenSection(hwnd, run, stream, model) ||
        !WriteBrushSection(hwnd, run, stream, model) || !WritePropertySection(hwnd, run, stream, model)) {
        return 0;
    }
    tq::StartSymbolNumbering();
    AppendMessageIdToMessagesWindow(hwnd, IDS_LOG_SYMBOLS);
    if (!WriteSymbolSection(hwnd, run, stream, model)) {
        return 0;
    }
    if (hasSubmodels != nullptr && *hasSubmodels == 0) {
        return 1;
    }
    return WriteSubGraphSection(hwnd, run, stream, model) && WriteSubSymbolSection(hwnd, run, stream, model)
               ? 1
               : 0;
}

namespace tq {

void ResetGraphicSectionState() {
    ResetSymbolSectionState();
    ResetSymbolNumberingState();
    ResetResourceIdMapState();
}

}  // namespace tq
