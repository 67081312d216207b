// The process-wide closing flag: while it is set the process is about to end and frees
// everything in bulk, so single releases of pooled objects and graphic objects are ignored.
#pragma once

int IsApplicationClosing();
void SetApplicationClosing(int closing);

namespace tq {

// The application is not closing.
void ResetApplicationClosingState();

}  // namespace tq
