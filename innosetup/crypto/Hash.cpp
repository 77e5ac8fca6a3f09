/*
 * Puts zlib's CRC32 and Nettle's digests behind one object whose kind picks the path. CRC32 lives
 * in m_crc alone, while MD5, SHA-1 and SHA-256 keep their state in a heap-allocated Context. The
 * constructor initialises that state, update feeds it piece by piece, and finish returns the
 * digest and leaves the hasher ready for a new message. A hasher of kind None accepts data and
 * yields an empty string.
 */
#include "Hash.h"

#include "util/OnDemand.h"

#include <zlib.h>

#include <cstring>

namespace inno {

// Nettle's digests: small and fast (SHA-NI where the processor has it), and
// loaded only by runs that check or derive something.
struct Hasher::Context {
    // A hasher runs one digest, so the states share storage; m_kind tells which member is live.
    union State {
        md5_ctx md5;
        sha1_ctx sha1;
        sha256_ctx sha256;
    };
    State state;
    const NettleApi &api = Nettle();
    // Password checks and ARC4 keys hash the password.
    ~Context() { explicit_bzero(&state, sizeof state); }
};

size_t DigestSize(HashKind kind)
{
    switch (kind) {
    case HashKind::None: return 0;
    case HashKind::Crc32: return 4;
    case HashKind::Md5: return 16;
    case HashKind::Sha1: return 20;
    case HashKind::Sha256: return 32;
    }
    return 0;
}

Hasher::Hasher(HashKind kind) : m_kind(kind)
{
    // These kinds get no Context, so they never call Nettle(); update and finish rely on the null
    // pointer to do nothing for None.
    if (kind == HashKind::None || kind == HashKind::Crc32)
        return;
    m_context = std::make_unique<Context>();
    const NettleApi &api = m_context->api;
    switch (kind) {
    case HashKind::Md5: api.nettle_md5_init(&m_context->state.md5); break;
    case HashKind::Sha1: api.nettle_sha1_init(&m_context->state.sha1); break;
    case HashKind::Sha256: api.nettle_sha256_init(&m_context->state.sha256); break;
    case HashKind::None:
    case HashKind::Crc32: break;
    }
}

// Defaulted here because unique_ptr needs the complete Context to delete it.
Hasher::~Hasher() = default;

Hasher::Hasher(Hasher &&other) noexcept
    : m_kind(other.m_kind), m_crc(other.m_crc), m_context(std::move(other.m_context))
{
    // Without this reset a moved-from CRC32 hasher would go on computing, and kind() would still
    // name a digest whose context is gone.
    other.m_kind = HashKind::None;
    other.m_crc = 0;
}

Hasher &Hasher::operator=(Hasher &&other) noexcept
{
    if (this != &other) {
        m_kind = other.m_kind;
        m_crc = other.m_crc;
        // This frees the context held so far, and its destructor wipes the state.
        m_context = std::move(other.m_context);
        other.m_kind = HashKind::None;
        other.m_crc = 0;
    }
    return *this;
}

void Hasher::update(const void *data, size_t size)
{
    if (m_kind == HashKind::Crc32) {
        // The running value goes back in, so "ab" then "c" gives the CRC of "abc".
        m_crc = Crc32(data, size, m_crc);
        return;
    }
    if (!m_context || size == 0)
        return;
    const NettleApi &api = m_context->api;
    const auto *bytes = static_cast<const uint8_t *>(data);
    switch (m_kind) {
    case HashKind::Md5: api.nettle_md5_update(&m_context->state.md5, size, bytes); break;
    case HashKind::Sha1: api.nettle_sha1_update(&m_context->state.sha1, size, bytes); break;
    case HashKind::Sha256: api.nettle_sha256_update(&m_context->state.sha256, size, bytes); break;
    case HashKind::None:
    case HashKind::Crc32: break;
    }
}

std::string Hasher::finish()
{
    if (m_kind == HashKind::Crc32) {
        const uint32_t crc = m_crc;
        m_crc = 0;
        // Most significant byte first: 0x12345678 becomes the bytes 12 34 56 78.
        return {static_cast<char>(crc >> 24), static_cast<char>(crc >> 16),
                static_cast<char>(crc >> 8), static_cast<char>(crc)};
    }
    if (!m_context)
        return {};
    // Nettle writes as many bytes as it is told, so the string has its full length beforehand.
    std::string digest(DigestSize(m_kind), '\0');
    auto *out = reinterpret_cast<uint8_t *>(digest.data());
    const NettleApi &api = m_context->api;
    // Nettle's digest functions start the context over.
    switch (m_kind) {
    case HashKind::Md5: api.nettle_md5_digest(&m_context->state.md5, digest.size(), out); break;
    case HashKind::Sha1: api.nettle_sha1_digest(&m_context->state.sha1, digest.size(), out); break;
    case HashKind::Sha256: api.nettle_sha256_digest(&m_context->state.sha256, digest.size(), out); break;
    case HashKind::None:
    case HashKind::Crc32: break;
    }
    return digest;
}

std::string Sha1(std::string_view data)
{
    Hasher hasher(HashKind::Sha1);
    hasher.update(data.data(), data.size());
    return hasher.finish();
}

std::string Sha256(std::string_view data)
{
    Hasher hasher(HashKind::Sha256);
    hasher.update(data.data(), data.size());
    return hasher.finish();
}

uint32_t Crc32(const void *data, size_t size, uint32_t previous)
{
    // For a null buffer zlib returns its start value 0 and drops the running CRC, so an empty
    // piece must not reach it.
    if (size == 0)
        return previous;
    // crc32_z takes a size_t length, so no 4 GiB split is needed.
    return static_cast<uint32_t>(crc32_z(previous, static_cast<const Bytef *>(data), size));
}

} // namespace inno
