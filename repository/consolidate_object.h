// What becomes of one object read from a model file: from the marks the modelling program
// left in its status, what the dictionary holds and the user's answers, its generic OBJT
// row is created, updated, deleted, left alone or linked to another dictionary object. A
// comparison run writes nothing and reports the differences instead.
//
// Every write joins the caller's transaction: a result of 0 asks the caller to stop the
// run and roll it back.
#pragma once

#include <cstdint>

#include "foundation/object_header.h"
#include "platform/win_types.h"
#include "repository/object_designation.h"
#include "repository/run_context.h"
#include "repository/run_questions.h"

// What a class's matching decided for a new object.
inline constexpr SHORT kMatchStop = 0;
inline constexpr SHORT kMatchUpdate = 1;  // *foundId is the same object, to be updated
inline constexpr SHORT kMatchLink = 2;    // *foundId is the same object; keep the buffers' name and code
inline constexpr SHORT kMatchCreate = 3;  // no counterpart
inline constexpr SHORT kMatchSkip = 4;    // for instance a parent is missing or skipped

// Finds the dictionary counterpart of a new object. code and name hold 31 bytes and start
// as copies of the object's; *foundId starts at 0. ask is 1 when the callback may ask the
// user, 0 when it must not (comparison, matching by key). Any result outside 0-4 stops
// the run, as 0 does.
using MatchCallback = SHORT (*)(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                                LONG* foundId, char* code, char* name, const ParentIds* parents);

// 1 go on, 0 stop the run. On entry the object's status holds the file's marks (created,
// modified, deleted; other bits are dropped); on return 0 unchanged or linked, 1 created,
// 2 updated, 4 deleted, 8 skipped, and its id is the dictionary id it was written as or
// linked to (in a comparison the matched id, or a provisional one for a new object).
// p1-p3 are the dictionary ids of its parents, 0 for none.
int ConsolidateObject(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, MatchCallback match,
                      LONG p1, LONG p2, LONG p3);

// The branches of ConsolidateObject for a comparison and for a model matched by key.
int CompareObject(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, MatchCallback match,
                  const ParentIds* parents);
int ConsolidateObjectByKey(HWND window, RunContext* run, LONG modelId, ObjectHeader* object,
                           MatchCallback match, const ParentIds* parents);

// Without a code an object cannot be matched: says which object and answers 0, to stop the
// run.
int StopForMissingCode(HWND window, const ObjectHeader* object, const ParentIds* parents);
// Asks whether the dictionary object found by the new object's key is to be replaced by it:
// kMatchUpdate yes, kMatchLink no (the file object is to take the found one's name and code),
// kMatchStop cancel.
SHORT AskReplaceFoundObject(HWND window, RunContext* run, const ObjectHeader* object, const char* foundName,
                            const char* foundCode);

// In a comparison: the line "Creating ..." for a file object the dictionary lacks.
int ReportNewObject(HWND window, const RunContext* run, const ObjectHeader* object, const ParentIds* parents);
// In a comparison: the object's heading and the line that says the dictionary holds no row
// of its class for it.
void ReportMissingClassRow(HWND window, const ObjectHeader* object, const ParentIds* parents);
// In a comparison: the change report of a matched object against its dictionary row.
void ReportObjectChanges(HWND window, const RunContext* run, ObjectHeader* object, const ParentIds* parents);

namespace tq {

// A run by key leaves alone an object the dictionary already holds as the file has it: its
// OBJT row and texts are checked here, its class row by the class's layer, which says how
// while it consolidates one of its objects. `holds` answers whether the class row of the
// dictionary object foundId is what the object would write.
struct ClassRowCheck {
    bool (*holds)(const void* context, HWND window, LONG modelId, const ObjectHeader* object, LONG foundId);
    const void* context;
};
class ClassRowCheckScope {
public:
    explicit ClassRowCheckScope(ClassRowCheck check);
    ~ClassRowCheckScope();
    ClassRowCheckScope(const ClassRowCheckScope&) = delete;
    ClassRowCheckScope& operator=(const ClassRowCheckScope&) = delete;

private:
    ClassRowCheck previous_;
};

// An object that hangs on objects the run skipped outside the chosen sub-models is skipped
// with them, but the lists that name it must still name its dictionary object. While one
// lives, ConsolidateObject takes the object as one outside the choice (looked up, never
// written) and the classes' matching takes such skipped parents, by their dictionary ids,
// as found.
class SkippedParentsScope {
public:
    SkippedParentsScope();
    ~SkippedParentsScope();
    SkippedParentsScope(const SkippedParentsScope&) = delete;
    SkippedParentsScope& operator=(const SkippedParentsScope&) = delete;

private:
    bool previous_;
};
bool InSkippedParentsScope();

// Whether a class's matching may ask the user about the dictionary object it found for the
// object: not when it must not ask, nor when another row of the run stands for that object
// (ConsolidateObject then leaves the row aside, without a question).
bool MayAskAbout(const ObjectHeader* object, LONG foundId, int ask);

// The Display button of the update question shows the object beside its dictionary row:
// the handler gets the question's dialog and a ComparisonContext. None at start, and the
// button then does nothing. Returns the handler it replaces.
UpdateDisplayProc SetObjectDisplayHandler(UpdateDisplayProc handler);
// The handler in place, for the classes that ask their own update questions.
UpdateDisplayProc GetObjectDisplayHandler();
void ResetConsolidateObjectState();

}  // namespace tq
