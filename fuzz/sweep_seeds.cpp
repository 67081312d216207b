// Writes the seeds of the model-file fuzz targets that the tests' small model files give: each
// file with each whole value line deleted, and then repeated (fuzz/value_lines.h). Made at build
// time, so that a change to those files or to what counts as a value line reaches the seeds.
//   fuzz_sweep_seeds <out-folder> <model file>...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/value_lines.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_sweep_seeds <out-folder> <model file>...\n");
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(out, error);
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "fuzz_sweep_seeds: cannot read %s\n", argv[i]);
            return 1;
        }
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string stem = std::filesystem::path(argv[i]).stem().string() + "_" +
                                 std::filesystem::path(argv[i]).extension().string().substr(1);
        int n = 0;
        for (const tq::fuzz::ValueLine& line : tq::fuzz::WholeValueLines(file)) {
            for (const bool repeated : {false, true}) {
                const std::filesystem::path seed =
                    out / (stem + (repeated ? "_repeated_" : "_deleted_") + std::to_string(n));
                std::ofstream o(seed, std::ios::binary | std::ios::trunc);
                o << tq::fuzz::WithValueLine(file, line, repeated);
                if (!o) {
                    std::fprintf(stderr, "fuzz_sweep_seeds: cannot write %s\n", seed.c_str());
                    return 1;
                }
            }
            ++n;
        }
    }
    return 0;
}
