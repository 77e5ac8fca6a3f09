/*
 * Runs an extraction as a small chain of steps driven by signals. Start leads to FirstDone, which
 * either finishes or goes through the event loop to AskAndContinue, and a second job ends in
 * SecondDone. FResult gathers the outcome across the steps and is complete only when Finished is
 * emitted. After a successful Start each path ends in one Finished; a failed Start emits none and
 * reports by its return value.
 */
#include "contents/ExtractRun.h"

#include "contents/EntryList.h"

#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <algorithm>

std::vector<TOverwriteQuestion> OverwriteQuestions(const std::vector<TEntryOutcome> &outcomes,
                                                   const std::vector<TContentsEntry> &entries,
                                                   const QString &destination)
{
    std::vector<TOverwriteQuestion> questions;
    QSet<QString> asked;
    for (const TEntryOutcome &outcome : outcomes) {
        // Several entries may land in one file, and the user is asked about it once, with the data
        // of the first kept outcome.
        if (outcome.Kind != TEntryOutcome::Kept || outcome.File.isEmpty() || asked.contains(outcome.File))
            continue;
        asked.insert(outcome.File);
        TOverwriteQuestion question;
        question.Path = outcome.Path;
        question.File = destination + u'/' + outcome.File;
        const QFileInfo existing(question.File);
        if (existing.exists()) {
            question.ExistingSize = existing.size();
            question.ExistingTime = existing.lastModified();
        }
        if (outcome.Entry >= 0 && size_t(outcome.Entry) < entries.size()) {
            const TContentsEntry &entry = entries[size_t(outcome.Entry)];
            question.NewSize = entry.Size;
            question.NewSizeExact = entry.SizeExact;
            question.NewTime = entry.Time();
        }
        questions.push_back(question);
    }
    // Counted afterwards, since the total is known only once repeats are dropped. Three questions
    // get 2, 1 and 0.
    for (size_t i = 0; i < questions.size(); ++i)
        questions[i].Remaining = int(questions.size() - i - 1);
    return questions;
}

TExtractRun::TExtractRun(const TExtractRequest &request, const std::vector<TContentsEntry> &entries,
                         TOverwriteQuery *query, QObject *parent)
    : QObject(parent)
    , FRequest(request)
    , FEntries(entries)
    , FQuery(query)
{
}

TExtractRun::~TExtractRun() = default;

bool TExtractRun::StartJob(const TExtractRequest &request)
{
    // Replacing the pointer destroys the job before it, so this must not run inside a signal of
    // that job. The caller connects Finished itself, because the two runs end in different slots.
    FJob = std::make_unique<TExtractJob>(request);
    connect(FJob.get(), &TExtractJob::Progress, this, &TExtractRun::Progress);
    if (!FJob->Start()) {
        FResult.Run = FJob->Result();
        return false;
    }
    return true;
}

bool TExtractRun::Start()
{
    if (!StartJob(FRequest))
        return false;
    connect(FJob.get(), &TToolJob::Finished, this, &TExtractRun::FirstDone);
    return true;
}

void TExtractRun::Stop()
{
    // Remembered as well as passed on, because between the runs there is no running job to stop
    // and the flag alone must prevent the second one.
    FStopped = true;
    if (FJob)
        FJob->Stop();
}

bool TExtractRun::IsRunning() const
{
    return FJob && FJob->IsRunning();
}

void TExtractRun::FirstDone()
{
    FResult.Run = FJob->Result();
    FResult.Outcomes = FResult.Run.Outcomes;
    const bool kept = std::any_of(FResult.Outcomes.begin(), FResult.Outcomes.end(),
                                  [](const TEntryOutcome &o) { return o.Kind == TEntryOutcome::Kept; });
    // A second run makes sense only after a first one that ended by itself, kept something and has
    // someone to ask.
    if (!FQuery || FRequest.Overwrite || FStopped || FResult.Run.Stopped || FResult.Run.Crashed || !kept) {
        Q_EMIT Finished();
        return;
    }
    // Asked once the job has left its own signal.
    Q_EMIT Asking();
    // The next step may replace FJob, which is still emitting Finished at this point.
    QTimer::singleShot(0, this, &TExtractRun::AskAndContinue);
}

