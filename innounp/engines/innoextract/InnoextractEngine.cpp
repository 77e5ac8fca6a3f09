#include "engines/innoextract/InnoextractEngine.h"

#include "engines/innoextract/InnoextractOutput.h"
#include "util/RawNames.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <memory>
#include <sys/stat.h>

namespace {

using Run = InnoextractEngine::Run;

QStringList SplitLines(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Waits for the process; when `stop` is set first, kills it: a signal asked
// the tool to end, and the child must not outlive it or keep writing.
void WaitOrKill(QProcess &process, const std::atomic<bool> *stop)
{
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning)
            return;
        if (stop && stop->load()) {
            process.kill();
            process.waitForFinished(-1);
            return;
        }
    }
}

// Several header reads run side by side; each is a short process.
class Batch {
public:
    explicit Batch(const std::atomic<bool> *stop) : m_stop(stop) { }
    int start(const QString &program, const QStringList &args, const QByteArray &input)
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(program);
        process->setArguments(args);
        process->start(QIODevice::ReadWrite);
        if (process->waitForStarted(-1)) {
            if (!input.isEmpty())
                process->write(input);
            process->closeWriteChannel();
        }
        m_processes.push_back(std::move(process));
        return int(m_processes.size() - 1);
    }
    Run finish(int index)
    {
        QProcess &process = *m_processes[size_t(index)];
        Run run;
        if (process.state() == QProcess::NotRunning && process.error() == QProcess::FailedToStart)
            return run;
        run.started = true;
        WaitOrKill(process, m_stop);
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = SplitLines(process.readAllStandardOutput());
        run.err = SplitLines(process.readAllStandardError());
        return run;
    }

private:
    const std::atomic<bool> *m_stop;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

