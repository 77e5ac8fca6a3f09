// What the Contents window says after an extraction, from the outcomes the
// tool told: everything written (with the sizes of the written files), a
// partial result naming what failed and why, files kept, duplicates left
// out and names changed, a cancelled question, an older tool without
// outcomes, a stop and a crash.
#include "contents/ExtractSummary.h"

#include <QTemporaryDir>
#include <QtTest>

// Makes the type known to Qt's meta-type system, so that addColumn, QFETCH and QTEST can carry it
// as a column of the data table.
Q_DECLARE_METATYPE(TResultView::TTone)
Q_DECLARE_METATYPE(TExtractRunResult)

namespace {

// Builds one listing entry; the size is in bytes, and an entry counts as stored in the installer
// unless the caller passes true for external.
TContentsEntry Entry(const QString &path, qint64 size, bool external = false)
{
    TContentsEntry entry;
    entry.Path = path;
    entry.Size = size;
    entry.External = external;
    return entry;
}

// Eleven entries: ten of 10 bytes, {app}\bin\tool.dat, and two of one name.
std::vector<TContentsEntry> Entries()
{
    // The position in this vector is the entry number that Selected and TEntryOutcome::Entry refer
    // to: 0 to 9 are f0.txt to f9.txt, 10 is tool.dat, 11 and 12 share the path setting.cfg, 13 is
    // big.bin and 14 is the external file. Add new entries at the end, or the numbers in the rows
    // below point at other files.
    std::vector<TContentsEntry> entries;
    for (int i = 0; i < 10; ++i)
        entries.push_back(Entry(QStringLiteral("{app}\\f%1.txt").arg(i), 10));
    entries.push_back(Entry(QStringLiteral("{app}\\bin\\tool.dat"), 2000));
    entries.push_back(Entry(QStringLiteral("{app}\\setting.cfg"), 10));
    entries.push_back(Entry(QStringLiteral("{app}\\setting.cfg"), 43));
    entries.push_back(Entry(QStringLiteral("{app}\\big.bin"), 0)); // an innoextract size: rounded
    entries.push_back(Entry(QStringLiteral("{src}\\outside.dat"), 5, true));
    return entries;
}

// Makes the outcome the tool would tell for one entry of Entries(). The entry number must be 0 to
// 14, as the lookup of its path has no range check.
TEntryOutcome Outcome(TEntryOutcome::TKind kind, int entry, const QString &file = QString(),
                      const QString &reason = QString())
{
    TEntryOutcome outcome;
    outcome.Kind = kind;
    outcome.Entry = entry;
    outcome.Path = Entries()[size_t(entry)].Path;
    // Without an explicit file, an entry that has one on disk gets its own path with forward
    // slashes: {app}\f0.txt gives {app}/f0.txt. Failed and Duplicate keep the empty name, since
    // nothing was written for them. The replace works on a copy, so Path keeps its backslashes.
    outcome.File = file.isEmpty() && kind != TEntryOutcome::Failed && kind != TEntryOutcome::Duplicate
        ? QString(outcome.Path).replace(u'\\', u'/')
        : file;
    outcome.Reason = reason;
    return outcome;
}

// A run that ended as runs with outcomes do: exit 0.
TExtractRunResult Ended()
{
    // Rows start from this result and change only what their case is about, so a stopped or
    // crashed run below still has exit code 0.
    TExtractRunResult result;
    result.Run.ExitCode = 0;
    return result;
}

// Both ends are included: Range(0, 2) gives 0, 1, 2, and a from above to gives an empty vector.
std::vector<int> Range(int from, int to)
{
    std::vector<int> range;
    for (int i = from; i <= to; ++i)
        range.push_back(i);
    return range;
}

} // namespace

class TestExtractSummary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row holds a selection, a made-up run result and the view expected from them; wording()
    // runs once for each row, without starting the tool.
    void wording_data();
    void wording();
};

