// Any byte string given to the catalog reader must be rejected or read
// without touching memory outside it.
#include "i18n/MoFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    MoFile mo;
    if (mo.loadFromData(bytes)) {
        // Walk what was read so that bad keys or texts show up here.
        volatile qsizetype sink = mo.lookup(QByteArrayLiteral("Cancel")).size() + mo.lookup(bytes.left(8)).size();
        (void)sink;
    }
    return 0;
}
