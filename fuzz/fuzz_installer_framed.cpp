// Whole installers whose setup-0 blocks come from the input and are framed
// here with correct CRCs, so forged headers and file locations (offsets,
// sizes, slices, methods, flags) reach opening and extraction, which the CRCs
// keep fuzz_installer from. Same rule: data or a FormatError, nothing else.
// Input: byte 0 layout index, byte 1 bit 0 ANSI, bit 1 password, bit 2 files
// encrypted (6.5+), bit 3 spanned; u32 LE size + decoded block 1; u32 LE size
// + decoded block 2; the rest is the file data area: setup-1, or when spanned
// the data of the slices setup-1.bin and setup-2.bin (both get it).
#include "Installer.h"
#include "script/EmbeddedFiles.h"
#include "script/InstallScript.h"
#include "MemoryFile.h"
#include "crypto/Hash.h"
#include "crypto/SetupKeys.h"
#include "crypto/XChaCha20.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t MaxInput = 1 << 20;
constexpr uint8_t Magic[12] = { 'r', 'D', 'l', 'P', 't', 'S', 0xCD, 0xE6, 0xD7, 0x7B, 0x0B, 0x2A };

template <typename T>
void Put(std::string &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value); // little-endian host
}

void PutCrc(std::string &out, size_t from)
{
    Put<uint32_t>(out, inno::Crc32(out.data() + from, out.size() - from));
}

bool Take(std::string_view &in, std::string_view &field)
{
    uint32_t size;
    if (in.size() < 4)
        return false;
    std::memcpy(&size, in.data(), 4);
    in.remove_prefix(4);
    if (size > in.size())
        return false;
    field = in.substr(0, size);
    in.remove_prefix(size);
    return true;
}

// Stored (uncompressed) block: header CRC, size, flag, then CRC'd 4096-byte pieces.
std::string Frame(std::string_view data, const inno::DataVersion &version)
{
    std::string stored;
    for (size_t at = 0; at < data.size(); at += 4096) {
        const std::string_view piece = data.substr(at, 4096);
        Put<uint32_t>(stored, inno::Crc32(piece.data(), piece.size()));
        stored += piece;
    }
    std::string head;
    if (version.atLeast(6, 7, 0))
        Put<int64_t>(head, int64_t(stored.size()));
    else
        Put<uint32_t>(head, uint32_t(stored.size()));
    head += '\0';
    std::string out;
    Put<uint32_t>(out, inno::Crc32(head.data(), head.size()));
    return out + head + stored;
}

// Spanned installers need slice files beside them: a private folder, made
// once and removed at exit (a plain buffer: it outlives the exit handlers).
char g_sliceFolder[] = "/tmp/fuzz_framed.XXXXXX";

const char *SliceFolder()
{
    static const bool made = [] {
        if (!mkdtemp(g_sliceFolder))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(g_sliceFolder); });
        return true;
    }();
    (void)made;
    return g_sliceFolder;
}

void WriteFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        std::abort(); // the harness, not the reader, failed
}

class CountingSink : public inno::Installer::Sink {
public:
    int ended = 0;
    void begin(int) override { }
    void write(int, const uint8_t *, size_t) override { }
    void end(int, const std::string &) override { ++ended; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > MaxInput)
        return 0;
    size_t count = 0;
    const inno::KnownLayout *layouts = inno::KnownLayouts(&count);
    inno::DataVersion version;
    version.packed = layouts[data[0] % count].packed;
    version.unicode = !(data[1] & 1) || !inno::IsKnownLayout({ version.packed, false });
    const bool withPassword = data[1] & 2;
    const bool encryptFiles = data[1] & 4;
    const bool spanned = data[1] & 8;
    std::string_view in(reinterpret_cast<const char *>(data + 2), size - 2);
    std::string_view block1, block2;
    if (!Take(in, block1) || !Take(in, block2))
        return 0;
    const std::string_view setup1 = in;

