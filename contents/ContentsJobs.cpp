/*
 * Runs the unpack tool in the background for listing and for extracting, and reports through
 * signals. TToolJob owns the process: StartTool launches it, ReadOutput collects its output, and
 * Ended hands over to the subclass's ToolFinished. TListJob keeps the output whole and may run the
 * tool twice, first for the listing, then for the setup information. TExtractJob takes the output
 * line by line and sorts it into progress, outcomes, errors and plain text. After a successful
 * start, results arrive through the event loop; a failed start is told by the return value.
 */
#include "contents/ContentsJobs.h"

#include "driver/OutputText.h"
#include "driver/SystemError.h"
#include "driver/ToolProcess.h"
#include "i18n/Translate.h"
#include "util/RawNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QHash>
#include <QJsonObject>
#include <QTemporaryFile>

#include <climits>

namespace {

constexpr int KeptLines = 20;

// Makes the tool take the password from standard input, which keeps it out of the argument list.
// The flag must match the password given to StartTool, which writes it there.
void AddPassword(QStringList &args, bool withPassword)
{
    if (withPassword)
        args << QStringLiteral("-f-");
}

} // namespace

// The tool itself comes first: StartTool launches from this list and names the first item in its
// error texts.
QStringList ListingArguments(const QString &tool, const QString &setupFile, bool withPassword)
{
    QStringList args{tool, QStringLiteral("-v"), QStringLiteral("-m"), QStringLiteral("--json")};
    AddPassword(args, withPassword);
    args << setupFile;
    return args;
}

QStringList InformationArguments(const QString &tool, const QString &setupFile, bool withPassword)
{
    QStringList args{tool, QStringLiteral("-i"), QStringLiteral("--json")};
    AddPassword(args, withPassword);
    args << setupFile;
    return args;
}

QStringList ExtractArguments(const TExtractRequest &request, const QString &listFile)
{
    // -m: the script and the embedded files exist only for it. -z: failure
    // lines are told apart by their marker.
    QStringList args{request.Tool, request.StripPaths ? QStringLiteral("-e") : QStringLiteral("-x"),
                     QStringLiteral("-m"), QStringLiteral("-z")};
    if (request.Overwrite)
        args << QStringLiteral("-y");
    args << QStringLiteral("--progress") << QStringLiteral("--entries-from=") + listFile
         << QStringLiteral("-d") + request.Destination;
    AddPassword(args, request.Password.has_value());
    args << request.SetupFile;
    return args;
}

// Reads a line such as <o>{"outcome":"kept","path":"a.txt","entry":3}. On false, outcome is left
// untouched and the caller treats the line as something else.
bool ParseOutcomeLine(QByteArrayView line, TEntryOutcome &outcome)
{
    if (!line.startsWith("<o>"))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(line.sliced(3).toByteArray());
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    static const QHash<QString, TEntryOutcome::TKind> kinds{
        {QStringLiteral("extracted"), TEntryOutcome::Extracted}, {QStringLiteral("replaced"), TEntryOutcome::Replaced},
        {QStringLiteral("kept"), TEntryOutcome::Kept},           {QStringLiteral("duplicate"), TEntryOutcome::Duplicate},
        {QStringLiteral("checked"), TEntryOutcome::Checked},     {QStringLiteral("failed"), TEntryOutcome::Failed},
    };
    const auto kind = kinds.constFind(object.value(QLatin1String("outcome")).toString());
    // Outcome and path are required; an unknown outcome word rejects the line. The fields below
    // may be missing and then stay empty.
    if (kind == kinds.constEnd() || !object.value(QLatin1String("path")).isString())
        return false;
    TEntryOutcome read;
    read.Kind = kind.value();
    const QJsonValue entry = object.value(QLatin1String("entry"));
    // Anything but a whole number from 0 to INT_MAX becomes -1, so a missing, negative or
    // fractional entry cannot pass for a valid index.
    read.Entry = entry.isDouble() && entry.toInteger(-1) >= 0 && entry.toInteger(-1) <= INT_MAX ? int(entry.toInteger())
                                                                                             : -1;
    read.Path = object.value(QLatin1String("path")).toString();
    read.PathBytes = QByteArray::fromHex(object.value(QLatin1String("pathBytes")).toString().toLatin1());
    read.File = object.value(QLatin1String("file")).toString();
    read.Reason = object.value(QLatin1String("reason")).toString();
    outcome = std::move(read);
    return true;
}

// ---- TToolJob ------------------------------------------------------------------

TToolJob::TToolJob(QObject *parent)
    : QObject(parent)
{
}

TToolJob::~TToolJob()
{
    if (!FProcess)
        return;
    // The subclass part is already destroyed here, so a late finished signal must not reach Ended,
    // which would call ToolFinished.
    FProcess->disconnect(this);
    if (FProcess->state() != QProcess::NotRunning) {
        // No event loop from here on to run the grace timer: wait for it here.
        StopToolProcess(*FProcess);
        // A tool that ignores the request for the grace time is killed with its process group; the
        // second wait is limited, so closing cannot hang.
        if (!FProcess->waitForFinished(ToolStopGraceMs)) {
            KillToolProcessGroup(*FProcess);
            FProcess->waitForFinished(1000);
        }
    }
}

