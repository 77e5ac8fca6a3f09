// A whole installer file: opening it and extracting every file location must
// end in data or a FormatError, never in another exception, a memory error or
// undefined behaviour.
#include "Installer.h"
#include "MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

constexpr size_t MaxInput = 1 << 20;
// PBKDF2 with the compilers' 220000 rounds costs a lot per run: only small inputs try it.
constexpr size_t MaxPasswordInput = 256 << 10;

class CountingSink : public inno::Installer::Sink {
public:
    uint64_t bytes = 0;
    int ended = 0;
    void begin(int) override { }
    void write(int, const uint8_t *, size_t size) override { bytes += size; }
    void end(int, const std::string &) override { ++ended; }
};

void OpenAndExtract(const std::string &path, const inno::OpenOptions &options)
{
    try {
        const std::unique_ptr<inno::Installer> installer = inno::Installer::open(path, options);
        const size_t count = installer->data().locations.size();
        // Every location, plus one past the end that must be refused alone.
        std::vector<int> locations(count + 1);
        std::iota(locations.begin(), locations.end(), 0);
        CountingSink sink;
        installer->extract(locations, sink);
        if (sink.ended != int(count + 1))
            __builtin_trap(); // each location must get its end()
    } catch (const inno::FormatError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > MaxInput)
        return 0;
    const MemoryFile file(nullptr, 0, data, size);
    OpenAndExtract(file.path(), inno::OpenOptions());
    if (size <= MaxPasswordInput) {
        inno::OpenOptions withPassword;
        withPassword.hasPassword = true;
        withPassword.password = "Secret123";
        OpenAndExtract(file.path(), withPassword);
    }
    return 0;
}
