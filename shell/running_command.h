// Whether one of the program's commands is running. A command's dialogs run their own
// message loops, which also dispatch DDE transactions: a transaction that arrives then must
// not start a second command inside the first.
#pragma once

namespace tq {

// Marks a command as running for the life of the scope (scopes may nest).
class RunningCommand {
public:
    RunningCommand();
    ~RunningCommand();
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;
};

bool IsCommandRunning();

}  // namespace tq
