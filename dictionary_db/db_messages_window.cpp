/*
 * Forwards database lines through a lambda without captures, as the sink is a plain function
 * pointer.
 */
#include "dictionary_db/db_messages_window.h"

#include "dictionary_db/db_services.h"
#include "foundation/messages/messages_window.h"

namespace tq {

void ConnectDbToMessagesWindow() {
    SetDbMessagesSink([](HWND owner, const char* line) { return AppendToMessagesWindow(owner, line); });
}

}  // namespace tq
