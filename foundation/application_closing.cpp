#include "foundation/application_closing.h"

namespace {
int g_closing = 0;
}

int IsApplicationClosing() {
    return g_closing;
}
void SetApplicationClosing(int closing) {
    g_closing = closing;
}
