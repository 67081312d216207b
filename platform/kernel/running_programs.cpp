/*
 * Walks /proc for the first process of the current user that runs a given file, either directly or
 * through an interpreter. The target path is reduced once to its device and inode; each
 * candidate's executable link and leading arguments are then reduced the same way and compared, so
 * links and different spellings of a path do not matter. An entry that cannot be read, for
 * instance because its process has just ended, simply fails to match and the walk goes on.
 */
#include "platform/kernel/running_programs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace tq {
namespace {

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
};

// stat follows links, so a link in /proc such as exe gives the id of the program file itself.
// Folders and devices are refused, and id is left as it was on failure.
bool IdOf(const std::string& path, FileId& id) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    id = {st.st_dev, st.st_ino};
    return true;
}

bool Names(const std::string& path, const FileId& target) {
    FileId id;
    return IdOf(path, id) && id.device == target.device && id.inode == target.inode;
}

// The program and its first argument: a script's interpreter is started with the script there.
std::vector<std::string> LeadingArguments(const std::string& procDir) {
    // Plain reads: a process that ends while it is read fails the read (ESRCH), which a
    // stream buffer would throw out of the caller.
    std::string line;
    const int fd = ::open((procDir + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
            line.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(fd);
    }
    std::vector<std::string> args;
    // Each argument ends with a NUL: "/bin/sh\0/opt/run\0-x\0" gives "/bin/sh" and "/opt/run". A
    // last piece without a NUL runs to the end of the line.
    for (std::size_t at = 0; at < line.size() && args.size() < 2;) {
        const std::size_t end = line.find('\0', at);
        args.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? line.size() : end + 1;
    }
    return args;
}

bool RunsProgram(const std::string& procDir, const FileId& target) {
    if (Names(procDir + "/exe", target)) {
        return true;
    }
    for (const std::string& arg : LeadingArguments(procDir)) {
        if (arg.empty()) {
            continue;
        }
        // A relative name is the process's own, from its working folder.
        if (Names(arg[0] == '/' ? arg : procDir + "/cwd/" + arg, target)) {
            return true;
        }
    }
    return false;
}

}  // namespace

pid_t FindProgramProcess(const std::string& path) {
    FileId target;
    if (path.empty() || !IdOf(path, target)) {
        return 0;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc) {
        return 0;
    }
    const uid_t user = ::getuid();
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Only a wholly numeric name is a process: "self" or "meminfo" fails the parse. The
        // caller's own process does not count as a find.
        if (end == entry->d_name || *end != '\0' || pid <= 0 || pid == self) {
            continue;
        }
        const std::string dir = std::string("/proc/") + entry->d_name;
        struct stat owner {};
        if (::stat(dir.c_str(), &owner) != 0 || owner.st_uid != user) {
            continue;
        }
        if (RunsProgram(dir, target)) {
            return static_cast<pid_t>(pid);
        }
    }
    return 0;
}

}  // namespace tq
