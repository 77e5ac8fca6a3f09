// "Extract here" with the built innounp on the fixture installers: each setup
// into a new folder beside it holding exactly the manifest's files, "name (2)"
// beside an existing folder, the password asked (again after a wrong one),
// failures and Stop leaving no folder behind, and the window closing by
// itself only after a success.
#include "app/ExtractHereWindow.h"
#include "dialogs/MsgDialogs.h"
#include "ContentsFixtures.h"
#include "FixtureSet.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The path comes in as a macro from the build. Only stopLeavesNothing passes this fake tool to
// Run(); the other runs use the default, ToolProgram().
const QString FakeTool = QStringLiteral(FAKE_CONTENTS_TOOL);

// Every file below `folder` as "path sha256", paths with "/".
QStringList TreeDigest(const QString &folder)
{
    QStringList lines;
    // Hidden files are included, so a leftover with a dot name shows up as an extra line in the
    // comparison. Folders are not listed, so an empty one goes unnoticed here; Entries() covers
    // those at the top level.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // One unreadable file replaces the whole list with a single line, so the comparison with
        // the manifest fails and names the path.
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("unreadable ") + path};
        lines << QDir(folder).relativeFilePath(path) + u' '
                + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    }
    // QDirIterator promises no order, so both digests are sorted before they are compared.
    lines.sort();
    return lines;
}

// What the manifest says an installation puts below the setup's folder.
QStringList ManifestDigest(const QString &script)
{
    QStringList lines;
    for (const QJsonValue &value : FixtureManifest(script).value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        // The manifest writes install paths with backslashes. They are turned into "/" to match
        // relativeFilePath() in TreeDigest().
        lines << file.value(QStringLiteral("install_path")).toString().replace(u'\\', u'/') + u' '
                + file.value(QStringLiteral("sha256")).toString();
    }
    // Two entries with the same path and digest are one file on disk and count once. The same path
    // with two different digests would keep both lines and fail the comparison.
    lines.removeDuplicates();
    lines.sort();
    return lines;
}

// Names of files and folders directly in `folder`, hidden ones too. The order is by character,
// which the expected lists must follow: "basic-6.3.1", then "basic-6.3.1 (2)", then
// "basic-6.3.1.exe", because a blank sorts before a dot. A missing folder gives an empty list,
// just as an empty one does.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Makes a handler for the password dialog that fills in the text and clicks OK. The password is
// captured by value because the handler runs later, when the dialog opens, and the caller's
// temporary string is gone by then.
auto Answer(const QString &password)
{
    return [password](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("TextFeld"))->setText(password);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
    };
}

} // namespace

// Each test that extracts puts setups into a temporary folder, starts a window on them with Run()
// and waits for AllDone. It then compares the window's outcomes with what is really on disk.
// Dialog answers are queued before the run, and cleanup() checks that the queue was used up
// exactly.
class TestExtractHere : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void folderNames();
    void twoSetupsBesideThemselves();
    void passwordAskedWhenNeeded();
    void failuresLeaveNothing();
    void stopLeavesNothing();

private:
    QString Copy(const QString &script, const QString &version, const QString &folder);
    TExtractHereWindow *Run(const QStringList &setups, const QString &tool = ToolProgram());

    // Declared before the window, so it is destroyed after it and the folder outlives a window
    // that still works in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TExtractHereWindow> m_window;
};

// Gives each test an empty folder and an empty answer queue. CloseDelayMs is shared by all
// windows; at 200 ms the checks that a window stays open need to wait only twice that long.
void TestExtractHere::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    MsgDialogs::clearAnswers();
    MsgDialogs::resetUnansweredCount();
    TExtractHereWindow::CloseDelayMs = 200;
}

// The window goes first, so nothing can open a dialog while the counts are read. A count of
// unanswered dialogs above 0 means a question nobody expected; pending answers above 0 mean an
// expected question was not asked.
void TestExtractHere::cleanup()
{
    m_window.reset();
    QCOMPARE(MsgDialogs::unansweredCount(), 0);
    QCOMPARE(MsgDialogs::pendingAnswers(), 0);
    for (const char *name : {"FAKE_CONTENTS_LISTING", "FAKE_CONTENTS_INFO", "FAKE_CONTENTS_SOURCE", "FAKE_CONTENTS_RATE"})
        qunsetenv(name);
}

