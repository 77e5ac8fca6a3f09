// The checksums and digests an installer stores for its blocks, chunks and
// files, behind one incremental interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace inno {

enum class HashKind { None, Crc32, Md5, Sha1, Sha256 };

// Bytes in the digest of `kind` (0 for None, 4 for CRC32).
size_t DigestSize(HashKind kind);

class Hasher {
public:
    explicit Hasher(HashKind kind);
    ~Hasher();
    // A moved-from hasher is of kind None.
    Hasher(Hasher &&other) noexcept;
    Hasher &operator=(Hasher &&other) noexcept;

    HashKind kind() const { return m_kind; }
    void update(const void *data, size_t size);
    // The raw digest (CRC32 as 4 big-endian bytes, as printed); the hasher
    // then starts over on a new message.
    std::string finish();

private:
    struct Context; // the library's state for the kind

    HashKind m_kind;
    uint32_t m_crc = 0;
    std::unique_ptr<Context> m_context;
};

std::string Sha1(std::string_view data);
std::string Sha256(std::string_view data);
// zlib's crc32: pass the result of the previous piece to continue.
uint32_t Crc32(const void *data, size_t size, uint32_t previous = 0);

} // namespace inno
