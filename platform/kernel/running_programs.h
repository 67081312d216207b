// Finding a program that already runs, by its process: a program of the user's that shows no
// window of ours (a real modeller, an editor) can only be found this way.
#pragma once

#include <sys/types.h>

#include <string>

namespace tq {

// A running process of this user whose executable is the file at `path`, or whose
// interpreter runs it as a script (the file named by its first argument); 0 when none.
// The file is compared by identity, so any path that names it matches.
pid_t FindProgramProcess(const std::string& path);

}  // namespace tq
