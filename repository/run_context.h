// The records that carry one run through every layer: the requests handed to the run
// drivers by the menu and the DDE server, the run context that the dialogs fill and the
// engines read, and the model-file header with its sub-model list.
#pragma once

#include <cstdint>

#include "foundation/date_time.h"
#include "foundation/files/file_io.h"
#include "foundation/object_header.h"
#include "foundation/pointer_list.h"
#include "platform/win_types.h"
#include "repository/consolidation_options.h"

// Modes and sub-modes of a run.
inline constexpr std::int32_t kRunModeConsolidate = 1;
inline constexpr std::int32_t kRunModeReplace = 2;
inline constexpr std::int32_t kRunModeSimulate = 3;
inline constexpr std::int32_t kRunModeCreate = 4;
inline constexpr std::int32_t kRunModeCompare = 5;
inline constexpr std::int32_t kRunSubModeNormal = 1;
inline constexpr std::int32_t kRunSubModeNewModel = 2;  // every object is inserted
inline constexpr std::int32_t kRunSubModeMatchedByKey = 3;

// callerWindow is the window to own the run's prompts; it is carried, never used as a
// handle of its own (a DDE peer may name any window).
struct ConsolidationRequest {
    std::int32_t fromDde;
    HWND callerWindow;
    char filePath[tq::kPathChars];  // empty: the user chooses
};

struct ExtractionRequest {
    std::int32_t fromDde;
    HWND callerWindow;
    char modelType[4];  // "CDM" or "PDM"; empty from the menu
    char projectName[31];
    char filePath[tq::kPathChars];
};

// Bit of a sub-model entry's status: chosen for the run.
inline constexpr DWORD kSubmodelSelected = 0x20u;

// The header of a model or sub-model read from a model file. The sub-model list holds
// SubmodelRecord blocks owned by the list: first a copy of the main header with file
// number -1, then one entry per QELSUBM row, identified by its SUBM value.
struct ModelFileHeader : ObjectHeader {
    LONG projectId;
    char projectName[31];
    char projectCode[31];
    char label[81];
    char author[31];
    TimeValue creationDate;
    TimeValue modificationDate;
    char version[9];
    PointerList* submodels;
};

struct SubmodelRecord : ModelFileHeader {
    std::int16_t priv;  // 1 private
    std::int32_t smid;  // kept for the modelling program
};

struct RunContext {
    std::int32_t fromDde;
    HWND callerWindow;
    char modelType[4];  // from the file header: "CDM", "PDM"
    LONG projectId;
    char projectName[31];
    char projectCode[31];
    LONG modelId;
    char modelName[31];
    char modelCode[31];
    char filePath[tq::kPathChars];
    std::int32_t mode;
    std::int32_t subMode;
    PointerList* submodels;   // shared with the header that was read, not owned
    TimeValue referenceDate;  // extraction date of the file
    ConsolidationOptions options;
    std::int32_t confirmAnswer;  // sticky "to all" answers
    std::int32_t updateAnswer;
    std::int32_t listMissing;  // comparison: list the objects the file no longer holds
};

// Clears every field; mode consolidate, sub-mode normal. 0 for null.
int InitRunContext(RunContext* run);
// Clears the fields an extraction uses.
int InitExtractionContext(RunContext* run);

namespace tq {

// A new sub-model entry (zero-filled block), or null.
SubmodelRecord* NewSubmodelRecord();
// Frees an entry and the texts it owns.
void FreeSubmodelRecord(SubmodelRecord* entry);
// Frees every entry of the header's sub-model list and the list itself.
void FreeSubmodelList(ModelFileHeader* header);

}  // namespace tq
