// Who may change a model, and which dictionary model a model file goes into: the checks
// a run makes once its project is matched, before anything of the model is written.
#pragma once

#include "platform/win_types.h"
#include "repository/run_context.h"

// Outcome of the matching, in the header's status.
inline constexpr DWORD kModelUnchanged = 0;
inline constexpr DWORD kModelCreated = 1;
inline constexpr DWORD kModelUpdated = 2;

using ModelAccessCallback = int (*)(HWND hwnd, LONG modelId);

// Before a replacement: finds the run's model (project and model by code, then by name)
// and, when the acting user may change it, gives the callback's answer for it. 1 when
// there is nothing to replace; 0 for a refused user or a failed look-up.
int CheckModelAccess(HWND hwnd, RunContext* run, LONG modelClass, ModelAccessCallback callback);

// Decides, asking the acting user where names differ, whether the file's model updates a
// dictionary model, leaves it alone or is created (then every object of the run is new).
// The header's projectId is the dictionary project. 1 to go on, 0 to stop the run.
int MatchModelForConsolidation(HWND hwnd, RunContext* run, ModelFileHeader* header, LONG ignored);

// Whether a user who owns neither the model nor its project may consolidate the chosen
// sub-models: another user's private sub-models are taken out of the run, as the user
// agrees. projectOwner may be null. 1 to go on, 0 to refuse the run.
int CheckSubModelRights(HWND hwnd, RunContext* run, ModelFileHeader* model, const char* projectOwner);

namespace tq {

// The file's model header placed in the dictionary: its project matched (the run's names
// first), the model matched and its sub-model rights checked; unless the run changes
// nothing, the model row is then inserted or updated as the match decided. The matched
// names and ids go into both the run and the header. 1 to go on, 0 to stop the run.
int ConsolidateModelFileHeader(HWND hwnd, RunContext* run, ModelFileHeader* model,
                               BOOL (*insertModel)(HWND hwnd, ObjectHeader* model),
                               BOOL (*updateModel)(HWND hwnd, ObjectHeader* model));

}  // namespace tq
