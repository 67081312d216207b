// Reads any bytes as the item of a DDE extraction request: the options parser and the item
// match must stay inside the item and leave every field of the request terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "shell/dde_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view item(reinterpret_cast<const char*>(data), size);
    ExtractionRequest request{};
    ParseExtractOptions(item, &request);
    MatchDdeItem(item, "EXTRACT");
    if (std::strlen(request.modelType) >= sizeof request.modelType ||
        std::strlen(request.projectName) >= sizeof request.projectName ||
        std::strlen(request.filePath) >= sizeof request.filePath) {
        std::abort();
    }
    return 0;
}