void TExtractRun::AskAndContinue()
{
    const std::vector<TOverwriteQuestion> questions = OverwriteQuestions(FResult.Outcomes, FEntries, FRequest.Destination);
    QSet<QString> replace; // files, below the destination
    bool all = false, none = false;
    for (const TOverwriteQuestion &question : questions) {
        // After an answer for all, the remaining questions are settled here without calling Ask.
        TOverwriteAnswer answer = all ? TOverwriteAnswer::Replace : none ? TOverwriteAnswer::Skip : FQuery->Ask(question);
        // Stop() can be called while Ask waits for the user; whatever answer comes back then
        // counts as Cancel.
        if (FStopped)
            answer = TOverwriteAnswer::Cancel;
        if (answer == TOverwriteAnswer::Cancel) {
            FResult.Cancelled = true;
            break;
        }
        all = all || answer == TOverwriteAnswer::ReplaceAll;
        none = none || answer == TOverwriteAnswer::SkipAll;
        // Takes the destination and its slash off again, to get the form that outcome.File has.
        // With "C:/out", mid(7) turns "C:/out/app/a.txt" into "app/a.txt".
        if (answer == TOverwriteAnswer::Replace || answer == TOverwriteAnswer::ReplaceAll)
            replace.insert(question.File.mid(FRequest.Destination.size() + 1));
        else
            ++FResult.Skipped;
    }
    std::vector<int> chosen;
    // Goes back to the outcomes because a question stands for a file: every kept entry that maps
    // to a replaced file is chosen, not just the one shown.
    for (const TEntryOutcome &outcome : FResult.Outcomes)
        if (outcome.Kind == TEntryOutcome::Kept && replace.contains(outcome.File) && outcome.Entry >= 0)
            chosen.push_back(outcome.Entry);
    // Cancel also drops Replace answers given earlier in the round, as nothing is written until
    // the second run.
    if (FResult.Cancelled || chosen.empty()) {
        Q_EMIT Finished();
        return;
    }
    TExtractRequest second = FRequest;
    second.Overwrite = true;
    // The list narrows the second run to the chosen entries; with Overwrite set and the first
    // request's list, files the user wanted to keep would be replaced too.
    second.EntryList = MakeEntryList(FEntries, chosen).Bytes;
    if (!StartJob(second)) {
        Q_EMIT Finished();
        return;
    }
    connect(FJob.get(), &TToolJob::Finished, this, &TExtractRun::SecondDone);
}

void TExtractRun::SecondDone()
{
    const TExtractResult second = FJob->Result();
    // The second run's word stands for the entries it was given.
    QSet<int> told;
    for (const TEntryOutcome &outcome : second.Outcomes)
        if (outcome.Entry >= 0)
            told.insert(outcome.Entry);
    std::vector<TEntryOutcome> merged;
    // Outcomes the second run did not report on stay, among them skipped files and those without
    // an entry index.
    for (const TEntryOutcome &outcome : FResult.Outcomes)
        if (outcome.Entry < 0 || !told.contains(outcome.Entry))
            merged.push_back(outcome);
    merged.insert(merged.end(), second.Outcomes.begin(), second.Outcomes.end());
    FResult.Outcomes = std::move(merged);
    // The first run's failures stay known.
    TExtractResult last = second;
    last.Errors = FResult.Run.Errors + second.Errors;
    // A clean second run must not hide a failed first one: codes 2 and then 0 give 2. A failing
    // second run keeps its own code.
    if (FResult.Run.ExitCode != 0 && last.ExitCode == 0)
        last.ExitCode = FResult.Run.ExitCode;
    FResult.Run = last;
    Q_EMIT Finished();
}
