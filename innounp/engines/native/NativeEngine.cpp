#include "engines/native/NativeEngine.h"

#include "placement/Placement.h"
#include "util/RawNames.h"
#include "util/StringUtils.h"

#include "Installer.h"
#include "Selection.h"
#include "script/EmbeddedFiles.h"
#include "script/InstallScript.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <map>
#include <mutex>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#ifndef INNOUNP_VERSION
#define INNOUNP_VERSION "0.0.0"
#endif

namespace {

QString FromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Writes all of it; 0, or the errno that stopped it.
int WriteAll(int fd, const char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += size_t(n);
    }
    return 0;
}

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

// Files decoded into the staging folder, one per chosen entry, handed to the
// sink only once their checksum matched. The reader may call it from two
// threads; everything that reaches the tool's sink is serialised here.
class StagingSink : public inno::Installer::Sink {
public:
    StagingSink(EngineSink &sink, const QHash<int, QList<int>> &entriesOfLocation, const QString &staging)
        : m_sink(sink), m_entriesOf(entriesOfLocation), m_staging(staging)
    {
    }
    ~StagingSink() override
    {
        for (auto &[location, open] : m_open)
            discard(open);
    }

    QString ioError;

    void begin(int location) override
    {
        QList<Target> targets;
        QString writeError;
        if (!m_staging.isEmpty()) {
            for (int entry : m_entriesOf.value(location)) {
                const QString path = m_staging + QStringLiteral("/e%1").arg(entry);
                const int fd = ::open(BytesOfName(path).constData(),
                    O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
                if (fd < 0)
                    writeError = ErrnoText(errno);
                targets.append({ entry, fd, fd < 0 ? QString() : path });
            }
        }
        std::lock_guard lock(m_mutex);
        m_open[location] = Open { targets, writeError };
    }
    void write(int location, const uint8_t *data, size_t size) override
    {
        Open *open;
        {
            std::lock_guard lock(m_mutex);
            open = &m_open[location];
        }
        for (Target &target : open->targets) {
            if (target.fd < 0)
                continue;
            if (const int error = WriteAll(target.fd, reinterpret_cast<const char *>(data), size)) {
                open->writeError = ErrnoText(error);
                ::close(target.fd);
                target.fd = -1;
            }
        }
    }
    void end(int location, const std::string &error) override
    {
        std::lock_guard lock(m_mutex);
        auto node = m_open.extract(location);
        Open open = node.empty() ? Open() : std::move(node.mapped());
        QString failure = error.empty() ? open.writeError : FromUtf8(error);
        if (error.empty() && !open.writeError.isEmpty())
            ioError = open.writeError;
        for (Target &target : open.targets) {
            if (target.fd >= 0 && ::close(target.fd) != 0 && failure.isEmpty())
                failure = ioError = ErrnoText(errno);
            target.fd = -1;
        }
        for (int entry : m_entriesOf.value(location)) {
            if (!failure.isEmpty()) {
                m_sink.entryFailed(entry, failure);
                continue;
            }
            QString file;
            for (Target &target : open.targets) {
                if (target.entry == entry) {
                    file = target.path;
                    target.path.clear(); // the sink owns it now
                }
            }
            m_sink.entryDone(entry, file);
        }
        discard(open);
    }

private:
    struct Target {
        int entry;
        int fd;
        QString path;
    };
    struct Open {
        QList<Target> targets;
        QString writeError;
    };
    static void discard(Open &open)
    {
        for (Target &target : open.targets) {
            if (target.fd >= 0)
                ::close(target.fd);
            if (!target.path.isEmpty())
                ::unlink(BytesOfName(target.path).constData());
        }
        open.targets.clear();
    }

    EngineSink &m_sink;
    QHash<int, QList<int>> m_entriesOf;
    QString m_staging;
    std::mutex m_mutex;
    // std::map: a reference to an element stays valid while others are added.
    std::map<int, Open> m_open;
};

QString CompressionText(inno::CompressMethod method)
{
    switch (method) {
    case inno::CompressMethod::Stored: return QStringLiteral("none (stored)");
    case inno::CompressMethod::Zip: return QStringLiteral("zlib");
    case inno::CompressMethod::Bzip: return QStringLiteral("bzip2");
    case inno::CompressMethod::Lzma: return QStringLiteral("LZMA");
    case inno::CompressMethod::Lzma2: return QStringLiteral("LZMA2");
    }
    return QString();
}

QString PrivilegesText(inno::PrivilegesRequired value)
{
    switch (value) {
    case inno::PrivilegesRequired::None: return QStringLiteral("none");
    case inno::PrivilegesRequired::PowerUser: return QStringLiteral("power user");
    case inno::PrivilegesRequired::Admin: return QStringLiteral("admin");
    case inno::PrivilegesRequired::Lowest: return QStringLiteral("lowest");
    }
    return QString();
}

QString ArchitectureText(const inno::SetupHeader &header, const inno::DataVersion &version)
{
    // Expressions from 6.3.0, sets before.
    const bool expressions = version.atLeast(6, 3, 0);
    const std::string allowed
        = expressions ? header.architecturesAllowed : inno::ArchitectureWords(header.architecturesAllowedSet);
    const std::string in64Bit = expressions ? header.architecturesInstallIn64BitMode
                                            : inno::ArchitectureWords(header.architecturesInstallIn64BitModeSet);
    QString text = allowed.empty() ? QStringLiteral("any") : FromUtf8(allowed);
    if (!in64Bit.empty())
        text += QStringLiteral("; 64-bit mode on ") + FromUtf8(in64Bit);
    return text;
}

// Two threads where two cores are ours to use: a second one on a single core
// only holds a second dictionary in memory.
unsigned DecodingThreads()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return CPU_COUNT(&set) >= 2 ? 2 : 1;
}

