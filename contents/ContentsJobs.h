// The Contents window's runs of the unpack tool as objects: a listing (with
// the setup's information), an extraction of exact entries, and a preview
// (one entry into a private folder). Each is started with an argument
// vector, reports progress, can be stopped, and says how it ended. The
// window only wires them to its widgets.
#pragma once

#include "contents/ContentsListing.h"
#include "driver/ToolProgress.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QTemporaryFile;

// ---- Command lines ----------------------------------------------------------

// Each begins with the tool; "-f-" when the password goes on standard input.
QStringList ListingArguments(const QString &tool, const QString &setupFile, bool withPassword);
QStringList InformationArguments(const QString &tool, const QString &setupFile, bool withPassword);

struct TExtractRequest {
    QString Tool;
    QString SetupFile;
    QString Destination;
    bool StripPaths = false; // -e instead of -x
    bool Overwrite = false;  // -y
    QByteArray EntryList;    // the --entries-from file's bytes (MakeEntryList)
    std::optional<QString> Password;
    QString ListFolder;      // where the list file is written while the tool runs
};
QStringList ExtractArguments(const TExtractRequest &request, const QString &listFile);

// ---- One run -------------------------------------------------------------------

class TToolJob : public QObject {
    Q_OBJECT
public:
    explicit TToolJob(QObject *parent = nullptr);
    ~TToolJob() override;

    bool IsRunning() const;
    // Asks the tool's process group to end (it removes its partial files);
    // killed after the grace time. Finished follows.
    void Stop();
    bool WasStopped() const { return FStopped; }

Q_SIGNALS:
    void Finished();

protected:
    // `args` begins with the tool. False (and StartError set) when it could
    // not be started; Finished is not emitted then.
    bool StartTool(const QStringList &args, const std::optional<QString> &password);
    // Every line of output (without its line end) as it comes, unless the
    // output is kept whole.
    virtual void OutputLine(const QByteArray &line) { Q_UNUSED(line); }
    // The run has ended; the output is complete.
    virtual void ToolFinished() = 0;

    QByteArray FOutput; // everything the tool wrote, when KeepOutput
    bool FKeepOutput = false;
    int FExitCode = -1;
    bool FCrashed = false;
    QString FStartError;
    QElapsedTimer FClock;

private:
    void ReadOutput();
    void Ended();

    std::unique_ptr<QProcess> FProcess;
    QByteArray FPending;
    bool FStopped = false;
};

// -v -m --json, then -i --json.
class TListJob : public TToolJob {
    Q_OBJECT
public:
    // Without `withInformation` only the listing (to check a password).
    TListJob(const QString &tool, const QString &setupFile, const std::optional<QString> &password,
             bool withInformation = true, QObject *parent = nullptr);
    bool Start();

    const TContentsListing &Listing() const { return FListing; }
    // Hands the listing over (its entries are many).
    TContentsListing TakeListing() { return std::move(FListing); }
    const TSetupInformation &Information() const { return FInformation; }
    QString StartError() const { return FStartError; }

Q_SIGNALS:
    // The listing is read (or failed: see Listing().Problem and .Error).
    void ListingReady();

protected:
    void ToolFinished() override;

private:
    QString ProblemOfRun(bool listing) const;

    QString FTool;
    QString FSetupFile;
    std::optional<QString> FPassword;
    bool FWithInformation = true;
    int FStep = 0;
    TContentsListing FListing;
    TSetupInformation FInformation;
};

// One "<o>" line of --progress (innounp 2.4): what became of one selected
// entry, in words the tool never translates.
struct TEntryOutcome {
    enum TKind { Extracted, Replaced, Kept, Duplicate, Checked, Failed };
    TKind Kind = Failed;
    int Entry = -1;      // index into the listing's entries; -1 when the tool named none
    QString Path;        // as the listing shows it
    QByteArray PathBytes; // its bytes when they are not UTF-8
    QString File;        // below the destination, "/" between parts (written or kept)
    QString Reason;      // why it failed, as the tool says it
};

// True for an outcome line of a kind this program knows (its line end
// removed); `outcome` is left alone otherwise.
bool ParseOutcomeLine(QByteArrayView line, TEntryOutcome &outcome);

struct TExtractResult {
    bool Stopped = false;
    bool Crashed = false;
    int ExitCode = -1;
    QString StartError;
    QStringList Errors;    // the tool's failure lines, markers removed
    QStringList LastLines; // its last other lines, for a failure without one
    TToolProgress Last;
    bool HadProgress = false;
    std::vector<TEntryOutcome> Outcomes; // in the order the tool told them
    qint64 ElapsedMs = 0;

    bool Succeeded() const { return StartError.isEmpty() && !Stopped && !Crashed && ExitCode == 0; }
};

class TExtractJob : public TToolJob {
    Q_OBJECT
public:
    explicit TExtractJob(const TExtractRequest &request, QObject *parent = nullptr);
    ~TExtractJob() override;
    bool Start();

    const TExtractRequest &Request() const { return FRequest; }
    const TExtractResult &Result() const { return FResult; }

Q_SIGNALS:
    void Progress(const TToolProgress &progress, qint64 elapsedMs);

protected:
    void OutputLine(const QByteArray &line) override;
    void ToolFinished() override;

private:
    TExtractRequest FRequest;
    TExtractResult FResult;
    std::unique_ptr<QTemporaryFile> FListFile;
};

// The one file an extraction of one entry without paths left in `folder`;
// empty when there is none.
QString SingleExtractedFile(const QString &folder);
