// libFuzzer target: the version reader on arbitrary bytes, as a whole file
// (PE or ELF) and as a bare version block or version section.
#include "versioninfo/VersionResource.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TVersionResource result;
    TMemoryByteSource source(bytes);
    if (ReadVersionResource(source, result)) {
        // Touch what was found so a bad string shows up here, under ASan.
        for (const auto &entry : result.Strings)
            (void)(entry.first.size() + entry.second.size());
        (void)result.Find(QStringLiteral("FileVersion"));
    }
    ParseVersionInfoBlock(bytes, result);
    ParseVersionSection(bytes, result);
    return 0;
}