bool TToolJob::IsRunning() const
{
    return FProcess && FProcess->state() != QProcess::NotRunning;
}

// Only asks the tool to end and returns at once. The end arrives through Ended as usual, where
// WasStopped tells it from a normal finish.
void TToolJob::Stop()
{
    if (!IsRunning())
        return;
    FStopped = true;
    StopToolProcess(*FProcess);
}

// Starts one run and clears what the previous one left, since TListJob calls it twice. Blocks
// until the process has started or failed. On false, FStartError holds the tool's name and the
// reason, and ToolFinished is not called.
bool TToolJob::StartTool(const QStringList &args, const std::optional<QString> &password)
{
    FOutput.clear();
    FPending.clear();
    FExitCode = -1;
    FCrashed = false;
    FStartError.clear();
    const TToolLaunch launch = PrepareToolLaunch(args);
    if (!launch.ErrorMessage.isEmpty() || launch.ErrorCode != 0) {
        FStartError = launch.ErrorMessage.isEmpty() ? SystemErrorText(launch.ErrorCode) : launch.ErrorMessage;
        FStartError = args.value(0) + QStringLiteral(": ") + FStartError;
        return false;
    }
    if (FProcess)
        FProcess->disconnect(this);
    FProcess = std::make_unique<QProcess>();
    ConfigureToolProcess(*FProcess, launch, password.has_value());
    FProcess->setProgram(launch.Program);
    FProcess->setArguments(launch.Arguments);
    connect(FProcess.get(), &QProcess::readyReadStandardOutput, this, &TToolJob::ReadOutput);
    connect(FProcess.get(), &QProcess::finished, this, &TToolJob::Ended);
    // Started before the process, so elapsed times include the launch.
    FClock.start();
    FProcess->start(password ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (!FProcess->waitForStarted(-1)) {
        FStartError = args.value(0) + QStringLiteral(": ") + SystemErrorText(StartFailureCode(launch));
        FProcess->disconnect(this);
        return false;
    }
    if (password) {
        // One short line fits the pipe; the tool reads it when it needs it.
        FProcess->write(password->toUtf8() + '\n');
        // Ends the tool's input: if it asks again, it reads end of file instead of waiting
        // forever.
        FProcess->closeWriteChannel();
    }
    return true;
}

void TToolJob::ReadOutput()
{
    const QByteArray bytes = FProcess->readAllStandardOutput();
    // A document is read whole at the end; only line output is split here.
    if (FKeepOutput) {
        FOutput += bytes;
        return;
    }
    // Reads may stop inside a line, so the rest waits in FPending: "ab\ncd" passes on "ab", and a
    // following "e\r\n" completes "cde". Splitting bytes, not text, keeps a UTF-8 letter cut by a
    // read intact.
    FPending += bytes;
    qsizetype start = 0;
    for (qsizetype end; (end = FPending.indexOf('\n', start)) >= 0; start = end + 1) {
        QByteArray line = FPending.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        OutputLine(line);
    }
    FPending.remove(0, start);
}

void TToolJob::Ended()
{
    // Fetches what arrived since the last read signal; a last line without a line break is then
    // passed on as well.
    ReadOutput();
    if (!FPending.isEmpty()) {
        OutputLine(FPending);
        FPending.clear();
    }
    FCrashed = FProcess->exitStatus() == QProcess::CrashExit;
    FExitCode = FCrashed ? -1 : FProcess->exitCode();
    // Must stay last: TListJob may start its next run in it, which clears the output and exit
    // code.
    ToolFinished();
}

// ---- TListJob ------------------------------------------------------------------

TListJob::TListJob(const QString &tool, const QString &setupFile, const std::optional<QString> &password,
                   bool withInformation, QObject *parent)
    : TToolJob(parent)
    , FTool(tool)
    , FSetupFile(setupFile)
    , FPassword(password)
    , FWithInformation(withInformation)
{
    FKeepOutput = true;
}

bool TListJob::Start()
{
    FStep = 0;
    return StartTool(ListingArguments(FTool, FSetupFile, FPassword.has_value()), FPassword);
}

// Adds the first line of the output to the message, as it often tells what went wrong. The cut at
// 4096 bytes keeps a huge output from being converted for one line.
QString TListJob::ProblemOfRun(bool listing) const
{
    // Not JSON at all: most likely a tool before innounp 2.3.
    QString first = QString::fromUtf8(FOutput.left(4096)).section(u'\n', 0, 0).trimmed();
    first = StripMarkers(first);
    QString text = QString(listing ? _("The unpack tool gave no listing Crateview can read (exit code %1); "
                                       "the Contents window needs innounp 2.3 or later.")
                                   : _("The unpack tool gave no setup information Crateview can read (exit code %1); "
                                       "the Contents window needs innounp 2.3 or later."))
                       .arg(FExitCode);
    if (!first.isEmpty())
        text += QStringLiteral("\n") + first;
    return text;
}

void TListJob::ToolFinished()
{
    // Stopped during the second run, the listing already delivered stays valid, so only the first
    // step records a problem.
    if (WasStopped()) {
        if (FStep == 0)
            FListing.Problem = _("Stopped.");
        Q_EMIT Finished();
        return;
    }
    if (FStep == 0) {
        FListing = ReadContentsListing(FOutput);
        // Output that does not begin with "{" is no JSON, so the general message replaces the
        // parser's. A crash is named only when neither a problem nor a tool error explains the
        // failure.
        if (!FListing.Problem.isEmpty() && !FOutput.trimmed().startsWith('{'))
            FListing.Problem = ProblemOfRun(true);
        else if (FCrashed && FListing.Problem.isEmpty() && !FListing.Error)
            FListing.Problem = _("The unpack tool crashed.");
        // Sent before the second run, so the listing can be shown without waiting for the setup
        // information.
        Q_EMIT ListingReady();
        // The information is worth asking for only when the listing worked.
        if (!FListing.Problem.isEmpty() || FListing.Error || !FWithInformation) {
            Q_EMIT Finished();
            return;
        }
        FStep = 1;
        if (!StartTool(InformationArguments(FTool, FSetupFile, FPassword.has_value()), FPassword)) {
            // Only the information is marked as failed; the listing stays usable.
            FInformation.Problem = FStartError;
            Q_EMIT Finished();
        }
        return;
    }
    FInformation = ReadSetupInformation(FOutput);
    if (!FInformation.Problem.isEmpty() && !FOutput.trimmed().startsWith('{'))
        FInformation.Problem = ProblemOfRun(false);
    Q_EMIT Finished();
}

// ---- TExtractJob -----------------------------------------------------------------

TExtractJob::TExtractJob(const TExtractRequest &request, QObject *parent)
    : TToolJob(parent)
    , FRequest(request)
{
}

// Defined here, where QTemporaryFile is a complete type, as deleting FListFile requires.
TExtractJob::~TExtractJob() = default;

bool TExtractJob::Start()
{
    const QString folder = FRequest.ListFolder.isEmpty() ? QDir::tempPath() : FRequest.ListFolder;
    FListFile = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/entries-XXXXXX.txt"));
    // Flushed because the tool opens the file by name and must find the whole list. The object
    // stays alive during the run, since destroying it deletes the file.
    if (!FListFile->open() || FListFile->write(FRequest.EntryList) != FRequest.EntryList.size()
        || !FListFile->flush()) {
        FResult.StartError = QString(_("Cannot write the list of entries: %1")).arg(FListFile->errorString());
        return false;
    }
    if (!StartTool(ExtractArguments(FRequest, FListFile->fileName()), FRequest.Password)) {
        FResult.StartError = FStartError;
        return false;
    }
    return true;
}

// The order of the tests matters: lines with a known marker are taken out first, and what remains
// counts as plain text. An outcome line that cannot be parsed also ends up there, so it is not
// lost.
void TExtractJob::OutputLine(const QByteArray &line)
{
    TToolProgress progress;
    if (ParseProgressLine(line, progress)) {
        FResult.Last = progress;
        FResult.HadProgress = true;
        Q_EMIT Progress(progress, FClock.elapsed());
        return;
    }
    // Words for programs; the lines around them tell the user.
    if (line.startsWith("<m>"))
        return;
    TEntryOutcome outcome;
    if (ParseOutcomeLine(line, outcome)) {
        FResult.Outcomes.push_back(std::move(outcome));
        return;
    }
    const QString text = QString::fromUtf8(line);
    if (text.startsWith(QLatin1String("<1>"))) {
        FResult.Errors.append(StripMarkers(text).trimmed());
        return;
    }
    const QString plain = StripMarkers(text).trimmed();
    if (plain.isEmpty())
        return;
    // Keeps the latest 20 lines: the 21st pushes out the first.
    FResult.LastLines.append(plain);
    if (FResult.LastLines.size() > KeptLines)
        FResult.LastLines.removeFirst();
}

void TExtractJob::ToolFinished()
{
    // The result is filled in and the list file deleted before the signal, so a receiver finds
    // everything complete.
    FResult.Stopped = WasStopped();
    FResult.Crashed = FCrashed;
    FResult.ExitCode = FExitCode;
    FResult.ElapsedMs = FClock.elapsed();
    FListFile.reset();
    Q_EMIT Finished();
}

// Searches subfolders and hidden files too and returns the first file found, or an empty string.
// The order is not defined, so the folder should hold just one file.
QString SingleExtractedFile(const QString &folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}
