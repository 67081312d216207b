// The names in a folder, hidden ones included: the file layer's temporaries start with a dot,
// and a test that a failed write left nothing behind must see them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tq::test {

inline std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tq::test
