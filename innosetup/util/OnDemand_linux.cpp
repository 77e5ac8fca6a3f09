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

// Loaded once and never unloaded: the tables are used until the process ends.
template <typename Api> Api Load(const char *library, void (*resolveAll)(void *handle, const char *library, Api &api))
{
    Api api;
    resolveAll(Open(library), library, api);
    return api;
}

#define INNO_RESOLVE(name) Resolve(handle, library, #name, api.name);
void ResolveNettle(void *handle, const char *library, NettleApi &api) { INNO_NETTLE_FUNCTIONS(INNO_RESOLVE) }
void ResolveSodium(void *handle, const char *library, SodiumApi &api) { INNO_SODIUM_FUNCTIONS(INNO_RESOLVE) }
void ResolveBzip2(void *handle, const char *library, Bzip2Api &api) { INNO_BZIP2_FUNCTIONS(INNO_RESOLVE) }
#undef INNO_RESOLVE

} // namespace

// A failed load throws out of the static's initialiser, so the next call tries again.
const NettleApi &Nettle()
{
    static const NettleApi api = Load(NettleName, ResolveNettle);
    return api;
}

const SodiumApi &Sodium()
{
    static const SodiumApi api = [] {
        SodiumApi loaded = Load(SodiumName, ResolveSodium);
        // It picks the vectorised ChaCha20; without it the portable one runs.
        if (loaded.sodium_init() < 0)
            throw FormatError(ErrorKind::Io, "libsodium could not be initialised");
        return loaded;
    }();
    return api;
}

const Bzip2Api &Bzip2()
{
    static const Bzip2Api api = Load(Bzip2Name, ResolveBzip2);
    return api;
}

} // namespace inno
