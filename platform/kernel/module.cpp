// Libraries and programs: Windows library names mapped to our shared libraries and the
// system's ODBC ones, loaded with dlopen; programs started from an argument list without a
// shell. Names are matched without case, as Windows matches them, and a library is never
// looked for in the current folder.

#include "platform/kernel/module.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/kernel/ascii_case.h"
#include "platform/kernel/file.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/system.h"

// Keeps a table of module handles and a table of started programs. A library request is answered
// first from the built-in libraries registered in the process and then by dlopen, and either
// result sits behind a module handle that symbol lookup and release resolve again. A started
// program is known by a launch number of at least 32, and a detached thread per child records its
// exit and wakes the waiters. One mutex guards the shared tables and is not recursive, so dlopen
// and dlclose run outside it, as they may run library code that calls back in here.
extern char** environ;

namespace {

using tq::AsciiLower;
using tq::EndsWithNoCase;

// Owned by ModuleState::builtins, while its module record only points to it, so the record must
// leave the handle table before this is destroyed. Entry names are matched with their case, unlike
// the library name.
struct BuiltinLibrary {
    std::string name;  // lower case
    std::unordered_map<std::string, FARPROC> entries;
    HMODULE handle = nullptr;
};

// One per dlopen handle, however many names led to it. `references` counts the LoadLibrary calls
// not yet matched by FreeLibrary, and each of them also holds one dlopen count.
struct Loaded {
    std::string name;  // lower-case base name asked for
    int references = 0;
    HMODULE handle = nullptr;
};

// What a module handle stands for: a built-in library or a loaded one (the program too).
struct ModuleRecord {
    BuiltinLibrary* builtin = nullptr;
    void* library = nullptr;  // from dlopen
};

constexpr tq::kernel::HandleTable<ModuleRecord> kModules(tq::kernel::HandleKind::Module);

HMODULE AddModule(ModuleRecord record) {
    return reinterpret_cast<HMODULE>(kModules.Add(std::make_shared<ModuleRecord>(record)));
}

// The entry stays in the table after the program ends, so its status can be asked for repeatedly.
// The status is -1 until then, and also when the program did not exit normally, for instance when
// a signal killed it.
struct Launched {
    pid_t pid = 0;
    bool finished = false;
    int status = -1;
};

struct ModuleState {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<BuiltinLibrary>> builtins;  // by lower-case name
    std::unordered_map<void*, Loaded> loaded;                         // dlopen handles
    std::unordered_map<UINT, Launched> launched;
    std::condition_variable launchedEnded;
    // Launch numbers share their return value with WinExec's error codes, which lie below 32, so
    // counting starts there.
    UINT nextLaunch = 32;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

// Made on first use and then shared. dlopen with a null name stands for the running program, so
// GetProcAddress on this handle searches the program and the libraries loaded with it. FreeLibrary
// leaves the handle alone.
HMODULE ProgramModule() {
    static HMODULE handle = AddModule(ModuleRecord{nullptr, ::dlopen(nullptr, RTLD_LAZY)});
    return handle;
}

std::string ExecutablePath() {
    char path[MAX_PATH];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminator, so the length has to come from its result.
    return std::string(path, static_cast<std::size_t>(n));
}

std::string BaseName(std::string_view path) {
    auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The caller holds the state's mutex. The pointer is good only under it, since registering the
// same name again destroys the old library.
BuiltinLibrary* FindBuiltin(const std::string& lowerName) {
    auto it = State().builtins.find(lowerName);
    return it == State().builtins.end() ? nullptr : it->second.get();
}

// The shared-library names a Windows library name stands for, in search order.
std::vector<std::string> Candidates(const std::string& name) {
    std::string base = AsciiLower(BaseName(name));
    // Tested before the slash rule below, so a full path ending in odbc32.dll is also led to the
    // system's library.
    if (base == "odbc32.dll" || base == "odbc32")
        return {"libodbc.so.2", "libodbc.so"};
    if (base == "odbccp32.dll" || base == "odbccp32")
        return {"libodbcinst.so.2", "libodbcinst.so"};
    if (name.find('/') != std::string::npos)
        return {name};
    // Already a shared-library name, such as "libx.so.1": passed on with its own case.
    if (base.find(".so") != std::string::npos)
        return {name};
    // From here "Foo.DLL" becomes "libfoo.so", tried first beside the executable and then by bare
    // name, which dlopen looks up on its search path.
    std::string stem = EndsWithNoCase(base, ".dll") ? base.substr(0, base.size() - 4) : base;
    std::string library = "lib" + stem + ".so";
    std::vector<std::string> out;
    std::string exe = ExecutablePath();
    if (auto slash = exe.find_last_of('/'); slash != std::string::npos)
        out.push_back(exe.substr(0, slash + 1) + library);
    out.push_back(library);  // the system's library path
    return out;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    // The regular-file test is needed because a folder can carry execute permission too.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The names a program may go by: as given, and without a Windows ".exe".
std::vector<std::string> ProgramNames(const std::string& program) {
    std::vector<std::string> names{program};
    if (EndsWithNoCase(program, ".exe")) {
        std::string stem = program.substr(0, program.size() - 4);
        names.push_back(stem);
        auto slash = stem.find_last_of('/');
        // Only the last part is lowered, because the folders of a path must keep their case on a
        // case-sensitive file system. "/opt/App/Tool.EXE" gives "/opt/App/Tool.EXE",
        // "/opt/App/Tool" and "/opt/App/tool", in that order.
        std::string lowered = slash == std::string::npos
                                  ? AsciiLower(stem)
                                  : stem.substr(0, slash + 1) + AsciiLower(stem.substr(slash + 1));
        if (lowered != stem)
            names.push_back(lowered);
    }
    return names;
}

// Resolves the program of a command line; a WinExec error code when it cannot.
UINT ResolveProgram(const std::string& program, std::string& path) {
    if (program.empty())
        return ERROR_FILE_NOT_FOUND;
    // A name with a slash is never searched for on PATH. The first of its spellings that exists
    // decides: if it is no executable file the answer is ERROR_BAD_FORMAT, and the later spellings
    // are not tried.
    if (program.find('/') != std::string::npos) {
        for (const auto& name : ProgramNames(program)) {
            struct stat st {};
            if (::stat(name.c_str(), &st) == 0) {
                if (!IsExecutableFile(name))
                    return ERROR_BAD_FORMAT;
                path = name;
                return 0;
            }
        }
        // Nothing by that name exists, so the folder tells which error fits: a missing file in a
        // real folder, or a missing path.
        std::string folder = program.substr(0, program.find_last_of('/') + 1);
        struct stat st {};
        return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                       : ERROR_PATH_NOT_FOUND;
    }
    const char* env = std::getenv("PATH");
    std::string_view search = env ? env : "/usr/local/bin:/usr/bin:/bin";
    // One spelling is tried in all the folders before the next spelling, so "Tool.exe" in the last
    // folder wins over "Tool" in the first.
    for (const auto& name : ProgramNames(program)) {
        std::string_view rest = search;
        while (true) {
            auto colon = rest.find(':');
            // Without a colon `colon` is npos, and substr then yields the whole rest, the last
            // entry.
            std::string_view folder = rest.substr(0, colon);
            // Empty and relative entries would mean the current folder: never searched.
            if (!folder.empty() && folder[0] == '/') {
                std::string candidate = std::string(folder) + "/" + name;
                if (IsExecutableFile(candidate)) {
                    path = candidate;
                    return 0;
                }
            }
            if (colon == std::string_view::npos)
                break;
            rest = rest.substr(colon + 1);
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

}  // namespace

namespace tq {

int RunProgramAndWait(const std::vector<std::string>& args) {
    UINT launched = SpawnProgram(args);
    // -1 stands for a failed start as well as for a program that did not exit normally.
    return launched < 32 ? -1 : WaitForLaunchedProcess(launched);
}

// Follows the Windows quoting rules, under which the program name is read differently from the
// arguments after it. An empty or blank line gives an empty list, which SpawnProgram refuses.
std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i >= line.size())
        return args;
    // The program name: quotes group, backslashes are plain characters.
    std::string program;
    // An unclosed quote takes the rest of the line. A quote later in an unquoted name is kept as a
    // plain character.
    if (line[i] == '"') {
        auto close = line.find('"', i + 1);
        program = std::string(
            line.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
        i = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && !isBlank(line[i]))
            program += line[i++];
    }
    args.push_back(program);
    while (true) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::string arg;
        bool quoted = false;
        // Blanks end the argument only outside quotes. Quotes may open and close in mid-argument,
        // so a"b c"d is one argument, ab cd, and a lone pair of quotes gives an empty one.
        while (i < line.size() && (quoted || !isBlank(line[i]))) {
            if (line[i] == '\\') {
                std::size_t slashes = 0;
                while (i < line.size() && line[i] == '\\')
                    ++slashes, ++i;
                // Backslashes are special only in front of a quote. Two of them and a quote give
                // one backslash, and the quote is left for the next round to open or close
                // quoting; three give one backslash and a literal quote, which is consumed here.
                if (i < line.size() && line[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
            } else if (line[i] == '"') {
                // A doubled quote inside quotes is one literal quote, and the quoting goes on.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += line[i++];
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

// Registering a name again replaces the library, and handles to the earlier one stop resolving.
// Entries with a null name are skipped, and a repeated entry name keeps its last procedure.
void RegisterBuiltinLibrary(const char* name,
                            std::initializer_list<std::pair<const char*, FARPROC>> entries) {
    if (!name)
        return;
    std::lock_guard lock(State().mutex);
    auto library = std::make_unique<BuiltinLibrary>();
    library->name = AsciiLower(name);
    for (const auto& [entry, proc] : entries)
        if (entry)
            library->entries[entry] = proc;
    library->handle = AddModule(ModuleRecord{library.get(), nullptr});
    auto& slot = State().builtins[library->name];
    // The old handle goes first: its record points to the library that the assignment below
    // destroys.
    if (slot)
        kModules.Remove(slot->handle);
    slot = std::move(library);
}

pid_t LaunchedProcessId(UINT result) {
    std::lock_guard lock(State().mutex);
    auto it = State().launched.find(result);
    return it == State().launched.end() ? 0 : it->second.pid;
}

bool IsLaunchedProcessAlive(UINT result) {
    std::lock_guard lock(State().mutex);
    auto it = State().launched.find(result);
    return it != State().launched.end() && !it->second.finished;
}

// Blocks until the child has been reaped. An unknown number, including an error code from
// SpawnProgram, gives -1 at once.
int WaitForLaunchedProcess(UINT result) {
    std::unique_lock lock(State().mutex);
    auto& launched = State().launched;
    if (launched.find(result) == launched.end())
        return -1;
    // Looked up again on every wake: another start may rehash the table meanwhile.
    State().launchedEnded.wait(lock, [&] { return launched.at(result).finished; });
    return launched.at(result).status;
}

// Returns a launch number of at least 32, or an error code below it; 0 means resources ran out.
// `args` is taken by value because argv needs writable strings that live until the spawn.
UINT SpawnProgram(std::vector<std::string> args) {
    if (args.empty())
        return ERROR_FILE_NOT_FOUND;
    std::string path;
    if (UINT error = ResolveProgram(args[0], path))
        return error;
    // The pointers lead into the strings of `args`, which must not change until posix_spawn
    // returns. argv[0] stays as the caller wrote it, while the resolved path is passed separately.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Our sockets, databases and files stay ours: the child keeps only the standard three.
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return 0;
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error code instead of setting errno.
    if (rc != 0) {
        if (rc == ENOMEM)
            return 0;
        return rc == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_BAD_FORMAT;
    }
    UINT result;
    {
        std::lock_guard lock(State().mutex);
        // The number is taken and entered under one lock, before the waiting thread starts, so
        // that thread finds its entry even if the child has already ended. When the counter wraps
        // round, it skips the error codes and goes on from 32.
        result = State().nextLaunch++;
        if (State().nextLaunch < 32)
            State().nextLaunch = 32;
        State().launched[result] = Launched{pid, false, -1};
    }
    // Every child is reaped as soon as it ends, whether or not anyone still asks about it,
    // so none is left a zombie.
    std::thread([pid, result] {
        int status = 0;
        pid_t done;
        do {
            // A signal can interrupt the wait without the child having ended, so EINTR means
            // waiting again.
            done = ::waitpid(pid, &status, 0);
        } while (done < 0 && errno == EINTR);
        std::lock_guard lock(State().mutex);
        auto it = State().launched.find(result);
        // After the counter has wrapped, a newer launch may have taken this number; the pid keeps
        // the old child's end from being recorded against it.
        if (it != State().launched.end() && it->second.pid == pid) {
            it->second.finished = true;
            it->second.status = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // Waiters for different programs share this condition, so all are woken and each tests its
        // own entry.
        State().launchedEnded.notify_all();
    }).detach();
    return result;
}

}  // namespace tq

// Tries the built-in libraries first, so a registered name hides a file of the same name. Each
// successful dlopen adds one reference, to be given back through FreeLibrary; a built-in library
// is not counted.
HMODULE LoadLibrary(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string native = tq::AnsiPathToNative(name);
    std::string base = AsciiLower(BaseName(native));
    // Printer drivers are never loaded by a configured name.
    if (EndsWithNoCase(base, ".drv")) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    {
        std::lock_guard lock(State().mutex);
        if (BuiltinLibrary* builtin = FindBuiltin(base))
            return builtin->handle;
    }
    // Loaded outside the lock: a library's start-up code may register or load libraries.
    for (const auto& candidate : Candidates(native)) {
        if (void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            std::lock_guard lock(State().mutex);
            // dlopen returns the same handle for a library already loaded, so a second load finds
            // the entry and its module handle. Two loads give one HMODULE with `references` at 2.
            Loaded& loaded = State().loaded[handle];
            if (!loaded.handle)
                loaded.handle = AddModule(ModuleRecord{nullptr, handle});
            // Only an entry made just now can lack a handle, so erasing it loses no earlier
            // reference; the dlclose gives back this call's dlopen.
            if (!loaded.handle) {
                State().loaded.erase(handle);
                ::dlclose(handle);
                break;
            }
            loaded.name = base;
            ++loaded.references;
            return loaded.handle;
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    // Entry points by ordinal do not exist here.
    if (!module || !name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = nullptr;
    {
        std::lock_guard lock(State().mutex);
        // The record is looked up and used under one lock, so that FreeLibrary or a new
        // registration cannot end it in between.
        ModuleRecord* record = kModules.Get(module);
        if (!record) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // A name missing from a built-in library is not looked for elsewhere: `symbol` stays null
        // and the call fails below.
        if (record->builtin) {
            auto it = record->builtin->entries.find(name);
            if (it != record->builtin->entries.end())
                return it->second;
        } else {
            symbol = ::dlsym(record->library, name);
        }
    }
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
    const HMODULE program = ProgramModule();
    void* library = nullptr;
    {
        std::lock_guard lock(State().mutex);
        ModuleRecord* record = kModules.Get(module);
        if (!record) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Neither kind is counted in `loaded`, so releasing one succeeds and changes nothing.
        if (record->builtin || module == program)
            return TRUE;
        library = record->library;
        auto it = State().loaded.find(library);
        if (it == State().loaded.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // The module handle ends with the last reference, but each call still owes one dlclose,
        // made after the lock is released. `library` was copied out because the record may be gone
        // by then.
        if (--it->second.references == 0) {
            State().loaded.erase(it);
            kModules.Remove(module);
        }
    }
    ::dlclose(library);
    return TRUE;
}

// Adds no reference, so the result must not be passed to FreeLibrary on its own account. Null
// stands for the program itself.
HMODULE GetModuleHandle(LPCSTR name) {
    if (!name)
        return ProgramModule();
    std::string base = AsciiLower(BaseName(tq::AnsiPathToNative(name)));
    std::lock_guard lock(State().mutex);
    if (BuiltinLibrary* builtin = FindBuiltin(base))
        return builtin->handle;
    // `loaded` is keyed by dlopen handle, so a name takes a walk through it. Names are compared
    // whole, extension included.
    for (const auto& [library, loaded] : State().loaded)
        if (loaded.name == base)
            return loaded.handle;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// The window-state argument is ignored. A result of 32 or more is the launch number that
// WaitForLaunchedProcess and its companions take.
UINT WinExec(LPCSTR commandLine, UINT) {
    if (!commandLine)
        return ERROR_FILE_NOT_FOUND;
    return tq::SpawnProgram(tq::SplitCommandLine(tq::AnsiPathToNative(commandLine)));
}
