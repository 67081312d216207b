#include "repository/model_file_sections.h"

#include <cstring>
#include <vector>

#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/messages/messages_window.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "repository/submodel_sections.h"
#include "resources/repository_ids.h"

namespace tq {

namespace {

const ModelFileSection* FindSection(std::span<const ModelFileSection> sections, const char* tag) {
    for (const ModelFileSection& e : sections) {
        if (std::strcmp(e.tag, tag) == 0) {
            return &e;
        }
    }
    return nullptr;
}

void SetText(const char* name, const char* value) {
    SetVariable(name, VAR_TEXT, value ? value : "");
}

// QELHEAD and the model table, the header consolidated and announced, and the sub-models
// the run keeps chosen.
int ReadModelFileHead(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model,
                      const ModelFileLayout& layout) {
    if (!layout.checkFileHeader(hwnd, file)) {
        return 0;
    }
    char name[TABLE_NAME_CHARS + 1];
    // No object may be consolidated before the model header, and a file without one (or
    // with one that cannot be read whole) is refused with a word, never silently.
    TimeValue extracted = 0;
    if (!NextTableName(file, name) || std::strcmp(name, layout.modelTable) != 0 ||
        !layout.readModel(hwnd, run, file, model, &extracted) || IsTableFileCut(file)) {
        ShowDamagedModelFileBox(hwnd, file);
        return 0;
    }
    run->referenceDate = extracted != 0 ? extracted : GetCurrentTimeValue();
    if (!layout.consolidateModel(hwnd, run, model)) {
        return 0;
    }
    AnnounceRunModel(hwnd, run, model);
    if (!BuildSubmodelObjectSelection(hwnd, run, file)) {
        if (IsTableFileCut(file)) {
            ShowDamagedModelFileBox(hwnd, file);
        }
        return 0;
    }
    return 1;
}

}  // namespace

void ShowDamagedModelFileBox(HWND hwnd, FileStream* file) {
    if (TakeDamagedFileReport(file)) {
        ShowErrorBox(hwnd, IDS_UNKNOWN_FILE_FORMAT);
    }
}

void WarnSectionRow(HWND hwnd, UINT line, const char* table, const std::string& row) {
    SetText("@TABLENAME", table);
    SetText("@FILEOID", row.c_str());
    AppendMessageIdToMessagesWindow(hwnd, line);
}

void FreeModelFileTexts(ModelFileHeader* model) {
    for (HGLOBAL* text : {&model->description, &model->annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

void AnnounceRunModel(HWND hwnd, const RunContext* run, const ModelFileHeader* model) {
    SetText("@MODLTYPE", run->modelType);
    SetText("@MODLNAME", model->name);
    SetText("@MODLCODE", model->code);
    SetText("@PROJNAME", model->projectName);
    SetText("@PROJCODE", model->projectCode);
    AppendMessageIdToMessagesWindow(hwnd, IDS_RUN_MODEL_LINE);
}

namespace {

// The first table every file of the kind holds that the walk did not meet.
void WarnMissingTable(HWND hwnd, const ModelFileLayout& layout, const std::vector<bool>& met) {
    for (std::size_t i = 0; i < layout.requiredTables.size(); ++i) {
        if (!met[i]) {
            SetText("@TABLENAME", layout.requiredTables[i]);
            AppendMessageIdToMessagesWindow(hwnd, IDS_MODEL_FILE_TABLE_MISSING);
            return;
        }
    }
}

// Refuses a file found damaged on the way: nothing of it may be kept.
bool RefusedAsDamaged(HWND hwnd, FileStream* file) {
    if (!IsTableFileCut(file)) {
        return false;
    }
    ShowDamagedModelFileBox(hwnd, file);
    return true;
}

}  // namespace

int ReadModelFileSections(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model,
                          const ModelFileLayout& layout) {
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    if (!ReadModelFileHead(hwnd, run, file, model, layout)) {
        return 0;
    }
    std::vector<bool> met(layout.requiredTables.size(), false);
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(file, name)) {
        // A damaged file stops the walk where the damage shows: no question is asked for it.
        if (RefusedAsDamaged(hwnd, file)) {
            return 0;
        }
        const ModelFileSection* section = FindSection(layout.sections, name);
        if (section == nullptr) {
            RewindToTable(file);
            WarnMissingTable(hwnd, layout, met);
            return 1;
        }
        for (std::size_t i = 0; i < met.size(); ++i) {
            met[i] = met[i] || std::strcmp(layout.requiredTables[i], name) == 0;
        }
        AppendMessageIdToMessagesWindow(hwnd, section->line);
        if (!section->read(hwnd, run, file, model) || RefusedAsDamaged(hwnd, file)) {
            return 0;
        }
    }
    // The end of the file; one cut inside a table, or in its last line, is a damaged file.
    if (RefusedAsDamaged(hwnd, file)) {
        return 0;
    }
    WarnMissingTable(hwnd, layout, met);
    return 1;
}

}  // namespace tq