// Copies a fixture to "<folder>/<script>-<version>.exe" and makes the folder if needed. The name
// decides the target folder the tests look for: "basic" and "6.3.1" give "basic-6.3.1". An empty
// result means the copy failed.
QString TestExtractHere::Copy(const QString &script, const QString &version, const QString &folder)
{
    const QString setup = m_dir->filePath(folder + u'/' + script + u'-' + version + QStringLiteral(".exe"));
    QDir().mkpath(QFileInfo(setup).absolutePath());
    if (!QFile::copy(FixtureSetupFile(script, version), setup))
        return QString();
    return setup;
}

// The window belongs to m_window, so the returned pointer holds until the next Run() or a reset.
// The callers attach their signal spy after Start() has returned and so rely on AllDone being
// emitted later, from the event loop.
TExtractHereWindow *TestExtractHere::Run(const QStringList &setups, const QString &tool)
{
    m_window = std::make_unique<TExtractHereWindow>(setups, tool);
    m_window->show();
    m_window->Start();
    return m_window.get();
}

void TestExtractHere::folderNames()
{
    const QString setup = m_dir->filePath(QStringLiteral("setup.v2.exe"));
    QVERIFY(WriteFile(setup, "x"));
    QString error;
    // The name without its extension, then numbered; a file or a dangling
    // link of that name counts as taken too.
    QCOMPARE(TExtractHereWindow::MakeTargetFolder(setup, &error), m_dir->filePath(QStringLiteral("setup.v2")));
    QVERIFY(WriteFile(m_dir->filePath(QStringLiteral("setup.v2 (2)")), "a file"));
    // The link's target does not exist, so a test that follows links would take "(3)" for free.
    // With "setup.v2" made by the first call, "(2)" a file and "(3)" this link, the next number is
    // 4.
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("nowhere")), m_dir->filePath(QStringLiteral("setup.v2 (3)"))));
    QCOMPARE(TExtractHereWindow::MakeTargetFolder(setup, &error), m_dir->filePath(QStringLiteral("setup.v2 (4)")));
    QCOMPARE(Entries(m_dir->filePath(QStringLiteral("setup.v2"))), QStringList());
    // A setup without an extension: its own name is taken by itself.
    const QString bare = m_dir->filePath(QStringLiteral("installer"));
    QVERIFY(WriteFile(bare, "x"));
    QCOMPARE(TExtractHereWindow::MakeTargetFolder(bare, &error), m_dir->filePath(QStringLiteral("installer (2)")));
    // A folder that cannot be written into: no folder, a reason.
    const QString locked = m_dir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(locked));
    QVERIFY(WriteFile(locked + QStringLiteral("/a.exe"), "x"));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // Root may write in spite of the permissions. When the probe folder can be made, the refusal
    // cannot be provoked and the check is left out.
    if (QDir().mkdir(locked + QStringLiteral("/probe"))) {
        QDir().rmdir(locked + QStringLiteral("/probe"));
    } else {
        QCOMPARE(TExtractHereWindow::MakeTargetFolder(locked + QStringLiteral("/a.exe"), &error), QString());
        QVERIFY2(error.contains(QLatin1String("cannot be created")), qPrintable(error));
    }
    // The write permission has to come back, or the temporary folder could not delete what lies
    // inside.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestExtractHere::twoSetupsBesideThemselves()
{
    const QString basic = Copy(QStringLiteral("basic"), QStringLiteral("6.3.1"), QStringLiteral("downloads"));
    const QString features = Copy(QStringLiteral("features"), QStringLiteral("6.6.1"), QStringLiteral("downloads"));
    QVERIFY(!basic.isEmpty() && !features.isEmpty());
    // A folder of the first one's name is there already, with a file in it.
    const QString existing = m_dir->filePath(QStringLiteral("downloads/basic-6.3.1"));
    QVERIFY(QDir().mkpath(existing));
    QVERIFY(WriteFile(existing + QStringLiteral("/mine.txt"), "mine"));

    TExtractHereWindow *w = Run({basic, features});
    QSignalSpy done(w, &TExtractHereWindow::AllDone);
    QVERIFY(done.wait(120000));
    QCOMPARE(w->Outcomes().size(), size_t(2));
    for (const auto &outcome : w->Outcomes())
        QVERIFY2(outcome.Ok, qPrintable(outcome.Problem));
    QCOMPARE(Entries(m_dir->filePath(QStringLiteral("downloads"))),
             QStringList({QStringLiteral("basic-6.3.1"), QStringLiteral("basic-6.3.1 (2)"),
                          QStringLiteral("basic-6.3.1.exe"), QStringLiteral("features-6.6.1"),
                          QStringLiteral("features-6.6.1.exe")}));
    QCOMPARE(Entries(existing), QStringList{QStringLiteral("mine.txt")});
    QCOMPARE(TreeDigest(existing + QStringLiteral(" (2)")), ManifestDigest(QStringLiteral("basic")));
    QCOMPARE(TreeDigest(m_dir->filePath(QStringLiteral("downloads/features-6.6.1"))),
             ManifestDigest(QStringLiteral("features")));
    QCOMPARE(w->Outcomes().at(0).Folder, existing + QStringLiteral(" (2)"));
    // From AllDone to here no event loop runs, so the window cannot have closed itself yet.
    QVERIFY(w->bbOpenFolder->isVisible());
    QVERIFY2(w->laResult->text().contains(QLatin1String("basic-6.3.1.exe: ")), qPrintable(w->laResult->text()));
    // A success closes by itself.
    QTRY_VERIFY(!w->isVisible());
}