QDateTime TimeOf(const inno::FileLocationEntry &location)
{
    // FILETIME: 100 ns ticks since 1601-01-01.
    if (location.timeStamp <= 0)
        return {};
    const qint64 msecs = location.timeStamp / 10000 - Q_INT64_C(11644473600000);
    const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    if (location.flags.has(inno::LocationFlag::TimeStampInUTC))
        return stamp.toLocalTime();
    // The local time of the machine that compiled it: shown as it stands.
    return QDateTime(stamp.date(), stamp.time(), Qt::LocalTime);
}

} // namespace

NativeEngine::NativeEngine() = default;
NativeEngine::~NativeEngine() = default;

std::atomic<bool> &NativeEngine::cancelFlag()
{
    static std::atomic<bool> flag { false };
    return flag;
}

EngineStatus NativeEngine::supportedVersions(QStringList *lines)
{
    size_t count = 0;
    const inno::KnownLayout *layouts = inno::KnownLayouts(&count);
    for (size_t i = 0; i < count; ++i) {
        inno::DataVersion version;
        version.packed = layouts[i].packed;
        lines->append(QStringLiteral("Inno Setup %1 (setup data %2)")
                          .arg(QString::fromUtf8(layouts[i].releases), QString::fromStdString(version.text())));
    }
    return EngineStatus::Ok;
}

