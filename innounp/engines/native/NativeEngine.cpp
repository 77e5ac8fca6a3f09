/*
 * Opens an installer through the inno reader, turns its headers into a summary and a list of
 * entries, and later decodes chosen entries into a sink. open() has to succeed before extract() or
 * test(), which both go through run(). They share m_entries and m_entryLocations, two lists that
 * must stay parallel. run() groups the chosen entries by location so that shared data is decoded
 * once, and EntrySink passes the bytes on and reports how each entry ended. Entries made from the
 * headers stand at the front of the list and are served from memory.
 */
#include "engines/native/NativeEngine.h"

#include "engines/FileTimes.h"
#include "engines/native/NativeDetails.h"
#include "placement/Placement.h"

#include "base/FdGuard.h"
#include "base/FileCopy.h"
#include "base/StringUtils.h"
#include "base/ToolText.h"

#include "Installer.h"
#include "Selection.h"
#include "script/EmbeddedFiles.h"
#include "script/InstallScript.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sched.h>
#include <unistd.h>

#ifndef INNOUNP_VERSION
#define INNOUNP_VERSION "0.0.0"
#endif

namespace {

// Writes all of it; 0, or the errno that stopped it.
int WriteAll(int fd, const char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        // A signal that arrives before a byte was written leaves nothing done, so the same call is
        // repeated.
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, and repeating it could loop forever; it is reported as a
        // full disk.
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        // A short write is normal: if 4 of 10 bytes went out, the next round offers the other 6
        // from data + 4.
        done += size_t(n);
    }
    return 0;
}

// NeedPassword and Cancelled have no case here and would come out as Unreadable; open() handles
// the first and run() the second before asking.
EngineStatus StatusOf(inno::ErrorKind kind)
{
    switch (kind) {
    case inno::ErrorKind::Unsupported:
    case inno::ErrorKind::TooOld: return EngineStatus::Unsupported;
    case inno::ErrorKind::WrongPassword: return EngineStatus::WrongPassword;
    case inno::ErrorKind::Io: return EngineStatus::Failed;
    default: return EngineStatus::Unreadable;
    }
}

// Passes the decoded files on to the tool's sink, done only once the
// checksum matched. Of the entries sharing one location only the first gets
// the decoded data; the others are copied from it once it is whole, one at a
// time, so the open files do not grow with the entries (a script may install
// one source file under thousands of names). The reader may call it from two
// threads; everything that reaches the tool's sink is serialised here.
class EntrySink : public inno::Installer::Sink {
public:
    EntrySink(EngineSink &sink, const std::unordered_map<int, std::vector<int>> &entriesOfLocation, bool write)
        : m_sink(sink), m_entriesOf(entriesOfLocation), m_write(write)
    {
    }

    // The latest failure to open, write or copy an output file. Errors the reader passes to end()
    // do not set it. run() looks at it after decoding, because such a failure does not stop the
    // reader.
    std::string ioError;

