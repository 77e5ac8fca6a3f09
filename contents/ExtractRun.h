// An extraction as the Contents window runs it: the tool writes what does
// not exist yet (no -y); for the files it kept because one of that name was
// there, an overwrite query asks the user (Replace, Skip, all of them, or
// Cancel) and a second run with -y writes the ones to replace. Without a
// query, or with "overwrite" chosen, one run does it all.
#pragma once

#include "contents/ContentsJobs.h"
#include "contents/ContentsListing.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

struct TOverwriteQuestion {
    QString Path;            // the entry, as the listing shows it
    QString File;            // the file that is there
    qint64 ExistingSize = -1;
    QDateTime ExistingTime;
    qint64 NewSize = -1;     // -1: unknown
    bool NewSizeExact = true;
    QDateTime NewTime;       // invalid: unknown
    int Remaining = 0;       // further questions after this one
};

enum class TOverwriteAnswer { Replace, Skip, ReplaceAll, SkipAll, Cancel };

// What the window provides: asks, and the run waits for the answer.
class TOverwriteQuery {
public:
    virtual ~TOverwriteQuery() = default;
    virtual TOverwriteAnswer Ask(const TOverwriteQuestion &question) = 0;
};

// The questions for the kept outcomes, each once per file.
std::vector<TOverwriteQuestion> OverwriteQuestions(const std::vector<TEntryOutcome> &outcomes,
                                                   const std::vector<TContentsEntry> &entries,
                                                   const QString &destination);

struct TExtractRunResult {
    TExtractResult Run;          // the last run (its exit, errors, progress)
    std::vector<TEntryOutcome> Outcomes; // of both runs: a replaced file's second outcome stands
    int Skipped = 0;             // kept files the user chose to keep
    bool Cancelled = false;      // the question was cancelled: the rest stays as it is
};

class TExtractRun : public QObject {
    Q_OBJECT
public:
    // `entries` (the listing) must outlive the run; `query` may be null.
    TExtractRun(const TExtractRequest &request, const std::vector<TContentsEntry> &entries,
                TOverwriteQuery *query, QObject *parent = nullptr);
    ~TExtractRun() override;

    // False when the first run could not start (Result() says why).
    bool Start();
    void Stop();
    bool IsRunning() const;
    const TExtractRunResult &Result() const { return FResult; }
    const TExtractRequest &Request() const { return FRequest; }

Q_SIGNALS:
    void Progress(const TToolProgress &progress, qint64 elapsedMs);
    // Between the runs, while the questions are asked.
    void Asking();
    void Finished();

private:
    void FirstDone();
    void AskAndContinue();
    void SecondDone();
    bool StartJob(const TExtractRequest &request);

    TExtractRequest FRequest;
    const std::vector<TContentsEntry> &FEntries;
    TOverwriteQuery *FQuery;
    std::unique_ptr<TExtractJob> FJob;
    TExtractRunResult FResult;
    bool FStopped = false;
};
