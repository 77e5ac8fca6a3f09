// How the reader reports a broken or unexpected installer: one error value
// naming what was being read and where.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace inno {

enum class ErrorKind {
    NotInstaller,  // no offset table / setup data ID
    Unsupported,   // a data ID we do not know, newer than ours
    TooOld,        // a data ID older than every layout we read
    Damaged,       // checksums, sizes or structure do not hold
    MissingPart,   // a slice (.bin) is missing
    NeedPassword,  // encrypted headers or files and no password given
    WrongPassword,
    Io,            // the operating system refused a read
    Cancelled,     // the caller asked to stop
};

class FormatError : public std::runtime_error {
public:
    FormatError(ErrorKind kind, const std::string &what) : std::runtime_error(what), m_kind(kind) { }
    ErrorKind kind() const { return m_kind; }

private:
    ErrorKind m_kind;
};

// "<field> at offset <n>: <problem>"
[[noreturn]] void ThrowDamaged(const char *field, uint64_t offset, const std::string &problem);

} // namespace inno