void TestExtractHere::passwordAskedWhenNeeded()
{
    const QString encrypted = Copy(QStringLiteral("encrypted"), QStringLiteral("6.4.1"), QStringLiteral("in"));
    QVERIFY(!encrypted.isEmpty());
    // Queued handlers are used in order: the first question gets the wrong password, the second
    // the right one. As cleanup() wants the queue empty, the window must have asked twice.
    MsgDialogs::setNextHandler(Answer(QStringLiteral("wrong")));
    MsgDialogs::setNextHandler(Answer(QStringLiteral("Secret123")));
    TExtractHereWindow *w = Run({encrypted});
    QSignalSpy done(w, &TExtractHereWindow::AllDone);
    QVERIFY(done.wait(120000));
    QVERIFY2(w->Outcomes().at(0).Ok, qPrintable(w->Outcomes().at(0).Problem));
    QCOMPARE(TreeDigest(m_dir->filePath(QStringLiteral("in/encrypted-6.4.1"))), ManifestDigest(QStringLiteral("encrypted")));
    QTRY_VERIFY(!w->isVisible());
    m_window.reset();

    // No password given: nothing kept, and the window stays with the reason.
    QVERIFY(QDir(m_dir->filePath(QStringLiteral("in/encrypted-6.4.1"))).removeRecursively());
    MsgDialogs::setNextAnswer(mrCancel);
    w = Run({encrypted});
    QSignalSpy refused(w, &TExtractHereWindow::AllDone);
    QVERIFY(refused.wait(60000));
    QVERIFY(!w->Outcomes().at(0).Ok);
    QCOMPARE(w->Outcomes().at(0).Problem, QStringLiteral("No password was given."));
    QCOMPARE(Entries(m_dir->filePath(QStringLiteral("in"))), QStringList{QStringLiteral("encrypted-6.4.1.exe")});
    // Twice the closing delay: a window that meant to close by itself would be gone by now.
    QTest::qWait(TExtractHereWindow::CloseDelayMs * 2);
    QVERIFY(w->isVisible());
}

