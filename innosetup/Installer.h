// An Inno Setup installer opened for reading: the loader's offset table, the
// setup data ID, the headers and file locations, the password check, and the
// file data decoded and verified chunk by chunk.
#pragma once

#include "base/StringUtils.h"
#include "crypto/SetupKeys.h"
#include "loader/OffsetTable.h"
#include "setup/SetupData.h"
#include "util/Error.h"
#include "util/InputFile.h"
#include "version/DataVersion.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace inno {

struct EncryptionHeader;
class DataSource;
struct ChunkCipher;

struct OpenOptions {
    bool hasPassword = false;
    std::string password; // UTF-8
    // Keep block 1's tail (wizard images, helper DLLs) in data().tail, and
    // the loader's version resource in data().setupVersionInfo: only the
    // embedded files and the script need them, so listing and extraction
    // skip the copy.
    bool readTail = false;
    ~OpenOptions() { base::Wipe(password); }
};

enum class Encryption { None, Arc4Files, XChaChaFiles, XChaChaFull };
const char *Describe(Encryption encryption); // "files (ARC4)"

class Installer {
public:
    // Throws FormatError: NotInstaller, Unsupported (naming the ID), Damaged,
    // NeedPassword (encrypted headers), WrongPassword, Io.
    static std::unique_ptr<Installer> open(const std::string &path, const OpenOptions &options);
    ~Installer();

    const DataVersion &version() const { return m_version; }
    const std::string &dataId() const { return m_dataId; } // "Inno Setup Setup Data (6.4.0.1)"
    const OffsetTable &offsets() const { return m_offsets; }
    bool hasLoader() const { return m_hasLoader; }
    const SetupData &data() const { return m_data; }
    uint64_t fileSize() const { return m_file.size(); }

    Encryption encryption() const { return m_encryption; }
    bool passwordProtected() const { return m_passwordProtected; }
    bool passwordVerified() const { return m_passwordVerified; }
    // The file data cannot be read without a password that was not given.
    bool dataNeedsPassword() const { return m_encryption != Encryption::None && !m_passwordVerified; }

    // Empty when the location can be read, else why not (checked at open
    // against the installer's real size; one bad entry fails alone).
    const std::string &locationProblem(int location) const;
    // Empty when block 1's tail (wizard images, helper DLLs) was read into
    // data().tail, else why not (also when OpenOptions::readTail was not set).
    const std::string &tailProblem() const { return m_tailProblem; }

    // Receives the decoded files. With several threads, calls for different
    // locations may arrive at the same time from different threads; the
    // calls for one location come from one thread: begin, write..., end.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void begin(int location) = 0;
        virtual void write(int location, const uint8_t *data, size_t size) = 0;
        // `error` empty: every byte arrived and the checksum matched.
        virtual void end(int location, const std::string &error) = 0;
    };
    // Decodes the given locations (indexes into data().locations), each once,
    // chunk by chunk in file order, chunks spread over `threads` threads.
    // `cancel` is polled between pieces; when set, extraction stops with a
    // FormatError of kind Cancelled.
    void extract(std::vector<int> locations, Sink &sink, const std::atomic<bool> *cancel = nullptr,
        unsigned threads = 1) const;

private:
    Installer() = default;
    void readSetup0(const OpenOptions &options);
    void checkPassword(const OpenOptions &options);
    void checkLocations();
    void verifyXChaChaPassword(const OpenOptions &options);
    void extractChunk(std::vector<int> &members, DataSource &source, const ChunkCipher &cipher,
        std::vector<uint8_t> &piece, Sink &sink, const std::atomic<bool> *cancel, const std::atomic<bool> &stop) const;

    InputFile m_file;
    std::string m_path;
    OffsetTable m_offsets;
    bool m_hasLoader = true;
    uint64_t m_setup0 = 0;
    DataVersion m_version;
    std::string m_dataId;
    std::string m_tailProblem;
    SetupData m_data;
    Encryption m_encryption = Encryption::None;
    bool m_passwordProtected = false;
    bool m_passwordVerified = false;
    std::string m_passwordBytes;              // ARC4: as the installer hashes it
    std::array<uint8_t, 32> m_key {};         // XChaCha20
    EncryptionNonce m_baseNonce;
    std::vector<std::string> m_locationProblems;
    std::vector<std::string> m_sliceBases;
    std::unique_ptr<EncryptionHeader> m_encryptionHeader; // 6.5+
};

} // namespace inno
