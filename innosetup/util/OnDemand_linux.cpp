#include "OnDemand.h"

#include "util/Error.h"

#include <dlfcn.h>

namespace inno {

namespace {

// The sonames of Debian's runtime packages (libnettle8, libsodium23,
// libbz2-1.0), which the -dev packages build against.
constexpr const char *NettleName = "libnettle.so.8";
constexpr const char *SodiumName = "libsodium.so.23";
constexpr const char *Bzip2Name = "libbz2.so.1.0";

void *Open(const char *name)
{
    void *handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        throw FormatError(ErrorKind::Io, std::string("cannot load ") + name + ": " + (why ? why : "unknown error"));
    }
    return handle;
}

template <typename Pointer> void Resolve(void *handle, const char *library, const char *symbol, Pointer &target)
{
    void *address = dlsym(handle, symbol);
    if (!address)
        throw FormatError(ErrorKind::Io, std::string(library) + " has no " + symbol);
    target = reinterpret_cast<Pointer>(address);
}

#define INNO_RESOLVE(name) Resolve(handle, library, #name, api.name);

// Loaded once and never unloaded: the tables are used until the process ends.
NettleApi LoadNettle()
{
    const char *library = NettleName;
    void *handle = Open(library);
    NettleApi api;
    INNO_NETTLE_FUNCTIONS(INNO_RESOLVE)
    return api;
}

SodiumApi LoadSodium()
{
    const char *library = SodiumName;
    void *handle = Open(library);
    SodiumApi api;
    INNO_SODIUM_FUNCTIONS(INNO_RESOLVE)
    // It picks the vectorised ChaCha20; without it the portable one runs.
    if (api.sodium_init() < 0)
        throw FormatError(ErrorKind::Io, "libsodium could not be initialised");
    return api;
}

Bzip2Api LoadBzip2()
{
    const char *library = Bzip2Name;
    void *handle = Open(library);
    Bzip2Api api;
    INNO_BZIP2_FUNCTIONS(INNO_RESOLVE)
    return api;
}

#undef INNO_RESOLVE

} // namespace

// A failed load throws out of the static's initialiser, so the next call tries again.
const NettleApi &Nettle()
{
    static const NettleApi api = LoadNettle();
    return api;
}

const SodiumApi &Sodium()
{
    static const SodiumApi api = LoadSodium();
    return api;
}

const Bzip2Api &Bzip2()
{
    static const Bzip2Api api = LoadBzip2();
    return api;
}

} // namespace inno