void TestExtractSummary::wording_data()
{
    QTest::addColumn<std::vector<int>>("selected");
    QTest::addColumn<TExtractRunResult>("result");
    QTest::addColumn<TResultView::TTone>("tone");
    QTest::addColumn<QString>("text"); // %1: the destination
    // The number of detail lines expected beside the text, not their wording.
    QTest::addColumn<int>("details");

    using O = TEntryOutcome;
    TExtractRunResult all = Ended();
    for (int i = 0; i < 2; ++i)
        all.Outcomes.push_back(Outcome(O::Extracted, i));
    QTest::newRow("all written") << Range(0, 1) << all << TResultView::Success
                                 << "Extracted 2 files (20 B) to %1" << 0;

    TExtractRunResult one = Ended();
    one.Outcomes.push_back(Outcome(O::Extracted, 0));
    QTest::newRow("one file: singular") << Range(0, 0) << one << TResultView::Success
                                        << "Extracted 1 file (10 B) to %1" << 0;

    // Entries 0 to 9 are written and entry 10 fails. A single failure fits in the sentence with
    // its path and reason, so no detail lines are expected.
    TExtractRunResult partial = Ended();
    for (int i = 0; i < 10; ++i)
        partial.Outcomes.push_back(Outcome(O::Extracted, i));
    partial.Outcomes.push_back(Outcome(O::Failed, 10, QString(), QStringLiteral("checksum mismatch")));
    partial.Run.ExitCode = 2;
    QTest::newRow("partial") << Range(0, 10) << partial << TResultView::Failure
                             << "10 of 11 files extracted; 1 failed: {app}\\bin\\tool.dat (checksum mismatch)" << 0;

    // Entries 0 to 5 are written and 6 to 10 fail. Five failures are too many for the sentence,
    // which points to five detail lines instead.
    TExtractRunResult many = Ended();
    for (int i = 0; i < 11; ++i)
        many.Outcomes.push_back(i < 6 ? Outcome(O::Extracted, i) : Outcome(O::Failed, i, QString(), QStringLiteral("damaged")));
    many.Run.ExitCode = 2;
    QTest::newRow("many failed: listed below") << Range(0, 10) << many << TResultView::Failure
                                               << "6 of 11 files extracted; 5 failed; each is listed below" << 5;

    // Keeping an existing file is the user's choice, so the tone stays Success; the kept file is
    // not in the byte total but gets a detail line.
    TExtractRunResult skipped = Ended();
    skipped.Outcomes = {Outcome(O::Extracted, 0), Outcome(O::Kept, 1)};
    skipped.Skipped = 1;
    QTest::newRow("one kept by choice") << Range(0, 1) << skipped << TResultView::Success
                                        << "Extracted 1 file (10 B) to %1; 1 existing file kept" << 1;

    // Both entries have the same path and only entry 12 is written, so the size must be its 43
    // bytes, not 53 for the two.
    TExtractRunResult duplicate = Ended();
    duplicate.Outcomes = {Outcome(O::Duplicate, 11), Outcome(O::Extracted, 12)};
    QTest::newRow("a duplicate named") << Range(11, 12) << duplicate << TResultView::Success
                                       << "Extracted 1 file (43 B) to %1; 1 duplicate left out: {app}\\setting.cfg" << 0;

    // Entry 11 is written to a file that differs from its path, which is what marks it as renamed.
    // Both files count, 10 + 43 = 53 bytes, and the new name is shown with backslashes like the
    // old one.
    TExtractRunResult renamed = Ended();
    renamed.Outcomes = {Outcome(O::Extracted, 11, QStringLiteral("{app}/setting,1.cfg")), Outcome(O::Extracted, 12)};
    QTest::newRow("a name changed") << Range(11, 12) << renamed << TResultView::Success
                                    << "Extracted 2 files (53 B) to %1; 1 saved under another name: "
                                       "{app}\\setting.cfg as {app}\\setting,1.cfg"
                                    << 0;

    // Skipped is not set here, so the two kept files have to be counted from the outcomes.
    TExtractRunResult cancelled = Ended();
    cancelled.Outcomes = {Outcome(O::Kept, 0), Outcome(O::Kept, 1)};
    cancelled.Cancelled = true;
    QTest::newRow("cancelled question") << Range(0, 1) << cancelled << TResultView::Neutral
                                        << "Cancelled. Extracted 0 files (0 B) to %1; 2 existing files kept" << 2;

    // The listing says 0 (rounded); the file written has its real size.
    TExtractRunResult real = Ended();
    // Entry 13 is listed with size 0, while the size function in wording() answers 679936 bytes
    // for its file: 679936 / 1024 = 664 KiB.
    real.Outcomes = {Outcome(O::Extracted, 13)};
    QTest::newRow("the written file's size") << Range(13, 13) << real << TResultView::Success
                                             << "Extracted 1 file (664 KiB) to %1" << 0;

    // Two entries are selected but the external one gets no outcome. That must not read as a
    // failure; it is only mentioned.
    TExtractRunResult external = Ended();
    external.Outcomes = {Outcome(O::Extracted, 0)};
    QTest::newRow("an external entry") << std::vector<int>{0, 14} << external << TResultView::Success
                                       << "Extracted 1 file (10 B) to %1; 1 entry is not stored in the installer" << 0;

    // No outcomes at all, yet exit code 0 has to read as success. The progress figures agree with
    // the selection: three entries of 10 bytes make 30.
    TExtractRunResult older = Ended();
    older.Run.ExitCode = 0;
    older.Run.HadProgress = true;
    older.Run.Last = {30, 30, 3, 3};
    QTest::newRow("a tool without outcome lines") << Range(0, 2) << older << TResultView::Success
                                                  << "Extracted 3 files (30 B) to %1" << 0;

    // With neither outcomes nor progress, the exit code and the tool's error text are all there is
    // to tell.
    TExtractRunResult refused = Ended();
    refused.Run.ExitCode = 3;
    refused.Run.Errors = QStringList{QStringLiteral("Cannot create the folder")};
    QTest::newRow("failed before any entry") << Range(0, 2) << refused << TResultView::Failure
                                             << "Extraction failed (exit code 3). Cannot create the folder" << 0;

    // The exit code is still 0, so Stopped has to be looked at before it.
    TExtractRunResult stopped = Ended();
    stopped.Run.Stopped = true;
    QTest::newRow("stopped") << Range(0, 2) << stopped << TResultView::Failure
                             << "Stopped. Files already complete stay in %1." << 0;

    // Three entries are selected and one outcome arrived before the crash; the text counts against
    // the selection, 1 of 3.
    TExtractRunResult crashed = Ended();
    crashed.Run.Crashed = true;
    crashed.Outcomes = {Outcome(O::Extracted, 0)};
    QTest::newRow("crashed") << Range(0, 2) << crashed << TResultView::Failure
                             << "The unpack tool crashed. 1 of 3 files extracted" << 0;
}

