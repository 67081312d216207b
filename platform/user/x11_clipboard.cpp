// Clipboard text through the X CLIPBOARD selection.

#include "platform/user/presenter.h"
#include "platform/user/x11_internal.h"

namespace tq::x11 {

bool HandleClipboardEvent(XEvent&) {
    return false;
}

void ResetClipboard() {}

}  // namespace tq::x11

namespace tq::presenter {

bool TakeClipboard(const std::string&) {
    return false;
}

bool ForeignClipboardText(std::string*) {
    return false;
}

bool OwnsClipboard() {
    return false;
}

}  // namespace tq::presenter