EngineStatus NativeEngine::open(const SetupFile &setup, const QString &password, bool hasPassword, Purpose purpose)
{
    m_installer.reset();
    m_entries.clear();
    m_entryLocations.clear();
    m_embeddedContent.clear();
    m_summary = SetupSummary();
    m_tooOld = false;
    inno::OpenOptions options;
    options.hasPassword = hasPassword;
    options.password = password.toStdString();
    options.readTail = m_wantEmbedded;
    try {
        m_installer = inno::Installer::open(setup.path.toStdString(), options);
    } catch (const inno::FormatError &e) {
        m_tooOld = e.kind() == inno::ErrorKind::TooOld;
        if (e.kind() == inno::ErrorKind::NeedPassword)
            return EngineStatus::NeedPassword;
        if (e.kind() != inno::ErrorKind::WrongPassword)
            addMessages({ QString::fromUtf8(e.what()) });
        return StatusOf(e.kind());
    }
    const inno::SetupData &data = m_installer->data();
    const inno::SetupHeader &header = data.header;
    m_summary.name = FromUtf8(header.appName.empty() ? header.appVerName : header.appName);
    m_summary.dataVersion = QString::fromStdString(m_installer->version().text())
        + (m_installer->version().unicode ? QStringLiteral(" (unicode)") : QStringLiteral(" (ANSI)"));
    m_summary.releaseRange = QString::fromUtf8(inno::ReleasesOf(m_installer->version()));
    for (const inno::LanguageEntry &language : data.languages) {
        const QString name = FromUtf8(language.name) + QStringLiteral(": ") + FromUtf8(language.languageName);
        m_summary.languages.append(name);
        // Unicode installers keep no code page; ANSI ones store 0 for the system's.
        QString details = name + QStringLiteral(", ID 0x%1").arg(language.languageID, 4, 16, QLatin1Char('0'));
        if (!m_installer->version().unicode)
            details += language.languageCodePage ? QStringLiteral(", code page %1").arg(language.languageCodePage)
                                                 : QStringLiteral(", code page of the system");
        m_summary.languageDetails.append(details);
    }
    m_summary.passworded = m_installer->passwordProtected();
    m_summary.appVersion = FromUtf8(header.appVersion);
    m_summary.publisher = FromUtf8(header.appPublisher);
    m_summary.compression = CompressionText(header.compressMethod);
    m_summary.solid = inno::IsSolid(data);
    m_summary.architecture = ArchitectureText(header, m_installer->version());
    m_summary.privileges = PrivilegesText(header.privilegesRequired);
    m_summary.encryption = QString::fromUtf8(inno::Describe(m_installer->encryption()));

    const std::vector<bool> installed = inno::DefaultInstallation(data);
    QList<int> fileIndexes; // per entry: its index in data.files
    for (size_t i = 0; i < data.files.size(); ++i) {
        const inno::FileEntry &file = data.files[i];
        if (file.fileType == inno::FileType::UninstExe)
            continue;
        SetupEntry entry;
        entry.installedByDefault = installed[i];
        entry.path = FromUtf8(file.destName);
        entry.language = FromUtf8(file.languages);
        const int location = file.locationEntry;
        if (location >= 0 && size_t(location) < data.locations.size()
            && !file.options.has(inno::FileOption::Download) && !file.options.has(inno::FileOption::ExtractArchive)) {
            const inno::FileLocationEntry &l = data.locations[size_t(location)];
            entry.size = l.originalSize;
            entry.encrypted = l.flags.has(inno::LocationFlag::ChunkEncrypted);
            // Only shown by listings; the conversion is not free per file.
            if (purpose == Purpose::Browse)
                entry.time = TimeOf(l);
            m_entryLocations.append(location);
        } else {
            entry.size = file.externalSize;
            entry.external = true;
            m_entryLocations.append(-1);
        }
        m_entries.append(entry);
        fileIndexes.append(int(i));
    }
    if (m_wantEmbedded)
        addEmbeddedEntries(fileIndexes);
    return EngineStatus::Ok;
}

