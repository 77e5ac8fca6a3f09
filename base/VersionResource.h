// Reads the version information of an executable without the Windows API:
// the RT_VERSION resource of PE32/PE32+ files and our own version section of
// ELF files. Every read is bounded; damaged files give "not found". The one
// reader of that format, for the window (through versioninfo/) and for the
// Inno Setup reader alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The name of the ELF section that carries our programs' version information.
inline constexpr char VersionSectionName[] = ".crateview_version";

struct VersionResource {
    bool hasFixed = false; // VS_FIXEDFILEINFO (or our section's numbers)
    uint16_t fileVersion[4] = { 0, 0, 0, 0 };
    uint16_t productVersion[4] = { 0, 0, 0, 0 };
    bool hasTranslation = false;
    uint16_t language = 0;
    uint16_t codePage = 0;
    std::string tableKey; // the string table used, e.g. "040904B0"
    // Key and value as stored, UTF-8 (a lone UTF-16 surrogate becomes U+FFFD).
    std::vector<std::pair<std::string, std::string>> strings;

    // The value of `key` (ASCII letters in any case) in the string table, or null.
    const std::string *find(std::string_view key) const;
};

// Random access to a file's bytes, with a limit on how much may be read in all.
class VersionByteSource {
public:
    virtual ~VersionByteSource() = default;
    virtual int64_t size() const = 0;
    // Exactly `length` bytes at `offset`, or false.
    bool read(int64_t offset, int64_t length, std::string &out);

protected:
    virtual bool readRaw(int64_t offset, int64_t length, std::string &out) = 0;

private:
    int64_t m_budget = 32 * 1024 * 1024;
};

class MemoryVersionSource : public VersionByteSource {
public:
    explicit MemoryVersionSource(std::string_view data) : m_data(data) { }
    int64_t size() const override { return int64_t(m_data.size()); }

protected:
    bool readRaw(int64_t offset, int64_t length, std::string &out) override;

private:
    std::string_view m_data;
};

// Opens a file by the bytes of its name; null when it cannot be opened.
std::unique_ptr<VersionByteSource> OpenVersionFile(const std::string &path);

// True when the bytes are a PE or ELF executable with version information.
bool ReadVersionResource(VersionByteSource &source, VersionResource &result);
bool ReadVersionResource(const std::string &path, VersionResource &result);

// Parses a VS_VERSIONINFO block (as stored in the resource).
bool ParseVersionInfoBlock(std::string_view block, VersionResource &result);
// Parses the contents of our ELF version section.
bool ParseVersionSection(std::string_view section, VersionResource &result);
