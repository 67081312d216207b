// The lock that keeps two installations of one dictionary apart.
//
// Two programs started at once on one empty database both find the dictionary missing and
// are both offered its installation; neither sees the other's tables before that one commits.
// So an installation first takes this lock and only then looks at what the database holds:
// another installation has by then committed (the dictionary is there and is used as it is)
// or rolled back (nothing is there, and this one installs).
//  - On a DBMS where writers work side by side it is an advisory lock of the session, tried
//    without waiting and tried again while the installation dialog is pumped, so that a wait
//    is told in the status bar, ends on the dialog's Cancel and gives up after the INI key
//    "CreationWaitSeconds" (60 by default), as a run's wait for a project being created does.
//    It is released after the installation's commit, or by the server when the program dies.
//  - On a DBMS that takes one writer at a time and whose DDL is transactional it is the
//    database's own write lock, taken by the installation's transaction with its first
//    statement (a scratch table, dropped again before the commit). Another installation's
//    is waited for as above, told and bounded, holding nothing between tries.
//  - Elsewhere there is none, and the installation refuses tables it finds, as before.
#pragma once

#include <functional>

#include "platform/win_types.h"

namespace tq {

class InstallLock {
public:
    // Takes the lock on the current connection, in the transaction mode the installation
    // runs in (`transactional`: one transaction for all of it).
    InstallLock(HWND hwnd, bool transactional);
    ~InstallLock();  // releases an advisory lock; a transaction's lock ends with it
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

    // 1 held; 0 the wait for another installation was stopped or reached its bound (nothing
    // told yet); -1 a database error (reported).
    int State() const { return state_; }
    // The lock lives in the open transaction: looking at the tables must not end it.
    bool InTransaction() const { return kind_ == Kind::Transaction; }
    // Just before the installation's commit: takes away what the lock put in the transaction.
    bool BeforeCommit();

private:
    enum class Kind { None, Session, Transaction };
    HWND hwnd_;
    Kind kind_ = Kind::None;
    int state_ = 1;
};

// How the wait for another installation keeps the screen alive, and whether the user has
// asked to stop it: the installation dialog sets them while its Create runs. Without them
// the wait is still told and bounded. The controls in place before are returned.
struct InstallWaitControls {
    std::function<void()> pump;
    std::function<bool()> stopped;
};
InstallWaitControls SetInstallWaitControls(InstallWaitControls controls);

}  // namespace tq
