// libFuzzer target: the version reader on arbitrary bytes, as a whole file
// (PE or ELF) and as a bare version block or version section.
#include "base/VersionResource.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    VersionResource result;
    MemoryVersionSource source(bytes);
    if (ReadVersionResource(source, result)) {
        // Touch what was found so a bad string shows up here, under ASan.
        for (const auto &entry : result.strings)
            (void)(entry.first.size() + entry.second.size());
        (void)result.find("FileVersion");
    }
    ParseVersionInfoBlock(bytes, result);
    ParseVersionSection(bytes, result);
    return 0;
}
