// tqrc: compiles resource scripts into C++ tables for the program.
//   tqrc --output <file.cpp> [--depfile <file.d>] [--program] [-I <dir>]... <script.rc>...
// --program makes the program's own set; without it the set registers itself at start-up.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "tools/rc/emit.h"
#include "tools/rc/parser.h"
#include "tools/rc/preprocessor.h"

namespace {

std::string DepfileEscape(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\')
            out.push_back('\\');
        if (c == '$')
            out.push_back('$');
        out.push_back(c);
    }
    return out;
}

// Writes beside the target and then renames, so a failed write leaves an earlier target as it was.
bool WriteFile(const std::string& path, const std::string& text) {
    std::string tmp = path + ".tmp";
    {
        // The inner scope closes the stream before the rename. Binary mode keeps line ends as
        // given.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << text;
        // Flushing brings out errors, such as a full disk, that buffering would otherwise hide
        // until the destructor.
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

int Usage() {
    std::cerr
        << "usage: tqrc --output <file.cpp> [--depfile <file.d>] [--program] [-I <dir>]... <script.rc>...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output, depfile;
    bool program = false;
    std::vector<std::string> includes, scripts;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that lacks its value fails the i + 1 test, falls through to the '-' branch and
        // ends in Usage.
        if ((a == "--output" || a == "-o") && i + 1 < argc) {
            output = argv[++i];
        } else if (a == "--depfile" && i + 1 < argc) {
            depfile = argv[++i];
        } else if (a == "--program") {
            program = true;
        } else if (a == "-I" && i + 1 < argc) {
            includes.push_back(argv[++i]);
        } else if (a.rfind("-I", 0) == 0 && a.size() > 2) {
            includes.push_back(a.substr(2));
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else {
            scripts.push_back(a);
        }
    }
    // Only the output is required; with no scripts the run still writes an empty set.
    if (output.empty())
        return Usage();

    try {
        tqrc::ResourceMap resources;
        std::set<std::string> files;
        for (const auto& script : scripts) {
            // Each script starts with no macros of the others.
            tqrc::Preprocessor pre(includes);
            // The script must be added before files_read and tokens are used. The resources map is
            // shared by all scripts, unlike the preprocessor.
            pre.AddScript(script);
            files.insert(pre.files_read().begin(), pre.files_read().end());
            tqrc::ParseResources(pre.tokens(), includes, resources, files);
        }
        // Reached only after every script has parsed, so a script error leaves the old output in
        // place.
        if (!WriteFile(output, tqrc::EmitCpp(resources, scripts, program))) {
            std::cerr << "tqrc: cannot write " << output << "\n";
            return 1;
        }
        if (!depfile.empty()) {
            // One rule: the output as given on the command line, then each input as an absolute
            // path on its own continued line. The set has already dropped duplicates.
            std::string deps = DepfileEscape(output) + ":";
            for (const auto& f : files)
                deps += " \\\n  " + DepfileEscape(std::filesystem::absolute(f).string());
            deps += "\n";
            if (!WriteFile(depfile, deps)) {
                std::cerr << "tqrc: cannot write " << depfile << "\n";
                return 1;
            }
        }
    } catch (const tqrc::CompileError& e) {
        // CompileError does not derive from std::exception, so it needs this handler of its own.
        std::cerr << e.where.file << ":" << e.where.line << ": error: " << e.message << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "tqrc: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
