#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/user/automation.h"

// The font library keeps blocks of its own until the process ends; pictures with text
// reach it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace tq::fuzz {
namespace {

// Kept on the heap: the exit handler below runs after static strings are gone.
const std::string& ScratchDir() {
    static const std::string* dir = new std::string([] {
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/tqfuzz.XXXXXX";
        if (!mkdtemp(tmpl.data()))
            std::abort();
        std::filesystem::create_directories(tmpl + "/settings");
        setenv("TQ_HOME", (tmpl + "/settings").c_str(), 1);
        // Messages the reader shows are closed at once (strict: nobody answers) and are no
        // failure here.
        automation::SetStrict(true);
        automation::SetFailureHandler([](const std::string&) {});
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDir(), ec);
        });
        return tmpl;
    }());
    return *dir;
}

}  // namespace

std::string ScratchPath(const char* name) {
    return ScratchDir() + "/" + name;
}

bool WriteBytes(const std::string& path, const uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
    return std::fclose(f) == 0 && ok;
}

}  // namespace tq::fuzz
