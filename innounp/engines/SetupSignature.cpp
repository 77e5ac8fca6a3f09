#include "engines/SetupSignature.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t TableScanLimit = 4 * 1024 * 1024;
constexpr size_t ScanLimit = 64 * 1024 * 1024;
constexpr size_t SignatureSize = 64;
constexpr std::string_view TableId("rDlPtS\xCD\xE6\xD7\x7B\x0B\x2A", 12);

// Up to `size` bytes from `offset`; fewer at the end of the file or on an error.
std::string ReadAt(int fd, uint64_t offset, size_t size)
{
    std::string data(size, '\0');
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, data.data() + done, size - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += size_t(got);
    }
    data.resize(done);
    return data;
}

uint32_t Le32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

uint16_t Le16(const char *p)
{
    return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
}

// A Windows program whose sections reach past the end of the file was cut
// short: whatever it was, nothing can be said about what it held. The
// loader's table sits late in it, so a cut installer may show no mark.
bool CutShortProgram(int fd, const std::string &head)
{
    struct stat st {};
    if (head.size() < 0x40 || head.compare(0, 2, "MZ") != 0 || fstat(fd, &st) != 0)
        return false;
    const uint32_t pe = Le32(head.data() + 0x3C);
    if (uint64_t(pe) + 24 > head.size() || head.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
        return false;
    const unsigned sections = Le16(head.data() + pe + 6);
    const uint64_t table = uint64_t(pe) + 24 + Le16(head.data() + pe + 20);
    uint64_t end = 0;
    for (unsigned i = 0; i < sections && table + (i + 1) * 40 <= head.size(); ++i) {
        const char *section = head.data() + table + i * 40;
        end = std::max<uint64_t>(end, uint64_t(Le32(section + 20)) + Le32(section + 16));
    }
    return end > uint64_t(st.st_size);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool TakePrefix(std::string_view &text, std::string_view prefix)
{
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

} // namespace

SetupSignature ParseSetupSignature(std::string_view raw)
{
    // "[My ]Inno Setup [Extensions ]Setup Data (1.2[.3[.4]])[ ](u)"
    SetupSignature result;
    std::string_view text = raw.substr(0, raw.find('\0'));
    const std::string_view whole = text;
    TakePrefix(text, "My ");
    if (!TakePrefix(text, "Inno Setup "))
        return result;
    TakePrefix(text, "Extensions ");
    if (!TakePrefix(text, "Setup Data ("))
        return result;
    size_t at = 0;
    int parts = 0;
    for (;;) {
        const size_t start = at;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
        if (at == start)
            return result;
        ++parts;
        if (at < text.size() && text[at] == '.' && parts < 4) {
            ++at;
            continue;
        }
        break;
    }
    if (parts < 2 || at >= text.size() || text[at] != ')')
        return result;
    result.found = true;
    result.version = std::string(text.substr(0, at));
    std::string_view rest = text.substr(at + 1);
    size_t used = at + 1;
    for (std::string_view mark : { " (u)", " (U)", "(u)", "(U)" }) {
        if (rest.substr(0, mark.size()) == mark) {
            result.unicode = true;
            used += mark.size();
            break;
        }
    }
    result.text = std::string(whole.substr(0, size_t(text.data() - whole.data()) + used));
    return result;
}

SetupSignature ReadSetupSignature(int fd)
{
    if (fd < 0)
        return {};
    // The loader and its table sit in the first megabytes; read more only
    // for the fallback scan.
    std::string head = ReadAt(fd, 0, TableScanLimit);
    const bool tableSeen = head.find(TableId) != std::string::npos;
    // The offset table: id, table version, total size, exe offset, exe size,
    // exe CRC, then the offset of the setup data.
    for (size_t at = head.find(TableId); at != std::string::npos; at = head.find(TableId, at + 1)) {
        if (at + 12 + 24 > head.size())
            continue;
        const char *fields = head.data() + at + 12;
        if (Le32(fields) != 1)
            continue;
        const SetupSignature signature = ParseSetupSignature(ReadAt(fd, Le32(fields + 20), SignatureSize));
        if (signature.found) {
            SetupSignature marked = signature;
            marked.marked = true;
            return marked;
        }
    }
    if (head.size() == TableScanLimit)
        head += ReadAt(fd, head.size(), ScanLimit - head.size());
    // Older layouts: the loader's own copy of the text comes first, the real
    // header later, so the last well-formed occurrence wins.
    SetupSignature best;
    bool needleSeen = false;
    for (std::string_view needle : { "Inno Setup Setup Data (", "My Inno Setup Extensions Setup Data (" }) {
        for (size_t pos = head.find(needle); pos != std::string::npos; pos = head.find(needle, pos + 1)) {
            needleSeen = true;
            const SetupSignature signature
                = ParseSetupSignature(std::string_view(head).substr(pos, SignatureSize));
            if (signature.found)
                best = signature;
        }
    }
    best.marked = best.found || tableSeen || needleSeen || CutShortProgram(fd, head);
    return best;
}

int CompareVersions(std::string_view a, std::string_view b)
{
    const auto next = [](std::string_view &text) {
        long value = 0;
        size_t at = 0;
        while (at < text.size() && IsDigit(text[at]) && value < 1000000)
            value = value * 10 + (text[at++] - '0');
        const size_t dot = text.find('.');
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
        return value;
    };
    while (!a.empty() || !b.empty()) {
        const long l = next(a), r = next(b);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}
