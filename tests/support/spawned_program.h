// A program started as a user starts it, beside the test, its standard error kept in a file.
#pragma once

#include <fcntl.h>
#include <spawn.h>

#include <string>
#include <vector>

namespace tq::test {

// Starts `program` without arguments in the environment `env` ("NAME=value" entries); its
// standard error is added to the file `errPath`. The process id, or -1 (never 0, whose kill
// would end the test's whole process group).
inline pid_t SpawnProgram(const char* program, std::vector<std::string> env, const std::string& errPath) {
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &files, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&files);
    return spawned == 0 && pid > 0 ? pid : -1;
}

}  // namespace tq::test
