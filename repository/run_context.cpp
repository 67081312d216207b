/*
 * Resets run contexts and releases the sub-model entries that hang on a model-file header. An
 * entry is one block that owns two optional text handles, so the handles are freed before the
 * block, and the entries before the list that leads to them.
 */
#include "repository/run_context.h"

#include <cstring>

#include "foundation/memory_block.h"

int InitRunContext(RunContext* run) {
    if (run == nullptr) {
        return 0;
    }
    *run = RunContext{};
    run->mode = kRunModeConsolidate;
    run->subMode = kRunSubModeNormal;
    return 1;
}

int InitExtractionContext(RunContext* run) {
    if (run == nullptr) {
        return 0;
    }
    // Only these fields are reset; mode, options, sub-model list and sticky answers keep their
    // values.
    run->fromDde = 0;
    run->callerWindow = nullptr;
    run->modelType[0] = '\0';
    run->projectId = 0;
    run->projectName[0] = '\0';
    run->projectCode[0] = '\0';
    run->modelId = 0;
    run->modelName[0] = '\0';
    run->modelCode[0] = '\0';
    run->filePath[0] = '\0';
    return 1;
}

namespace tq {

SubmodelRecord* NewSubmodelRecord() {
    return static_cast<SubmodelRecord*>(AllocBlock(sizeof(SubmodelRecord)));
}

void FreeSubmodelRecord(SubmodelRecord* entry) {
    if (entry == nullptr) {
        return;
    }
    if (entry->description) {
        FreeGlobalHandle(entry->description);
    }
    if (entry->annotation) {
        FreeGlobalHandle(entry->annotation);
    }
    FreeBlock(entry);
}

void FreeSubmodelList(ModelFileHeader* header) {
    if (header == nullptr || header->submodels == nullptr) {
        return;
    }
    for (LONG i = 0; i < GetArrayCount(header->submodels); ++i) {
        FreeSubmodelRecord(static_cast<SubmodelRecord*>(GetPointerAt(header->submodels, i)));
    }
    DestroyArray(header->submodels);
    // A second call then returns at once instead of freeing twice. A run context sharing the list
    // still holds the old pointer.
    header->submodels = nullptr;
}

}  // namespace tq