    void begin(int location) override
    {
        std::lock_guard lock(m_mutex);
        // The record is made even when nothing is written, so write() and end() find one for a
        // test as well.
        Open &open = m_open[location];
        if (!m_write)
            return;
        std::string error;
        open.fd = m_sink.openEntry(m_entriesOf.at(location).front(), &error);
        // Decoding goes on after a failed open: write() drops the bytes and end() reports this
        // text for the location's entries.
        if (open.fd < 0)
            open.writeError = error;
    }
    void write(int location, const uint8_t *data, size_t size) override
    {
        Open *open;
        {
            // The lock covers the lookup and the progress calls but not the file write below, so
            // two threads can write different locations at the same time. This relies on calls for
            // one location not overlapping.
            std::lock_guard lock(m_mutex);
            open = &m_open[location];
            // The data is written once but counts for each entry that shares it: with three
            // entries, a block of 100 bytes reports 100 to each.
            for (int entry : m_entriesOf.at(location))
                m_sink.entryProgress(entry, size);
        }
        // No descriptor means a test, a failed open or an earlier failed write; the block is
        // dropped in all three cases.
        if (open->fd < 0)
            return;
        if (const int error = WriteAll(open->fd, reinterpret_cast<const char *>(data), size)) {
            open->writeError = base::ErrnoText(error);
            // Only stops further writes. The descriptor is not closed, as it belongs to the sink.
            open->fd = -1;
        }
    }
    void end(int location, const std::string &error) override
    {
        std::lock_guard lock(m_mutex);
        // Takes the record out of the map but keeps it alive in `node` until the function returns,
        // so the map holds just the locations in progress.
        auto node = m_open.extract(location);
        const std::string writeError = node.empty() ? std::string() : node.mapped().writeError;
        // The reader's own error wins over a write error, and only a pure write error reaches
        // ioError.
        const std::string &failure = error.empty() ? writeError : error;
        if (error.empty() && !writeError.empty())
            ioError = writeError;
        const std::vector<int> &entries = m_entriesOf.at(location);
        // The sharing entries fail together, before any copy is attempted from data that is not
        // whole.
        if (!failure.empty()) {
            for (int entry : entries)
                m_sink.entryFailed(entry, failure);
            return;
        }
        // With one entry, or in a test, there is nothing to copy.
        if (!m_write || entries.size() == 1) {
            for (int entry : entries)
                m_sink.entryDone(entry);
            return;
        }
        // A second descriptor keeps the data readable after the first entry
        // is placed (or kept out), so the lines come in the entries' order.
        const FdGuard source(::fcntl(node.empty() ? -1 : node.mapped().fd, F_DUPFD_CLOEXEC, 0));
        // errno is saved before the sink is called, since later calls may change it. A failed
        // duplication spares the first entry, whose data is already written, and fails only the
        // copies.
        const int dupError = source.valid() ? 0 : errno;
        m_sink.entryDone(entries.front());
        for (size_t i = 1; i < entries.size(); ++i) {
            std::string reason;
            if (dupError) {
                reason = base::ErrnoText(dupError);
            } else {
                const int fd = m_sink.openEntry(entries[i], &reason);
                if (fd >= 0) {
                    // A duplicated descriptor shares its file offset with the original, which was
                    // left at the end of the data, so each copy has to rewind first.
                    if (::lseek(source.get(), 0, SEEK_SET) != 0)
                        reason = base::ErrnoText(errno);
                    else if (const int copyError = CopyFileData(source.get(), fd))
                        reason = base::ErrnoText(copyError);
                }
            }
            if (reason.empty()) {
                m_sink.entryDone(entries[i]);
            } else {
                // One failed copy does not end the loop; the remaining entries still get their
                // turn, and the run as a whole fails through ioError.
                ioError = reason;
                m_sink.entryFailed(entries[i], reason);
            }
        }
    }

private:
    // State of one location between its begin() and end().
    struct Open {
        int fd = -1; // borrowed from the tool's sink
        std::string writeError;
    };

    EngineSink &m_sink;
    // Owned by run() and only referenced here, so it must outlive the sink. Each list has at least
    // one entry, which front() relies on.
    const std::unordered_map<int, std::vector<int>> &m_entriesOf;
    bool m_write;
    // Guards the structure of m_open, ioError and the calls to m_sink. The fields of a single Open
    // are used in write() without it.
    std::mutex m_mutex;
    // std::map: a reference to an element stays valid while others are added.
    std::map<int, Open> m_open;
};

// Only the word for stored data is translated; the others are names of formats. A value outside
// the enum gives an empty text.
const char *CompressionText(inno::CompressMethod method)
{
    switch (method) {
    case inno::CompressMethod::Stored:
        return Tr("none (stored)");
    case inno::CompressMethod::Zip: return "zlib";
    case inno::CompressMethod::Bzip: return "bzip2";
    case inno::CompressMethod::Lzma: return "LZMA";
    case inno::CompressMethod::Lzma2: return "LZMA2";
    }
    return "";
}

const char *PrivilegesText(inno::PrivilegesRequired value)
{
    switch (value) {
    case inno::PrivilegesRequired::None: return "none";
    case inno::PrivilegesRequired::PowerUser: return "power user";
    case inno::PrivilegesRequired::Admin: return "admin";
    case inno::PrivilegesRequired::Lowest: return "lowest";
    }
    return "";
}

// An empty list of allowed architectures reads as "any". With x64 as the 64-bit mode value the
// whole text is "any; 64-bit mode on x64".
std::string ArchitectureText(const inno::SetupHeader &header, const inno::DataVersion &version)
{
    // Expressions from 6.3.0, sets before.
    const bool expressions = version.atLeast(6, 3, 0);
    const std::string allowed
        = expressions ? header.architecturesAllowed : inno::ArchitectureWords(header.architecturesAllowedSet);
    const std::string in64Bit = expressions ? header.architecturesInstallIn64BitMode
                                            : inno::ArchitectureWords(header.architecturesInstallIn64BitModeSet);
    std::string text = allowed.empty() ? std::string(Tr("any")) : allowed;
    if (!in64Bit.empty())
        text += FormatText(Tr("; 64-bit mode on %s"), { in64Bit });
    return text;
}