bool SafeRelativePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// A regular file, not reached through a link.
bool IsPlainFile(const QString &path)
{
    struct stat info;
    return ::lstat(BytesOfName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Mentions(const Run &run, const char *text)
{
    const QString needle = QString::fromLatin1(text);
    for (const QString &line : run.err) {
        if (line.contains(needle))
            return true;
    }
    for (const QString &line : run.out) {
        if (line.contains(needle))
            return true;
    }
    return false;
}

} // namespace

InnoextractEngine::InnoextractEngine(const QString &program)
{
    m_program = program;
    if (m_program.isEmpty())
        m_program = qEnvironmentVariable("INNOUNP_INNOEXTRACT");
    if (m_program.isEmpty())
        m_program = QStandardPaths::findExecutable(QStringLiteral("innoextract"));
}

QString InnoextractEngine::missingEngineHint() const
{
    return QStringLiteral("The innoextract program was not found. Install the Debian package \"innoextract\" "
                          "(apt install innoextract) and try again.");
}

bool InnoextractEngine::startable() const
{
    if (m_program.isEmpty())
        return false;
    const QFileInfo info(m_program);
    return info.isFile() && info.isExecutable();
}

QStringList InnoextractEngine::baseArguments() const
{
    return { QStringLiteral("--color=0"), QStringLiteral("--progress=0") };
}

EngineStatus InnoextractEngine::supportedVersions(QStringList *lines)
{
    if (!startable())
        return EngineStatus::NotInstalled;
    Batch batch(m_stop);
    const Run run = batch.finish(batch.start(m_program, { QStringLiteral("--version") }, {}));
    if (!run.started)
        return EngineStatus::NotInstalled;
    *lines = run.out;
    addMessages(run.err);
    return run.exitCode == 0 ? EngineStatus::Ok : EngineStatus::Failed;
}

EngineStatus InnoextractEngine::statusOfFailure(const Run &run) const
{
    if (!run.started)
        return EngineStatus::NotInstalled;
    if (Mentions(run, "Incorrect password"))
        return EngineStatus::WrongPassword;
    // Its own words for a format it does not know (6.5 changed the loader);
    // anything else is damage, whatever its stated range says.
    if (Mentions(run, "Unexpected setup data version") || Mentions(run, "Unexpected setup loader revision"))
        return EngineStatus::Unsupported;
    if (Mentions(run, "Could not open file"))
        return EngineStatus::Failed;
    return EngineStatus::Unreadable;
}

QStringList InnoextractEngine::namesArguments() const
{
    QStringList names = baseArguments();
    names << QStringLiteral("-s") << QStringLiteral("-l") << QStringLiteral("--collisions=rename-all")
          << QStringLiteral("--") << m_setupFile;
    return names;
}

bool InnoextractEngine::takeNames(const QStringList &lines)
{
    m_includePaths.clear();
    m_stagedPaths.clear();
    for (const QString &line : lines) {
        if (!line.endsWith(QLatin1Char('/')))
            m_stagedPaths.append(line);
    }
    if (m_stagedPaths.size() != m_entries.size()) {
        addMessages({ QStringLiteral("The engine's listings do not agree (%1 and %2 entries); "
                                     "some names may hold line breaks.")
                          .arg(m_entries.size())
                          .arg(m_stagedPaths.size()) });
        m_stagedPaths.clear();
        return false;
    }
    for (int i = 0; i < m_stagedPaths.size(); ++i) {
        QString include = m_stagedPaths[i];
        const QString &suffix = m_suffixes[i];
        if (!suffix.isEmpty() && include.endsWith(suffix))
            include.chop(suffix.size());
        m_includePaths.append(include);
    }
    return true;
}

bool InnoextractEngine::ensureNames()
{
    if (m_stagedPaths.size() == m_entries.size())
        return true;
    Batch batch(m_stop);
    const Run run = batch.finish(batch.start(m_program, namesArguments(), {}));
    addMessages(run.err);
    return run.exitCode == 0 && takeNames(run.out);
}

EngineStatus InnoextractEngine::open(const SetupFile &setup, const QString &password, bool hasPassword,
    Purpose purpose)
{
    m_setupFile = m_paths.setupArgument(setup.path);
    m_password = password;
    // innoextract refuses an empty password; Inno Setup never takes one.
    m_hasPassword = hasPassword && !password.isEmpty();
    m_emptyPassword = hasPassword && password.isEmpty();
    m_summary = SetupSummary();
    m_entries.clear();
    m_suffixes.clear();
    m_includePaths.clear();
    m_stagedPaths.clear();
    const EngineStatus status = readHeaders(purpose);
    if (status != EngineStatus::Ok)
        stopPrefetch();
    return status;
}

EngineStatus InnoextractEngine::readHeaders(Purpose purpose)
{
    if (!startable())
        return EngineStatus::NotInstalled;
    const QString &setupFile = m_setupFile;
    const QString &password = m_password;
    const bool hasPassword = m_hasPassword;

    // Reads of the headers, side by side: the plain listing (names as stored,
    // languages, flags), exact sizes, and, to unpack, the names innoextract
    // writes.
    QStringList details = baseArguments();
    details << QStringLiteral("-l") << QStringLiteral("--dump") << QStringLiteral("--list-languages")
            << QStringLiteral("--show-password");
    QByteArray input;
    if (hasPassword) {
        // Through a pipe, so the password never shows in a process list.
        details << QStringLiteral("--check-password") << QStringLiteral("--password-file") << QStringLiteral("-");
        input = password.toUtf8() + '\n';
    }
    QStringList sizes = baseArguments();
    sizes << QStringLiteral("-s") << QStringLiteral("-l") << QStringLiteral("--list-sizes") << QStringLiteral("--dump")
          << QStringLiteral("--collisions=rename-all");
    for (QStringList *args : { &details, &sizes })
        *args << QStringLiteral("--") << setupFile;

    Batch batch(m_stop);
    const int detailsRun = batch.start(m_program, details, input);
    const int sizesRun = batch.start(m_program, sizes, {});
    const int namesRun = purpose == Purpose::Unpack ? batch.start(m_program, namesArguments(), {}) : -1;
    const Run detailsOut = batch.finish(detailsRun);
    const Run sizesOut = batch.finish(sizesRun);
    const Run namesOut = namesRun >= 0 ? batch.finish(namesRun) : Run { true, 0, {}, {} };

    addMessages(detailsOut.err);
    if (!detailsOut.started)
        return EngineStatus::NotInstalled;
    if (detailsOut.exitCode != 0)
        return statusOfFailure(detailsOut);
    if (sizesOut.exitCode != 0 || namesOut.exitCode != 0) {
        addMessages(sizesOut.err);
        addMessages(namesOut.err);
        return EngineStatus::Unreadable;
    }

    QList<InnoextractListedFile> listed; // one per entry, flattened
    bool inLanguages = false;
    for (const QString &line : detailsOut.out) {
        InnoextractListedFile file;
        if (m_summary.dataVersion.isEmpty() && ParseInnoextractHeadline(line, &m_summary.name, &m_summary.dataVersion))
            continue;
        if (line == QLatin1String("Languages:")) {
            inLanguages = true;
            continue;
        }
        if (inLanguages) {
            if (line.startsWith(QLatin1String(" - "))) {
                m_summary.languages.append(line.mid(3));
                continue;
            }
            inLanguages = false;
        }
        if (line.startsWith(QLatin1String("Password hash:")))
            m_summary.passworded = true;
        if (ParseInnoextractFileLine(line, &file) && !file.directory) {
            for (const QString &path : std::as_const(file.paths)) {
                InnoextractListedFile single = file;
                single.paths = QStringList { path };
                listed.append(single);
            }
        }
    }
    // Passed on: warnings that reached standard output, such as the one about encryption.
    for (const QString &line : detailsOut.out) {
        if (line.startsWith(QLatin1String("Warning:")) || line.startsWith(QLatin1String("Error")))
            addMessages({ line });
    }

    struct Sized {
        qint64 size;
        QString path;
    };
    QList<Sized> sized;
    for (const QString &line : sizesOut.out) {
        qint64 size;
        QString path;
        bool directory;
        if (ParseInnoextractSizeLine(line, &size, &path, &directory) && !directory)
            sized.append({ size, path });
    }
    if (sized.size() != listed.size()) {
        addMessages({ QStringLiteral("The engine's listings do not agree (%1 and %2 entries); "
                                     "some names may hold line breaks.")
                          .arg(listed.size())
                          .arg(sized.size()) });
        return EngineStatus::Unreadable;
    }

    QSet<QString> knownPaths;
    QHash<QString, QList<int>> listedByPath;
    for (int i = 0; i < listed.size(); ++i) {
        knownPaths.insert(listed[i].paths.first());
        listedByPath[listed[i].paths.first()].append(i);
    }
    QHash<QString, int> usedOfPath;
    for (int i = 0; i < sized.size(); ++i) {
        QString suffix;
        const QString path = SplitRenameSuffix(sized[i].path, knownPaths, &suffix);
        SetupEntry entry;
        entry.path = path;
        entry.size = sized[i].size;
        const QList<int> candidates = listedByPath.value(path);
        const int used = usedOfPath[path]++;
        if (used < candidates.size()) {
            const InnoextractListedFile &file = listed[candidates[used]];
            entry.language = file.language;
            entry.encrypted = file.encrypted;
        }
        m_entries.append(entry);
        m_suffixes.append(suffix);
    }
    bool encrypted = false;
    for (const SetupEntry &entry : std::as_const(m_entries))
        encrypted = encrypted || entry.encrypted;
    // Every format innoextract 1.9 reads encrypts files with ARC4 (XChaCha20 came with 6.4).
    m_summary.encryption = encrypted ? QStringLiteral("files (ARC4)") : QStringLiteral("none");
    if (m_emptyPassword && m_summary.passworded)
        return EngineStatus::WrongPassword;
    if (namesRun >= 0 && !takeNames(namesOut.out))
        return EngineStatus::Unreadable;
    return EngineStatus::Ok;
}

QStringList InnoextractEngine::includeArguments(const QList<int> &chosen) const
{
    QStringList args;
    if (chosen.size() == m_entries.size())
        return args;
    QSet<QString> seen;
    for (int index : chosen) {
        const QString &path = m_includePaths.at(index);
        if (seen.contains(path))
            continue;
        seen.insert(path);
        // A leading "/" anchors the match at the start of the path.
        args << QStringLiteral("-I") << QLatin1Char('/') + path;
    }
    return args;
}

InnoextractEngine::~InnoextractEngine() { stopPrefetch(); }

void InnoextractEngine::stopPrefetch()
{
    // Its folder is about to go away.
    if (m_prefetch && m_prefetch->state() != QProcess::NotRunning) {
        m_prefetch->kill();
        m_prefetch->waitForFinished(-1);
    }
    m_prefetch.reset();
}

QStringList InnoextractEngine::extractArguments(const QString &stagingDir, bool hasPassword)
{
    QStringList args = baseArguments();
    args << QStringLiteral("-e") << QStringLiteral("-s") << QStringLiteral("--collisions=rename-all")
         << QStringLiteral("-d") << m_paths.folderArgument(stagingDir);
    if (hasPassword)
        args << QStringLiteral("--password-file") << QStringLiteral("-");
    return args;
}

void InnoextractEngine::prefetchAll(const SetupFile &setup, const QString &password, bool hasPassword,
    const QString &stagingDir)
{
    if (!startable() || stagingDir.isEmpty())
        return;
    hasPassword = hasPassword && !password.isEmpty();
    m_prefetch = std::make_unique<QProcess>();
    m_prefetch->setProgram(m_program);
    m_prefetch->setArguments(extractArguments(stagingDir, hasPassword) << QStringLiteral("--")
                                                                       << m_paths.setupArgument(setup.path));
    m_prefetch->start(QIODevice::ReadWrite);
    if (!m_prefetch->waitForStarted(-1)) {
        m_prefetch.reset();
        return;
    }
    if (hasPassword)
        m_prefetch->write(password.toUtf8() + '\n');
    m_prefetch->closeWriteChannel();
    m_prefetchDir = stagingDir;
}

void InnoextractEngine::offerFolders(const QString &staging, const QList<int> &chosen, EngineSink &sink,
    QSet<int> *taken) const
{
    // A top folder can go whole when every entry inside it is chosen: then it
    // holds nothing else.
    const QSet<int> chosenSet(chosen.begin(), chosen.end());
    QHash<QString, QList<int>> byFolder;
    QSet<QString> mixed;
    for (int i = 0; i < m_stagedPaths.size(); ++i) {
        const QString &path = m_stagedPaths[i];
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        if (slash <= 0)
            continue;
        const QString folder = path.left(slash);
        if (chosenSet.contains(i))
            byFolder[folder].append(i);
        else
            mixed.insert(folder);
    }
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        if (mixed.contains(it.key()) || !SafeRelativePath(it.key()))
            continue;
        QStringList relative;
        bool complete = true;
        for (int index : it.value()) {
            complete = complete && SafeRelativePath(m_stagedPaths[index])
                && IsPlainFile(staging + QLatin1Char('/') + m_stagedPaths[index]);
            relative.append(m_stagedPaths[index].mid(it.key().size() + 1));
        }
        if (!complete)
            continue;
        if (sink.takeFolder(staging + QLatin1Char('/') + it.key(), it.value(), relative)) {
            for (int index : it.value())
                taken->insert(index);
        }
    }
}

