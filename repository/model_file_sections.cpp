#include "repository/model_file_sections.h"

#include <cstring>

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
        !layout.readModel(hwnd, run, file, model, &extracted)) {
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

int ReadModelFileSections(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model,
                          const ModelFileLayout& layout) {
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    if (!ReadModelFileHead(hwnd, run, file, model, layout)) {
        return 0;
    }
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(file, name)) {
        const ModelFileSection* section = FindSection(layout.sections, name);
        if (section == nullptr) {
            RewindToTable(file);
            return 1;
        }
        AppendMessageIdToMessagesWindow(hwnd, section->line);
        if (!section->read(hwnd, run, file, model)) {
            return 0;
        }
    }
    // The end of the file; one cut inside a table is a damaged file.
    if (IsTableFileCut(file)) {
        ShowDamagedModelFileBox(hwnd, file);
        return 0;
    }
    return 1;
}

}  // namespace tq