// A mode without a case here falls back to the reader's own description.
std::string EncryptionText(inno::Encryption encryption)
{
    switch (encryption) {
    case inno::Encryption::None:
        return Tr("none");
    case inno::Encryption::Arc4Files:
        return Tr("files (ARC4)");
    case inno::Encryption::XChaChaFiles:
        return Tr("files (XChaCha20)");
    case inno::Encryption::XChaChaFull:
        return Tr("full (XChaCha20, headers too)");
    }
    return inno::Describe(encryption);
}

// Two threads where two cores are ours to use: a second one on a single core
// only holds a second dictionary in memory.
unsigned DecodingThreads()
{
    // Counts the cores this process may run on, not those in the machine: pinned to one of eight,
    // it gets one thread. If the call fails, one thread is used too.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return CPU_COUNT(&set) >= 2 ? 2 : 1;
}

} // namespace

NativeEngine::NativeEngine() = default;
NativeEngine::~NativeEngine() = default;

// One flag for the whole process, shared by all engine objects. run() does not clear it before
// decoding.
std::atomic<bool> &NativeEngine::cancelFlag()
{
    static std::atomic<bool> flag { false };
    return flag;
}

// Appends to `lines` without clearing it, and needs no open installer.
EngineStatus NativeEngine::supportedVersions(std::vector<std::string> *lines)
{
    size_t count = 0;
    const inno::KnownLayout *layouts = inno::KnownLayouts(&count);
    for (size_t i = 0; i < count; ++i) {
        inno::DataVersion version;
        version.packed = layouts[i].packed;
        lines->push_back(
            FormatText(Tr("Inno Setup %1$s (setup data %2$s)"), { layouts[i].releases, version.text() }));
    }
    return EngineStatus::Ok;
}