void TestExtractSummary::wording()
{
    QFETCH(std::vector<int>, selected);
    QFETCH(TExtractRunResult, result);
    QFETCH(QString, text);
    QFETCH(int, details);
    QTemporaryDir destination;
    TExtractFacts facts;
    facts.Selected = selected;
    facts.Destination = destination.path();
    facts.Result = result;
    // The written files' sizes: the listing's, except big.bin's.
    const auto size = [&destination](const QString &file) -> qint64 {
        // The lookup gets the destination joined with the outcome's File, in forward slashes. For
        // other files the -1 means that no size is known, and the listed size is expected instead:
        // 10 B for f0.txt.
        if (file == destination.path() + QStringLiteral("/{app}/big.bin"))
            return 679936;
        return -1;
    };
    const TResultView view = DescribeExtraction(facts, Entries(), size);
    // The temporary folder's name is known only at run time, so the rows hold %1 for it. For a
    // text without %1, arg() returns it unchanged and logs a warning.
    QCOMPARE(view.Text, text.arg(QDir::toNativeSeparators(destination.path())));
    // QTEST fetches the expected value from the column itself, which is why tone has no QFETCH
    // above.
    QTEST(view.Tone, "tone");
    QCOMPARE(int(view.Details.size()), details);
    // The folder stays at hand whatever happened.
    QCOMPARE(view.Folder, destination.path());
}

// Only a QCoreApplication is created, so the code under test must get by without fonts, pixmaps or
// widgets.
QTEST_GUILESS_MAIN(TestExtractSummary)
#include "tst_extractsummary.moc"
