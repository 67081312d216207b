// The PDF printer's documents read back with poppler-utils, for the tests that print.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tq::test {

// What a shell command writes on its standard output.
inline std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// A field of pdfinfo's answer, without its padding; empty when it has none.
inline std::string PdfInfo(const std::string& path, const std::string& field) {
    const std::string info = Shell("pdfinfo '" + path + "'");
    const size_t at = info.find(field + ":");
    if (at == std::string::npos)
        return {};
    const size_t start = info.find_first_not_of(' ', at + field.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
}

inline int PdfPages(const std::string& path) {
    return std::atoi(PdfInfo(path, "Pages").c_str());
}

}  // namespace tq::test