EngineStatus NativeEngine::open(const SetupFile &setup, const std::string &password, bool hasPassword,
    Purpose purpose)
{
    // Everything from an earlier open() goes first, so a failure below leaves no old entries or
    // summary behind.
    m_installer.reset();
    m_entries.clear();
    m_entryLocations.clear();
    m_embeddedContent.clear();
    m_summary = SetupSummary();
    m_tooOld = false;
    inno::OpenOptions options;
    options.hasPassword = hasPassword;
    options.password = password;
    // The tail is read only on request, and the details are gathered below, so setEmbeddedFiles()
    // and setDetailsWanted() take effect only when called before open().
    options.readTail = m_wantEmbedded;
    try {
        m_installer = inno::Installer::open(setup.path, options);
    } catch (const inno::FormatError &e) {
        m_tooOld = e.kind() == inno::ErrorKind::TooOld;
        if (e.kind() == inno::ErrorKind::NeedPassword)
            return EngineStatus::NeedPassword;
        // A wrong password adds no message; the returned status alone tells it.
        if (e.kind() != inno::ErrorKind::WrongPassword)
            addMessage(e.what());
        return StatusOf(e.kind());
    }
    const inno::SetupData &data = m_installer->data();
    const inno::SetupHeader &header = data.header;
    const inno::DataVersion &version = m_installer->version();
    m_summary.name = header.appName.empty() ? header.appVerName : header.appName;
    m_summary.dataVersion = version.text() + (version.unicode ? " (unicode)" : " (ANSI)");
    if (const char *releases = inno::ReleasesOf(version))
        m_summary.releaseRange = releases;
    for (const inno::LanguageEntry &language : data.languages) {
        const std::string name = language.name + ": " + language.languageName;
        m_summary.languages.push_back(name);
        // Unicode installers keep no code page; ANSI ones store 0 for the system's.
        char id[32];
        // Language 1033 gives ", ID 0x0409". Even eight hex digits fit the buffer.
        std::snprintf(id, sizeof id, ", ID 0x%04x", unsigned(language.languageID));
        std::string details = name + id;
        if (!version.unicode)
            details += language.languageCodePage ? ", code page " + std::to_string(language.languageCodePage)
                                                 : std::string(", code page of the system");
        m_summary.languageDetails.push_back(details);
    }
    m_summary.passworded = m_installer->passwordProtected();
    m_summary.appVersion = header.appVersion;
    m_summary.publisher = header.appPublisher;
    m_summary.compression = CompressionText(header.compressMethod);
    m_summary.solid = inno::IsSolid(data);
    m_summary.architecture = ArchitectureText(header, version);
    m_summary.privileges = PrivilegesText(header.privilegesRequired);
    m_summary.encryption = EncryptionText(m_installer->encryption());
    if (m_wantDetails)
        DescribeSetup(m_summary, *m_installer);

    // Times are shown by listings and given to extracted files; a test
    // needs none.
    const bool timed = purpose != Purpose::Test;
    // Indexed by position in data.files, not by entry.
    const std::vector<bool> installed = inno::DefaultInstallation(data);
    std::vector<int> fileIndexes; // per entry: its index in data.files
    m_entries.reserve(data.files.size());
    for (size_t i = 0; i < data.files.size(); ++i) {
        const inno::FileEntry &file = data.files[i];
        // Skipped files make entry numbers differ from file numbers: if file 0 is skipped, entry 0
        // is file 1 and fileIndexes starts with 1.
        if (file.fileType == inno::FileType::UninstExe)
            continue;
        SetupEntry entry;
        entry.installedByDefault = installed[i];
        entry.path = file.destName;
        entry.language = file.languages;
        const int location = file.locationEntry;
        // Such a file counts as external even when it carries a location number.
        const bool elsewhere = file.options.has(inno::FileOption::Download)
            || file.options.has(inno::FileOption::ExtractArchive);
        if (location >= 0 && !elsewhere) {
            m_entryLocations.push_back(location);
            // A bad location number spoils only its own entry: 7 with 5 locations sets `damage`,
            // and open() still succeeds. The number is stored all the same, which works because
            // run() checks `damage` before it uses a location.
            if (size_t(location) >= data.locations.size()) {
                entry.damage
                    = FormatText(Tr("its data would be at file location %1$s, but the installer has %2$s"),
                        { std::to_string(location), std::to_string(data.locations.size()) });
            } else {
                const inno::FileLocationEntry &l = data.locations[size_t(location)];
                if (l.originalSize >= 0)
                    entry.size = uint64_t(l.originalSize);
                entry.encrypted = l.flags.has(inno::LocationFlag::ChunkEncrypted);
                if (timed)
                    entry.time = FileTimeOf(l.timeStamp, l.flags.has(inno::LocationFlag::TimeStampInUTC));
                entry.damage = m_installer->locationProblem(location);
            }
        } else {
            if (file.externalSize >= 0)
                entry.size = uint64_t(file.externalSize);
            entry.external = true;
            // Keeps the two lists parallel; run() refuses a negative location as external.
            m_entryLocations.push_back(-1);
        }
        if (m_wantDetails)
            DescribeFile(entry, file, data, m_installer->encryption() != inno::Encryption::None);
        m_entries.push_back(std::move(entry));
        fileIndexes.push_back(int(i));
    }
    // Has to follow the loop, because it plans paths for the complete list and then shifts it.
    if (m_wantEmbedded)
        addEmbeddedEntries(fileIndexes);
    return EngineStatus::Ok;
}

