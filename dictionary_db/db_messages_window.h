// Connects the database layer's lines (SQL errors and warnings, installation steps) to the
// Messages window. The program calls this once at start-up.
#pragma once

namespace tq {
void ConnectDbToMessagesWindow();
}  // namespace tq
