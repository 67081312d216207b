// The long-text store: values of any length kept as one BLBJ row and TXTS segments of 240
// characters; owners keep the BLBJ id. Type 1 is text, type 2 a file's contents.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// The new BLBJ id, or 0 (nothing to store, or a failure left to the caller's rollback).
std::int32_t WriteBlob(HWND hwnd, std::int32_t modelId, std::int16_t type, HGLOBAL data, std::int32_t length);
// A new global handle with the value and a terminating NUL, or 0.
HGLOBAL ReadBlob(HWND hwnd, std::int16_t expectedType, std::int32_t blobId, std::int32_t* length);
HGLOBAL ReadBlobText(HWND hwnd, std::int16_t expectedType, std::int32_t blobId);
BOOL DeleteBlob(HWND hwnd, std::int32_t blobId);
BOOL DeleteModelBlobs(HWND hwnd, std::int32_t modelId);

namespace tq {

// Reads every long text of a model ahead, with one statement for the rows and one for the
// segments, so that the reads of an extraction that follows take no round trip each. The
// reads see exactly what they would have read; any write or deletion of a long text, a
// new prefetch or EndModelTextsPrefetch ends it, and another connection never sees it.
// False when a statement failed; nothing is read ahead then.
bool PrefetchModelTexts(HWND hwnd, std::int32_t modelId);
void EndModelTextsPrefetch();
// The values read ahead, for tests.
int PrefetchedTextCount();

// A prefetch for the life of a scope.
class ModelTextsPrefetch {
public:
    ModelTextsPrefetch(HWND hwnd, std::int32_t modelId) : ok_(PrefetchModelTexts(hwnd, modelId)) {}
    ~ModelTextsPrefetch() { EndModelTextsPrefetch(); }
    ModelTextsPrefetch(const ModelTextsPrefetch&) = delete;
    ModelTextsPrefetch& operator=(const ModelTextsPrefetch&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

// A run that would store a text again over an identical one leaves it: while a scope lives,
// StoredTextHolds reads a model's texts once, the first time it is asked about the model,
// and answers from them after. The run's own deletions are applied; a text written since
// is not known. Scopes nest; the texts go with the last.
class RunTextsScope {
public:
    RunTextsScope();
    ~RunTextsScope();
    RunTextsScope(const RunTextsScope&) = delete;
    RunTextsScope& operator=(const RunTextsScope&) = delete;
};

// Whether the stored text `blobId` (0: none) is the text of the handle (null or empty: none).
// False when it cannot be told: outside a scope, or for a text not read.
bool StoredTextHolds(HWND hwnd, std::int32_t modelId, std::int32_t blobId, HGLOBAL text);
// The stored text `blobId` (0: none) of the model as a new handle: under a scope from the texts
// the run read of the model (read the first time, as for StoredTextHolds), else from the
// dictionary. Null for none or an unreadable one.
HGLOBAL ReadRunText(HWND hwnd, std::int32_t modelId, std::int32_t blobId);

void ResetLongTextsState();

}  // namespace tq