EngineStatus InnoextractEngine::extract(const QList<int> &chosen, EngineSink &sink)
{
    if (chosen.isEmpty()) {
        stopPrefetch();
        return EngineStatus::Ok;
    }
    if (!ensureNames()) {
        stopPrefetch();
        for (int index : chosen)
            sink.entryFailed(index, QStringLiteral("the engine could not name it"));
        return EngineStatus::Unreadable;
    }
    QString error;
    const QString staging = sink.stagingDir(&error);
    if (staging.isEmpty()) {
        for (int index : chosen)
            sink.entryFailed(index, error);
        return EngineStatus::Failed;
    }
    Run run;
    if (m_prefetch && m_prefetchDir == staging) {
        // Everything is being written there already.
        WaitOrKill(*m_prefetch, m_stop);
        run.started = true;
        run.exitCode = m_prefetch->exitStatus() == QProcess::NormalExit ? m_prefetch->exitCode() : -1;
        run.out = SplitLines(m_prefetch->readAllStandardOutput());
        run.err = SplitLines(m_prefetch->readAllStandardError());
        m_prefetch.reset();
    } else {
        stopPrefetch();
        QStringList args = extractArguments(staging, m_hasPassword);
        args << includeArguments(chosen) << QStringLiteral("--") << m_setupFile;
        Batch batch(m_stop);
        run = batch.finish(batch.start(m_program, args, m_hasPassword ? m_password.toUtf8() + '\n' : QByteArray()));
    }
    // Killed half-way: what it left may be partial, so none of it is handed on.
    if (m_stop && m_stop->load())
        return EngineStatus::Failed;
    addMessages(run.out);
    addMessages(run.err);
    if (!run.started)
        return EngineStatus::NotInstalled;

    QSet<int> taken;
    offerFolders(staging, chosen, sink, &taken);
    for (int index : chosen) {
        if (taken.contains(index))
            continue;
        const QString &staged = m_stagedPaths.at(index);
        const QString file = staging + QLatin1Char('/') + staged;
        if (SafeRelativePath(staged) && IsPlainFile(file))
            sink.entryDone(index, file);
        else if (m_entries.at(index).encrypted && !m_hasPassword)
            sink.entryFailed(index, QStringLiteral("encrypted; give the password with -p"));
        else
            sink.entryFailed(index, QStringLiteral("the engine did not write it"));
    }
    return run.exitCode == 0 ? EngineStatus::Ok : statusOfFailure(run);
}

