// The program: the library's application entry runs it.
#include "foundation/application_entry.h"
#include "platform/windows.h"

int main() {
    return RunApplication(GetModuleHandle(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
}
