// The private scratch folder of one benchmark program: made under the temporary folder with
// a name of its own and removed, with everything in it, when the program ends. A program
// that cannot make one stops, rather than write fixed names into the shared folder.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tq::bench {

class ScratchDir {
public:
    ScratchDir() {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "tqbench.XXXXXX").string();
        if (error || ::mkdtemp(pattern.data()) == nullptr) {
            std::perror("benchmark: no scratch folder");
            std::exit(1);
        }
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The program's one scratch folder, made at first use.
inline const ScratchDir& Scratch() {
    static ScratchDir dir;
    return dir;
}

}  // namespace tq::bench