EngineStatus InnoextractEngine::test(const QList<int> &chosen, EngineSink &sink)
{
    if (chosen.isEmpty())
        return EngineStatus::Ok;
    if (chosen.size() != m_entries.size() && !ensureNames()) {
        for (int index : chosen)
            sink.entryFailed(index, QStringLiteral("the engine could not name it"));
        return EngineStatus::Unreadable;
    }
    QStringList args = baseArguments();
    args << QStringLiteral("-t") << QStringLiteral("-s") << QStringLiteral("--collisions=rename-all");
    QByteArray input;
    if (m_hasPassword) {
        args << QStringLiteral("--password-file") << QStringLiteral("-");
        input = m_password.toUtf8() + '\n';
    }
    args << includeArguments(chosen) << QStringLiteral("--") << m_setupFile;
    Batch batch(m_stop);
    const Run run = batch.finish(batch.start(m_program, args, input));
    addMessages(run.out);
    addMessages(run.err);
    if (!run.started)
        return EngineStatus::NotInstalled;
    // innoextract names no file when a check fails, so a failure covers them all.
    for (int index : chosen) {
        if (m_entries.at(index).encrypted && !m_hasPassword)
            sink.entryFailed(index, QStringLiteral("encrypted; give the password with -p"));
        else if (run.exitCode == 0)
            sink.entryDone(index, QString());
        else
            sink.entryFailed(index, QStringLiteral("not verified; see the engine's messages"));
    }
    return run.exitCode == 0 ? EngineStatus::Ok : statusOfFailure(run);
}
