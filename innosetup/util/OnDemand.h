// Libraries only some runs need, loaded at their first use: digests, the
// password's key derivation and ARC4 (Nettle), XChaCha20 (libsodium) and
// bzip2. A listing or the help never loads them, so their cost stays off the
// start. Each accessor loads its library once (thread-safe) and throws
// FormatError(Io) naming the library when it cannot.
#pragma once

#include <bzlib.h>
#include <nettle/arcfour.h>
#include <nettle/md5.h>
#include <nettle/pbkdf2.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include <sodium.h>

namespace inno {

// Each X(name) is a function of the library, called through the table as
// api.name(...).
#define INNO_NETTLE_FUNCTIONS(X)                                                                                       \
    X(nettle_md5_init) X(nettle_md5_update) X(nettle_md5_digest)                                                       \
    X(nettle_sha1_init) X(nettle_sha1_update) X(nettle_sha1_digest)                                                    \
    X(nettle_sha256_init) X(nettle_sha256_update) X(nettle_sha256_digest)                                              \
    X(nettle_pbkdf2_hmac_sha256)                                                                                       \
    X(nettle_arcfour_set_key) X(nettle_arcfour_crypt)
#define INNO_SODIUM_FUNCTIONS(X)                                                                                       \
    X(sodium_init) X(crypto_core_hchacha20) X(crypto_stream_chacha20_xor_ic)
#define INNO_BZIP2_FUNCTIONS(X) X(BZ2_bzDecompressInit) X(BZ2_bzDecompress) X(BZ2_bzDecompressEnd)

#define INNO_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
struct NettleApi {
    INNO_NETTLE_FUNCTIONS(INNO_FUNCTION_POINTER)
};
struct SodiumApi {
    INNO_SODIUM_FUNCTIONS(INNO_FUNCTION_POINTER)
};
struct Bzip2Api {
    INNO_BZIP2_FUNCTIONS(INNO_FUNCTION_POINTER)
};
#undef INNO_FUNCTION_POINTER

const NettleApi &Nettle();
const SodiumApi &Sodium(); // sodium_init already called
const Bzip2Api &Bzip2();

} // namespace inno
