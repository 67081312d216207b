#include "shell/running_command.h"

namespace {

// Used on the one UI thread only.
struct RunningCommandState {
    int depth = 0;
};

RunningCommandState& State() {
    static RunningCommandState state;
    return state;
}

}  // namespace

namespace tq {

RunningCommand::RunningCommand() {
    ++State().depth;
}

RunningCommand::~RunningCommand() {
    --State().depth;
}

bool IsCommandRunning() {
    return State().depth > 0;
}

}  // namespace tq
