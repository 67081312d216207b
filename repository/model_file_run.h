// One model-file consolidation run, whatever the model's type: the file opened, the steps
// run in the run's mode (consolidate, replace, simulate, create, compare) as one
// transaction, committed only when everything went through (and, when the run asks, the
// user agrees); a simulation and a comparison always roll back. The engine gives what is
// its own: how its model is deleted before a replacement, its walk over the model and
// object tables, the steps that follow them and how its model record's texts are freed.
#pragma once

#include <memory>
#include <span>

#include "foundation/files/file_io.h"
#include "platform/win_types.h"
#include "repository/model_access.h"
#include "repository/run_context.h"
#include "repository/run_deletions.h"

namespace tq {

struct ModelFileRun {
    LONG modelClass;
    // Asked for the dictionary model a replacement overwrites.
    ModelAccessCallback deleteModel;
    // The walk over the model and object tables, up to the first table not the engine's.
    int (*readSections)(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model);
    // What a comparison holds for its steps (the dictionary rows it reads ahead), released
    // when they end; null when the engine holds nothing.
    std::shared_ptr<void> (*holdForComparison)();
    // The engine's tables between the objects and the graphic sections, read in every mode;
    // null when none.
    int (*afterObjects)(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model);
    // Once the graphic sections are written; null when nothing.
    void (*afterGraphics)(HWND hwnd, FileStream* file);
    // Frees the texts the record owns and clears them.
    void (*freeTexts)(ModelFileHeader* model);
    // The object lists its classes store, which lose the objects the run deletes.
    std::span<const StoredObjectList> objectLists = {};
    // Gathers the planner's statistics of OBJT and the engine's class tables, on a server that
    // keeps them; 0: none.
    UINT statisticsSql = 0;
};

// 1 when the run was committed (a simulation or comparison: ran to its end), else 0. model
// is the engine's empty record; once committed, its project and model names are copied
// back into the run.
int RunModelFileConsolidation(HWND hwnd, RunContext* run, const ModelFileRun& engine, ModelFileHeader* model);

}  // namespace tq
