// The compiled [Code] reader, its summary and the script's stubs on any
// bytes: a FormatError, or a summary that is valid UTF-8 with no CR (the same
// each time) and stubs of printable ASCII lines.
#include "code/CodeStubs.h"
#include "code/CompiledCode.h"
#include "util/Error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool ValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t b = uint8_t(s[i]);
        const size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > s.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((uint8_t(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view blob(reinterpret_cast<const char *>(data), size);
    // The declaration parsers also see raw bytes in the summary's path.
    (void)inno::ParseExportDeclaration(blob);
    (void)inno::ParseDllImport(blob);
    try {
        const inno::CompiledCode code = inno::ReadCompiledCode(blob);
        const std::string text = inno::DescribeCompiledCode(code);
        if (text.find('\r') != std::string::npos || !ValidUtf8(text))
            std::abort();
        if (inno::DescribeCompiledCode(code) != text)
            std::abort();
        for (const bool unicode : { true, false }) {
            for (const std::string &line : inno::CodeStubs(code, unicode, { "x" })) {
                for (const char c : line)
                    if (uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F)
                        std::abort();
            }
        }
    } catch (const inno::FormatError &) {
    }
    return 0;
}