void NativeEngine::addEmbeddedEntries(const QList<int> &fileIndexes)
{
    const inno::SetupData &data = m_installer->data();
    inno::ScriptFacts facts;
    facts.producer = "innounp " INNOUNP_VERSION;
    facts.dataId = m_installer->dataId();
    facts.filesEncrypted = m_installer->encryption() != inno::Encryption::None;
    facts.headersEncrypted = m_installer->encryption() == inno::Encryption::XChaChaFull;
    facts.diskSpanning = m_installer->hasLoader() && m_installer->offsets().spanned();
    // The script's sources are where -x -a puts every file.
    QStringList paths;
    QList<int> inside;
    for (int i = 0; i < m_entries.size(); ++i) {
        paths.append(m_entries[i].path);
        if (!m_entries[i].external)
            inside.append(i);
    }
    facts.sources.resize(data.files.size());
    for (const PlacedEntry &placed : PlanPlacement(paths, inside, false, true)) {
        if (placed.kind == PlacedEntry::Place)
            facts.sources[size_t(fileIndexes[placed.entry])] = placed.components.join(QLatin1Char('\\')).toStdString();
    }

    const inno::EmbeddedFiles embedded
        = inno::CollectEmbeddedFiles(data, m_installer->version(), m_installer->tailProblem());
    for (const std::string &problem : embedded.problems)
        addMessages({ QStringLiteral("embedded files: ") + FromUtf8(problem) });
    const std::string script = inno::WriteInstallScript(data, m_installer->version(), embedded, facts);

    QList<SetupEntry> made;
    const auto add = [&](const std::string &path, const std::string &content) {
        SetupEntry entry;
        entry.path = FromUtf8(path);
        entry.size = qint64(content.size());
        entry.embedded = true;
        m_embeddedContent.insert(int(made.size()), QByteArray(content.data(), qsizetype(content.size())));
        made.append(entry);
    };
    add("install_script.iss", script);
    for (const inno::EmbeddedFile &file : embedded.files)
        add(file.path, file.content);
    m_entries = made + m_entries;
    m_entryLocations = QList<int>(made.size(), -1) + m_entryLocations;
}

EngineStatus NativeEngine::run(const QList<int> &chosen, EngineSink &sink, bool write)
{
    if (!m_installer)
        return EngineStatus::Failed;
    QHash<int, QList<int>> entriesOf;
    std::vector<int> locations;
    QList<int> embedded;
    for (int entry : chosen) {
        if (m_embeddedContent.contains(entry)) {
            embedded.append(entry);
            continue;
        }
        const int location = m_entryLocations.value(entry, -1);
        if (location < 0) {
            sink.entryFailed(entry, QStringLiteral("not inside the installer (external file)"));
            continue;
        }
        if (!entriesOf.contains(location))
            locations.push_back(location);
        entriesOf[location].append(entry);
    }
    if (locations.empty() && embedded.isEmpty())
        return EngineStatus::Ok;
    QString staging;
    if (write) {
        QString error;
        staging = sink.stagingDir(&error);
        if (staging.isEmpty()) {
            addMessages({ error });
            return EngineStatus::Failed;
        }
    }
    // Made from the headers, which were verified when they were read.
    for (int entry : embedded) {
        if (!write) {
            sink.entryDone(entry, QString());
            continue;
        }
        const QString path = staging + QStringLiteral("/e%1").arg(entry);
        const QByteArray local = BytesOfName(path);
        const QByteArray &content = m_embeddedContent[entry];
        const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        int error = fd < 0 ? errno : WriteAll(fd, content.constData(), size_t(content.size()));
        if (fd >= 0 && ::close(fd) != 0 && !error)
            error = errno;
        if (error) {
            if (fd >= 0)
                ::unlink(local.constData());
            const QString reason = ErrnoText(error);
            sink.entryFailed(entry, reason);
            addMessages({ reason });
            return EngineStatus::Failed;
        }
        sink.entryDone(entry, path);
    }
    if (locations.empty())
        return EngineStatus::Ok;
    if (m_installer->dataNeedsPassword())
        return EngineStatus::NeedPassword;
    StagingSink staged(sink, entriesOf, staging);
    try {
        m_installer->extract(locations, staged, &cancelFlag(), DecodingThreads());
    } catch (const inno::FormatError &e) {
        addMessages({ QString::fromUtf8(e.what()) });
        return e.kind() == inno::ErrorKind::Cancelled ? EngineStatus::Failed : StatusOf(e.kind());
    }
    if (!staged.ioError.isEmpty())
        return EngineStatus::Failed;
    return EngineStatus::Ok;
}

EngineStatus NativeEngine::extract(const QList<int> &chosen, EngineSink &sink)
{
    return run(chosen, sink, true);
}

EngineStatus NativeEngine::test(const QList<int> &chosen, EngineSink &sink)
{
    return run(chosen, sink, false);
}
