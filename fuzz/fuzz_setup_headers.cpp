// Decoded setup-0 blocks of any known layout must be read or refused with a
// FormatError: no other exception, no memory error, no undefined behaviour.
// The languages read are rendered as messages files, under the same rule.
// Input: byte 0 picks the layout, byte 1 bit 0 asks for the ANSI build where
// one exists; the rest is the decoded block.
#include "script/LanguageFile.h"
#include "setup/SetupData.h"
#include "util/Error.h"
#include "version/DataVersion.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

const std::vector<inno::DataVersion> &Versions()
{
    static const std::vector<inno::DataVersion> versions = [] {
        std::vector<inno::DataVersion> out;
        size_t count = 0;
        const inno::KnownLayout *layouts = inno::KnownLayouts(&count);
        for (size_t i = 0; i < count; ++i) {
            inno::DataVersion v;
            v.packed = layouts[i].packed;
            v.unicode = true;
            out.push_back(v);
        }
        return out;
    }();
    return versions;
}

template <typename F>
void Guarded(F &&f)
{
    try {
        f();
    } catch (const inno::FormatError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const std::vector<inno::DataVersion> &versions = Versions();
    inno::DataVersion version = versions[data[0] % versions.size()];
    if (data[1] & 1) {
        inno::DataVersion ansi = version;
        ansi.unicode = false;
        if (inno::IsKnownLayout(ansi))
            version = ansi;
    }
    const std::string_view block(reinterpret_cast<const char *>(data + 2), size - 2);

    inno::SetupData setup;
    bool block1Read = false;
    Guarded([&] {
        inno::ReadBlock1(block, version, setup);
        block1Read = true;
    });
    if (block1Read)
        Guarded([&] { inno::SkipBlock1Tail(block, version, setup); });
    // Every language read, also from a block 1 that failed further on.
    for (const inno::LanguageEntry &language : setup.languages)
        Guarded([&] { inno::RenderLanguageFile(language, version); });

    // Once with the count block 1 gave (whatever it got to), once with the
    // count that fills these bytes, so the location records are reached too.
    Guarded([&] { inno::ReadBlock2(block, version, setup); });
    const size_t recordSize = inno::FileLocationEntry::RecordSize(version);
    setup.header.numFileLocationEntries = int32_t(block.size() / recordSize);
    Guarded([&] { inno::ReadBlock2(block, version, setup); });
    return 0;
}
