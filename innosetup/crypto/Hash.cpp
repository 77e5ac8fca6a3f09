#include "Hash.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <stdexcept>

namespace inno {

namespace {

// Fetched once: an implicit fetch on every init costs more than hashing a
// small record.
const EVP_MD *Algorithm(HashKind kind)
{
    static EVP_MD *const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    static EVP_MD *const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    static EVP_MD *const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    const EVP_MD *md = nullptr;
    switch (kind) {
    case HashKind::Md5: md = md5; break;
    case HashKind::Sha1: md = sha1; break;
    case HashKind::Sha256: md = sha256; break;
    case HashKind::None:
    case HashKind::Crc32: return nullptr;
    }
    if (!md)
        throw std::runtime_error("OpenSSL offers no such digest");
    return md;
}

EVP_MD_CTX *Context(void *context) { return static_cast<EVP_MD_CTX *>(context); }

void Start(void *context, HashKind kind)
{
    if (EVP_DigestInit_ex(Context(context), Algorithm(kind), nullptr) != 1)
        throw std::runtime_error("OpenSSL could not start a digest");
}

} // namespace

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

void Hasher::ContextDeleter::operator()(void *context) const
{
    EVP_MD_CTX_free(Context(context));
}

Hasher::Hasher(HashKind kind) : m_kind(kind)
{
    if (Algorithm(kind)) {
        m_context.reset(EVP_MD_CTX_new());
        if (!m_context)
            throw std::bad_alloc();
        Start(m_context.get(), kind);
    }
}

Hasher::~Hasher() = default;

Hasher::Hasher(Hasher &&other) noexcept
    : m_kind(other.m_kind), m_crc(other.m_crc), m_context(std::move(other.m_context))
{
    other.m_kind = HashKind::None;
    other.m_crc = 0;
}

Hasher &Hasher::operator=(Hasher &&other) noexcept
{
    if (this != &other) {
        m_kind = other.m_kind;
        m_crc = other.m_crc;
        m_context = std::move(other.m_context);
        other.m_kind = HashKind::None;
        other.m_crc = 0;
    }
    return *this;
}

void Hasher::update(const void *data, size_t size)
{
    if (m_kind == HashKind::Crc32) {
        m_crc = Crc32(data, size, m_crc);
    } else if (m_context && size > 0) {
        if (EVP_DigestUpdate(Context(m_context.get()), data, size) != 1)
            throw std::runtime_error("OpenSSL could not update a digest");
    }
}

std::string Hasher::finish()
{
    if (m_kind == HashKind::Crc32) {
        const uint32_t crc = m_crc;
        m_crc = 0;
        return {static_cast<char>(crc >> 24), static_cast<char>(crc >> 16),
                static_cast<char>(crc >> 8), static_cast<char>(crc)};
    }
    if (!m_context)
        return {};
    std::string digest(DigestSize(m_kind), '\0');
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(Context(m_context.get()), reinterpret_cast<unsigned char *>(digest.data()),
                           &length) != 1
        || length != digest.size())
        throw std::runtime_error("OpenSSL could not finish a digest");
    Start(m_context.get(), m_kind);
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
    if (size == 0)
        return previous;
    // crc32_z takes a size_t length, so no 4 GiB split is needed.
    return static_cast<uint32_t>(crc32_z(previous, static_cast<const Bytef *>(data), size));
}

} // namespace inno
