#include "foundation/application_closing.h"

namespace {
// Used on the one UI thread only; tests start over with tq::ResetApplicationClosingState().
struct ClosingState {
    int closing = 0;
};

ClosingState& State() {
    static ClosingState state;
    return state;
}

}  // namespace

int IsApplicationClosing() {
    return State().closing;
}
void SetApplicationClosing(int closing) {
    State().closing = closing;
}

namespace tq {

void ResetApplicationClosingState() {
    State() = {};
}

}  // namespace tq