void TestExtractHere::failuresLeaveNothing()
{
    const QString folder = m_dir->filePath(QStringLiteral("mixed"));
    QVERIFY(QDir().mkpath(folder));
    // Not an installer; an installer with a flipped byte in its file data
    // (its headers whole, so the run begins, then one file fails); and a
    // good one.
    const QString readme = folder + QStringLiteral("/readme.exe");
    QVERIFY(WriteFile(readme, "MZ, and nothing of Inno Setup\n"));
    QFile source(FixtureSetupFile(QStringLiteral("basic"), QStringLiteral("6.3.1")));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray damaged = source.readAll();
    // The file data's chunks follow the loader: the second one holds files.
    const qsizetype chunk = damaged.indexOf("zlb\x1a", damaged.indexOf("zlb\x1a") + 1);
    // The search for the second signature starts one byte after the first. With one signature or
    // none the result is -1, which stops the test before the damage is done at a wrong place.
    QVERIFY(chunk > 0);
    // Flipping all eight bits changes the byte whatever its value, for example 0x3C to 0xC3.
    damaged[chunk + 200] = char(damaged[chunk + 200] ^ 0xFF);
    const QString cut = folder + QStringLiteral("/cut.exe");
    QVERIFY(WriteFile(cut, damaged));
    const QString good = Copy(QStringLiteral("basic"), QStringLiteral("5.5.1"), QStringLiteral("mixed"));

    // The good setup comes last, so its success also shows that two failures before it do not end
    // the series.
    TExtractHereWindow *w = Run({readme, cut, good});
    QSignalSpy done(w, &TExtractHereWindow::AllDone);
    QVERIFY(done.wait(120000));
    const auto &outcomes = w->Outcomes();
    QCOMPARE(outcomes.size(), size_t(3));
    QCOMPARE(outcomes.at(0).Problem, QStringLiteral("readme.exe is not an Inno Setup installer."));
    QVERIFY(!outcomes.at(1).Ok);
    QVERIFY2(outcomes.at(1).Problem.contains(QLatin1String("failed")), qPrintable(outcomes.at(1).Problem));
    QVERIFY2(outcomes.at(2).Ok, qPrintable(outcomes.at(2).Problem));
    QCOMPARE(Entries(folder), QStringList({QStringLiteral("basic-5.5.1"), QStringLiteral("basic-5.5.1.exe"),
                                           QStringLiteral("cut.exe"), QStringLiteral("readme.exe")}));
    QCOMPARE(TreeDigest(folder + QStringLiteral("/basic-5.5.1")), ManifestDigest(QStringLiteral("basic")));
    QVERIFY2(w->laResult->text().contains(QLatin1String("readme.exe is not an Inno Setup installer.")),
             qPrintable(w->laResult->text()));
    // What failed keeps the window open.
    QTest::qWait(TExtractHereWindow::CloseDelayMs * 2);
    QVERIFY(w->isVisible());
    QVERIFY(w->bbClose->isVisible());
}

void TestExtractHere::stopLeavesNothing()
{
    // The stand-in writes one big entry slowly; Stop in the middle.
    const QString folder = m_dir->filePath(QStringLiteral("slow"));
    QVERIFY(QDir().mkpath(folder));
    const QString first = folder + QStringLiteral("/first.exe");
    const QString second = folder + QStringLiteral("/second.exe");
    QVERIFY(WriteFile(first, "x") && WriteFile(second, "x"));
    const QString listing = m_dir->filePath(QStringLiteral("big.json"));
    QVERIFY(WriteFile(listing, ListingDocument(QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("{app}\\big.bin")},
                                                                      {QStringLiteral("size"), 40000000}}})));
    // The environment has to be set before Run(), since the tool's process inherits it when it
    // starts.
    qputenv("FAKE_CONTENTS_LISTING", listing.toLocal8Bit());
    qputenv("FAKE_CONTENTS_RATE", "2000000");
    TExtractHereWindow *w = Run({first, second}, FakeTool);
    QSignalSpy done(w, &TExtractHereWindow::AllDone);
    // Waits for real progress, so that Stop hits the entry half written and not a run that has yet
    // to begin.
    QTRY_VERIFY(w->pbProgress->value() > 0);
    // The target folder exists during the run. Its absence after Stop therefore means it was
    // removed, not that it was never made.
    QVERIFY(QFileInfo(folder + QStringLiteral("/first")).isDir());
    QTest::mouseClick(w->bbStop, Qt::LeftButton);
    QVERIFY(done.wait(20000));
    // The second setup gets no outcome of its own; it appears just in the result text as not
    // started.
    QCOMPARE(w->Outcomes().size(), size_t(1));
    QCOMPARE(w->Outcomes().at(0).Problem, QStringLiteral("Stopped."));
    QCOMPARE(Entries(folder), QStringList({QStringLiteral("first.exe"), QStringLiteral("second.exe")}));
    QVERIFY2(w->laResult->text().contains(QLatin1String("second.exe: not started.")), qPrintable(w->laResult->text()));
    QVERIFY(w->bbOpenFolder->isHidden());
    QVERIFY(w->isVisible());
}

QTEST_MAIN(TestExtractHere)
#include "tst_extracthere.moc"