    std::string id = "Inno Setup Setup Data (" + version.text() + ")";
    if (version.unicode && version.below(6, 3, 0))
        id += " (u)";
    id.resize(64, '\0');
    std::string setup0 = id;
    if (version.atLeast(6, 5, 0)) {
        // One PBKDF2 round and a matching password test, so the password
        // is taken and encrypted chunks are decrypted.
        std::string header;
        header += char(encryptFiles ? 1 : 0);
        std::string salt(16, 's');
        header += salt;
        Put<int32_t>(header, 1);
        std::array<uint8_t, 24> base {};
        base[0] = data[0];
        header.append(reinterpret_cast<const char *>(base.data()), base.size());
        const std::string password = std::string("S\0e\0c\0r\0e\0t\0" "1\0" "2\0" "3\0", 18);
        const auto key = inno::DeriveKey(password, reinterpret_cast<const uint8_t *>(salt.data()), 1);
        uint8_t test[4] = { 0, 0, 0, 0 };
        inno::XChaCha20(key, inno::SpecialNonce(inno::EncryptionNonce::fromBytes(base.data()), 0)).crypt(test, 4);
        header.append(reinterpret_cast<const char *>(test), 4);
        Put<uint32_t>(setup0, inno::Crc32(header.data(), header.size()));
        setup0 += header;
    }
    setup0 += Frame(block1, version);
    setup0 += Frame(block2, version);

    // Offset table at 0, the data area at 64 (or in the slices), setup-0 after it.
    const uint64_t offset1 = spanned ? 0 : 64, offset0 = 64 + (spanned ? 0 : setup1.size());
    const uint64_t total = offset0 + setup0.size();
    std::string file(reinterpret_cast<const char *>(Magic), sizeof Magic);
    if (version.below(6, 5, 0)) {
        Put<uint32_t>(file, 1);
        for (uint64_t v : { total, uint64_t(0), uint64_t(0), uint64_t(0), offset0, offset1 })
            Put<uint32_t>(file, uint32_t(v));
        PutCrc(file, 0);
    } else {
        Put<uint32_t>(file, 2);
        Put<int64_t>(file, int64_t(total));
        Put<int64_t>(file, 0);
        Put<uint32_t>(file, 0);
        Put<int32_t>(file, 0);
        Put<int64_t>(file, int64_t(offset0));
        Put<int64_t>(file, int64_t(offset1));
        Put<uint32_t>(file, 0);
        PutCrc(file, 0);
    }
    file.resize(64, '\0');
    if (!spanned)
        file += setup1;
    file += setup0;

    std::string path;
    std::unique_ptr<MemoryFile> memory;
    if (spanned) {
        const std::string folder = SliceFolder();
        std::string slice = version.atLeast(6, 5, 2) ? "idskb32\x1A" : "idska32\x1A";
        if (version.atLeast(6, 5, 2))
            Put<int64_t>(slice, int64_t(16 + setup1.size()));
        else
            Put<uint32_t>(slice, uint32_t(12 + setup1.size()));
        slice += setup1;
        WriteFile(folder + "/setup-1.bin", slice);
        WriteFile(folder + "/setup-2.bin", slice);
        path = folder + "/setup.exe";
        WriteFile(path, file);
    } else {
        memory = std::make_unique<MemoryFile>(file.data(), file.size(), nullptr, 0);
        path = memory->path();
    }

    inno::OpenOptions options;
    options.hasPassword = withPassword;
    options.password = "Secret123";
    options.readTail = true;
    try {
        const std::unique_ptr<inno::Installer> installer = inno::Installer::open(path, options);
        const size_t locations = installer->data().locations.size();
        std::vector<int> all(locations);
        std::iota(all.begin(), all.end(), 0);
        CountingSink sink;
        installer->extract(all, sink);
        if (sink.ended != int(locations))
            __builtin_trap(); // each location must get its end()
        // What -m makes from the same forged headers: the embedded files
        // (language files, the code summary) and the script. Neither throws.
        const inno::EmbeddedFiles embedded
            = inno::CollectEmbeddedFiles(installer->data(), installer->version(), installer->tailProblem());
        inno::ScriptFacts facts;
        facts.dataId = installer->dataId();
        if (inno::WriteInstallScript(installer->data(), installer->version(), embedded, facts).empty())
            __builtin_trap();
    } catch (const inno::FormatError &) {
    }
    return 0;
}
