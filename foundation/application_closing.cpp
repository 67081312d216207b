#include "foundation/application_closing.h"

namespace {
// Used on the one UI thread only; tests start over with tq::ResetApplicationClosingState().
struct ClosingState {
    int closing = 0;
};

ClosingState g_state;
}  // namespace

int IsApplicationClosing() {
    return g_state.closing;
}
void SetApplicationClosing(int closing) {
    g_state.closing = closing;
}

namespace tq {

void ResetApplicationClosingState() {
    g_state = {};
}

}  // namespace tq
