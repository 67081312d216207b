// One model-file extraction, whatever the model's type: the file written beside the old one
// (which it replaces only once closed complete), QELHEAD and the engine's model table first,
// then the object tables, the sub-models with their objects when there are any, the
// engine's own tables and the graphic sections. The dictionary is only read: the run ends
// with a rollback. The engine gives its tables and its model record.
#pragma once

#include <span>

#include "foundation/files/file_io.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

namespace tq {

// One object table of the engine and the line the messages window shows before it.
struct ModelFileWriteStep {
    UINT line;
    int (*write)(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model);
};

// The engine's own pieces of the walk.
struct ModelFileWriting {
    // QELHEAD with the engine's product and the acting user.
    int (*writeFileHeader)(HWND hwnd, FileStream* file, const char* userName);
    // The model read from the dictionary into the record (which then owns its texts) and
    // written as the model table.
    int (*writeModel)(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model);
    std::span<const ModelFileWriteStep> steps;
    // The object tables name no object the file does not hold (ExtractedObjectsScope): each
    // row or reference left out is said, and so is an object whose class row is missing.
    bool checksReferences = false;
};

// The walk up to the sub-object table; *hasSubmodels (may be null) says whether the model
// has sub-models.
int WriteModelFileSections(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model,
                           const ModelFileWriting& writing, int* hasSubmodels);

struct ModelFileExtraction {
    // Whether the run's model type is the engine's; another type extracts nothing.
    bool (*isOwnType)(const char* modelType);
    // The walk over the model and object tables (the engine's WriteModelFileSections).
    int (*writeSections)(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model,
                         int* hasSubmodels);
    // The engine's tables between the objects and the graphic sections; null when none.
    int (*afterObjects)(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model);
    // Frees the texts the record owns.
    void (*freeTexts)(ModelFileHeader* model);
    // As the walk's: every table of the file, the engine's own too, is checked.
    bool checksReferences = false;
};

// 1 when the file was written complete; the user is asked before an existing file is
// overwritten unless noQuestion. model is the engine's empty record.
int ExtractModelFile(HWND hwnd, RunContext* run, int noQuestion, const ModelFileExtraction& engine,
                     ModelFileHeader* model);

}  // namespace tq
