// A run under its progress dialog: the run goes on the user-interface thread object by
// object, pumping the queue between objects so that the screen stays alive and the user
// can ask it to stop, while keyboard and mouse input meant for the rest of the program is
// dropped rather than queued for after the run.
#pragma once

#include <chrono>
#include <functional>

#include "platform/win_types.h"
#include "repository/run_context.h"

using RunEngine = int (*)(HWND window, RunContext* run);

// Runs the engine with the owner window disabled and the driver in long-operation mode;
// the engine's result, or 0 when the run context or the engine is missing or the dialog
// cannot be created. The caller sets "@OPERATION" and "@OPERATIONACT" for its words.
int RunUnderProgressDialog(HWND window, RunContext* run, RunEngine engine);
// Set once the user has confirmed Cancel; it keeps its value until the next run starts.
int IsOperationCancelled();
HWND GetProgressDialog();
// Empties the queue without blocking. A request to quit found there is honoured once the
// run is over.
void PumpRunMessages();
INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// A run's wait for another user's run, after `attempt` first answered 0 (still held): tried
// again every 100 ms while the queue is pumped, so that Cancel ends it, and told in the status
// bar with the string `waiting`. After the seconds the INI key `boundKey` gives (60 by default)
// the box `givenUp` says so, with "@WAITSECS". 1 once `attempt` answers 1; 0 when it answers
// -1 (an error it told), at Cancel or at the bound.
int WaitForOtherUsersRun(HWND hwnd, UINT waiting, const char* boundKey, UINT givenUp,
                         const std::function<int()>& attempt);

namespace tq {

void ResetRunProgressState();

namespace test_hooks {
// Called each time a run pumps its queue, between objects.
void OnRunPump(std::function<void()> hook);
// The clock the pump spaces its turns by (the steady clock when empty), so that a test
// decides by the time it sets rather than by how fast the machine is.
void SetRunPumpClock(std::function<std::chrono::steady_clock::time_point()> clock);
}  // namespace test_hooks

}  // namespace tq