// Must run while m_entries holds only entries from data.files, since fileIndexes and the plan both
// use those positions. It ends by putting the made entries in front.
void NativeEngine::addEmbeddedEntries(const std::vector<int> &fileIndexes)
{
    const inno::SetupData &data = m_installer->data();
    inno::ScriptFacts facts;
    facts.producer = "innounp " INNOUNP_VERSION;
    facts.dataId = m_installer->dataId();
    facts.filesEncrypted = m_installer->encryption() != inno::Encryption::None;
    facts.headersEncrypted = m_installer->encryption() == inno::Encryption::XChaChaFull;
    // The offsets are asked for only when there is a loader.
    facts.diskSpanning = m_installer->hasLoader() && m_installer->offsets().spanned();
    // The script's sources are where -x -a puts every file.
    std::vector<std::string> paths;
    std::vector<int> inside;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        paths.push_back(m_entries[i].path);
        if (!m_entries[i].external)
            inside.push_back(int(i));
    }
    // One slot per file in the headers. It stays empty for skipped files, external ones and those
    // whose path gives no usable name.
    facts.sources.resize(data.files.size());
    for (const PlacedEntry &placed : PlanPlacement(paths, inside, false, true)) {
        // placed.entry is a position in m_entries, so fileIndexes has to translate it to a
        // position in data.files. Keeping all duplicates gives files with the same target numbered
        // names, so each source is distinct.
        if (placed.kind == PlacedEntry::Place)
            facts.sources[size_t(fileIndexes[size_t(placed.entry)])] = JoinPath(placed.components, '\\');
    }

    const inno::EmbeddedFiles embedded
        = inno::CollectEmbeddedFiles(data, m_installer->version(), m_installer->tailProblem());
    // Problems with single embedded files become messages and do not fail open().
    for (const std::string &problem : embedded.problems)
        addMessage(FormatText(Tr("embedded files: %s"), { problem }));
    std::vector<SetupEntry> made;
    const auto add = [&](const std::string &path, std::string content) {
        SetupEntry entry;
        entry.path = path;
        entry.size = uint64_t(content.size());
        entry.embedded = true;
        // made.size() is read before the push, so the key is the index this entry is about to get.
        // It stays right in m_entries because `made` goes in at the front. The size above had to
        // be taken before the content is moved away.
        m_embeddedContent.emplace(int(made.size()), std::move(content));
        made.push_back(std::move(entry));
    };
    add("install_script.iss", inno::WriteInstallScript(data, m_installer->version(), embedded, facts));
    for (const inno::EmbeddedFile &file : embedded.files)
        add(file.path, file.content);
    if (m_wantDetails)
        DescribeEmbedded(made, embedded, data, m_embeddedContent);
    // Entry numbers shift here: with 3 made entries, the former entry 0 becomes 3.
    // m_entryLocations gets as many -1 values in front to stay aligned.
    m_entries.insert(m_entries.begin(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    m_entryLocations.insert(m_entryLocations.begin(), made.size(), -1);
}

// With `write` false the data is decoded and checked, but no output is opened. `chosen` must hold
// valid indexes into m_entries. Entries refused for damage or for being external are reported to
// the sink only and do not change the returned status.
EngineStatus NativeEngine::run(const std::vector<int> &chosen, EngineSink &sink, bool write)
{
    if (!m_installer)
        return EngineStatus::Failed;
    std::unordered_map<int, std::vector<int>> entriesOf;
    std::vector<int> locations;
    std::vector<int> embedded;
    for (int entry : chosen) {
        // Tested first, because the location of these entries is -1 and they would otherwise be
        // refused as external.
        if (m_embeddedContent.count(entry)) {
            embedded.push_back(entry);
            continue;
        }
        const SetupEntry &e = m_entries[size_t(entry)];
        const int location = m_entryLocations[size_t(entry)];
        if (!e.damage.empty()) {
            sink.entryFailed(entry, e.damage);
            continue;
        }
        if (location < 0) {
            sink.entryFailed(entry, Tr("not inside the installer (external file)"));
            continue;
        }
        // Chosen entries 4, 5 and 9 at locations 2, 2 and 0 give locations {2, 0} and the lists 2:
        // {4, 5} and 0: {9}. The first in each list receives the decoded data directly.
        auto [it, added] = entriesOf.try_emplace(location);
        if (added)
            locations.push_back(location);
        it->second.push_back(entry);
    }
    // Made from the headers, which were verified when they were read.
    for (int entry : embedded) {
        if (!write) {
            sink.entryDone(entry);
            continue;
        }
        std::string error;
        const int fd = sink.openEntry(entry, &error);
        const std::string &content = m_embeddedContent[entry];
        if (fd >= 0) {
            if (const int written = WriteAll(fd, content.data(), content.size()))
                error = base::ErrnoText(written);
        }
        // Unlike a damaged entry, a failed output file ends the run at once: later embedded
        // entries and all file data are left untouched.
        if (!error.empty()) {
            sink.entryFailed(entry, error);
            addMessage(error);
            return EngineStatus::Failed;
        }
        sink.entryDone(entry);
    }
    if (locations.empty())
        return EngineStatus::Ok;
    // Asked only now, so embedded entries, and runs with no file data to decode, get by without
    // the password.
    if (m_installer->dataNeedsPassword())
        return EngineStatus::NeedPassword;
    EntrySink decoded(sink, entriesOf, write);
    try {
        m_installer->extract(locations, decoded, &cancelFlag(), DecodingThreads());
    } catch (const inno::FormatError &e) {
        addMessage(e.what());
        // StatusOf() would call a cancelled run unreadable.
        return e.kind() == inno::ErrorKind::Cancelled ? EngineStatus::Failed : StatusOf(e.kind());
    }
    // The reader can finish normally although an output file failed, so the sink's record decides.
    if (!decoded.ioError.empty())
        return EngineStatus::Failed;
    return EngineStatus::Ok;
}

EngineStatus NativeEngine::extract(const std::vector<int> &chosen, EngineSink &sink)
{
    return run(chosen, sink, true);
}

EngineStatus NativeEngine::test(const std::vector<int> &chosen, EngineSink &sink)
{
    return run(chosen, sink, false);
}
