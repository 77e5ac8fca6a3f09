/*
 * Checks how paths from an installer become places on disk. The first half is pure computation:
 * SafePathComponents cleans and splits one path, NumberedName makes names for further copies, and
 * PlanPlacement decides target, duplicate or bad name for a whole selection. The second half works
 * on temporary folders: a SafeDestination is opened, createFile gives a file that has no name yet,
 * data is written through its descriptor, and place names it. The outcome tells whether the file
 * was placed, replaced another, found one already there, or failed.
 */
#include "placement/Placement.h"
#include "placement/SafeDestination.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A refused path has no components and comes out as an empty string, which is what the "refused"
// rows expect.
QString Joined(const PathComponents &components) { return QString::fromStdString(JoinPath(components)); }

} // namespace

class TestInnounpPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void components_data();
    void components();
    void longNames();
    void numberedName_data();
    void numberedName();
    void plan_data();
    void plan();
    void symlinkedFolderIsNotFollowed();
    void symlinkAtTargetIsNotWrittenThrough_data();
    void symlinkAtTargetIsNotWrittenThrough();
    void existingFilesAndFolders();

private:
    // The helpers are static and report failure through their return value, because QVERIFY can
    // only leave a function that returns nothing.
    static QString writeSource(const QTemporaryDir &dir, const QString &name, const QByteArray &data);
    // A new file in the destination holding `data`, not yet named.
    static PendingFile newFile(SafeDestination &destination, const QByteArray &data);
    static QByteArray read(const QString &path);
};

void TestInnounpPlacement::components_data()
{
    QTest::addColumn<QString>("installPath");
    QTest::addColumn<QString>("expected"); // components joined by "/", empty: refused

    QTest::newRow("plain") << "{app}\\docs\\user guide.txt"
                           << "{app}/docs/user guide.txt";
    QTest::newRow("forward slashes") << "{app}/a/b.txt"
                                     << "{app}/a/b.txt";
    // Leading delimiters are dropped, so an absolute path turns into one relative to the
    // destination.
    QTest::newRow("absolute") << "\\etc\\passwd"
                              << "etc/passwd";
    QTest::newRow("absolute posix") << "/etc/passwd"
                                    << "etc/passwd";
    // A ".." is removed and not applied: "{app}" stays, although three steps up would lead out of
    // it.
    QTest::newRow("dot dot") << "{app}\\..\\..\\..\\evil.txt"
                             << "{app}/evil.txt";
    // Nothing is left once the dots are gone, so the path is refused.
    QTest::newRow("only dot dots") << "..\\..\\.."
                                   << "";
    QTest::newRow("dot components") << ".\\a\\.\\b"
                                    << "a/b";
    // The colon is replaced like other characters Windows forbids, which leaves "C_" as an
    // ordinary folder name.
    QTest::newRow("drive letter") << "C:\\Windows\\system.ini"
                                  << "C_/Windows/system.ini";
    QTest::newRow("UNC") << "\\\\server\\share\\x"
                         << "server/share/x";
    // Names that Windows reserves for devices get a leading underscore, in any letter case and
    // also with an extension. The whole stem must match: "console.txt" further down is left alone.
    QTest::newRow("device name") << "{app}\\con"
                                 << "{app}/_con";
    QTest::newRow("device with extension") << "{app}\\NUL.txt"
                                           << "{app}/_NUL.txt";
    QTest::newRow("com port") << "{app}\\com1.log"
                              << "{app}/_com1.log";
    QTest::newRow("not a device") << "{app}\\console.txt"
                                  << "{app}/console.txt";
    QTest::newRow("control characters") << QString("{app}\\a\nb\tc\x7f.txt") << "{app}/a_b_c_.txt";
    // Seven forbidden characters become seven underscores, one for one.
    QTest::newRow("windows-forbidden") << "{app}\\a<b>c|d?e*f\"g:h"
                                       << "{app}/a_b_c_d_e_f_g_h";
    QTest::newRow("empty") << ""
                           << "";
}

void TestInnounpPlacement::components()
{
    QFETCH(QString, installPath);
    QTEST(Joined(SafePathComponents(installPath.toStdString())), "expected");
}

void TestInnounpPlacement::longNames()
{
    // 300 two-byte characters: the name is cut on a character boundary and keeps its extension.
    const QString longName = QString(300, QChar(0xE9)) + ".txt";
    const PathComponents components = SafePathComponents(("{app}\\" + longName).toStdString());
    QCOMPARE(components.size(), size_t(2));
    QVERIFY(components[1].size() <= MaxComponentBytes);
    const QString name = QString::fromStdString(components[1]);
    QVERIFY(name.endsWith(".txt"));
    // Guards against cutting too much: at least 100 of the characters, 200 bytes, must survive.
    QVERIFY(name.startsWith(QString(100, QChar(0xE9))));
    QVERIFY(!name.contains(QChar::ReplacementCharacter)); // cut between characters
    // A path too long as a whole is refused rather than cut into something else.
    QString deep = "{app}";
    // Each component of 100 characters is acceptable by itself, but the whole comes to 5 + 40 *
    // 101 = 4045 characters, so it is the total length that causes the refusal.
    for (int i = 0; i < 40; ++i)
        deep += "\\" + QString(100, 'd');
    QVERIFY(SafePathComponents(deep.toStdString()).empty());
    // The name with ",12" added would take 258 bytes. When that passes the limit, the name is
    // shortened and the number stays whole, since the number is what keeps copies apart.
    QVERIFY(NumberedName(std::string(255, 'n'), 12).size() <= MaxComponentBytes);
    QVERIFY(QString::fromStdString(NumberedName(std::string(255, 'n'), 12)).endsWith(",12"));
}

void TestInnounpPlacement::numberedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("extension") << "setting.cfg" << 1 << "setting,1.cfg";
    // The number goes before the last dot, not the first.
    QTest::newRow("two dots") << "a.tar.gz" << 2 << "a.tar,2.gz";
    QTest::newRow("none") << "README" << 3 << "README,3";
    // A dot at the very start does not begin an extension, so the number goes to the end.
    QTest::newRow("leading dot") << ".profile" << 1 << ".profile,1";
}

void TestInnounpPlacement::numberedName()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QTEST(QString::fromStdString(NumberedName(name.toStdString(), number)), "expected");
}

void TestInnounpPlacement::plan_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("flat");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("expected"); // per entry: target, "dup" or "bad"
    QTest::addColumn<QList<bool>>("installed"); // per entry: a default installation writes it; empty: all

    const QStringList dups { "{app}\\shared.txt", "{app}\\copy\\shared.txt", "{app}\\setting.cfg",
        "{app}\\Setting.CFG" };
    // The last two names differ in letter case alone and count as one target. The later entry
    // wins, so index 2 is the duplicate and index 3 keeps its own spelling.
    QTest::newRow("paths, one copy; letter case counts as the same name")
        << dups << false << false
        << QStringList { "{app}/shared.txt", "{app}/copy/shared.txt", "dup", "{app}/Setting.CFG" }
        << QList<bool>();
    // When all copies are kept, each member of a colliding group is numbered, the first included,
    // and each keeps its own spelling.
    QTest::newRow("paths, all copies") << dups << false << true
                                       << QStringList { "{app}/shared.txt", "{app}/copy/shared.txt",
                                              "{app}/setting,1.cfg", "{app}/Setting,2.CFG" }
                                       << QList<bool>();
    // Without folders the two shared.txt collide as well, so one more entry becomes a duplicate
    // than with paths.
    QTest::newRow("flat, one copy") << dups << true << false
                                    << QStringList { "dup", "shared.txt", "dup", "Setting.CFG" }
                                    << QList<bool>();
    QTest::newRow("flat, all copies")
        << dups << true << true
        << QStringList { "shared,1.txt", "shared,2.txt", "setting,1.cfg", "Setting,2.CFG" } << QList<bool>();
    // The third entry owns "x,1.txt" by its real name, even though it comes later in the list. The
    // two x.txt therefore start at 2.
    QTest::newRow("numbering skips a name that is taken")
        << QStringList { "a\\x.txt", "b\\x.txt", "x,1.txt" } << true << true
        << QStringList { "x,2.txt", "x,3.txt", "x,1.txt" } << QList<bool>();
    // The copy Inno Setup leaves installed wins: the last one a default
    // installation writes, else the last one.
    QTest::newRow("default installation's copy")
        << QStringList { "a.cfg", "A.cfg", "b.txt", "b.txt" } << false << false
        << QStringList { "a.cfg", "dup", "dup", "b.txt" } << QList<bool> { true, false, false, false };
    // A path that is refused is marked as bad and does not disturb the entries after it.
    QTest::newRow("unusable name") << QStringList { "..\\..", "ok.txt" } << false << false
                                   << QStringList { "bad", "ok.txt" } << QList<bool>();
}

void TestInnounpPlacement::plan()
{
    QFETCH(QStringList, paths);
    QFETCH(bool, flat);
    QFETCH(bool, all);
    QFETCH(QList<bool>, installed);
    std::vector<int> selected;
    std::vector<std::string> given;
    // All indices are selected in order, so the result at position i belongs to paths[i].
    for (int i = 0; i < paths.size(); ++i) {
        selected.push_back(i);
        given.push_back(paths[i].toStdString());
    }
    QStringList got;
    for (const PlacedEntry &placed :
        PlanPlacement(given, selected, flat, all, std::vector<bool>(installed.begin(), installed.end()))) {
        if (placed.kind == PlacedEntry::Duplicate)
            got.append("dup");
        else if (placed.kind == PlacedEntry::BadName)
            got.append("bad");
        else
            got.append(Joined(placed.components));
    }
    QTEST(got, "expected");
}

// Returns the full path, or a null string when the file cannot be opened. The QFile closes on
// return, so the data is on disk for the caller.
QString TestInnounpPlacement::writeSource(
    const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(data);
    return file.fileName();
}

// The destination must be open already. A write that fails or falls short gives back an empty
// PendingFile, so a test never goes on with half the data.
PendingFile TestInnounpPlacement::newFile(SafeDestination &destination, const QByteArray &data)
{
    std::string error;
    PendingFile file = destination.createFile(&error);
    if (file.valid() && ::write(file.fd(), data.constData(), size_t(data.size())) != data.size())
        return PendingFile();
    return file;
}

// The marker text keeps a file that cannot be read apart from one that is empty.
QByteArray TestInnounpPlacement::read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestInnounpPlacement::symlinkedFolderIsNotFollowed()
{
    QTemporaryDir dest, outside;
    // The link carries the name of the first component, so following it would put the file into
    // the other folder.
    QVERIFY(QFile::link(outside.path(), dest.filePath("{app}")));
    SafeDestination destination;
    std::string error;
    QVERIFY(destination.open(dest.path().toStdString(), &error));
    PendingFile file = newFile(destination, "payload");
    std::string reason;
    // Overwriting is allowed here, and the link must still be refused when it stands where a
    // folder is needed.
    QCOMPARE(destination.place({ "{app}", "evil.txt" }, file, std::nullopt, true, &reason), SafeDestination::Failed);
    QVERIFY(reason.find("symbolic link") != std::string::npos);
    QVERIFY(!QFile::exists(outside.filePath("evil.txt")));
    // Nothing of it is left in the destination either.
    QCOMPARE(QDir(dest.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "{app}" });
}

void TestInnounpPlacement::symlinkAtTargetIsNotWrittenThrough_data()
{
    QTest::addColumn<bool>("staged"); // a complete file from the staging folder, as innoextract writes
    QTest::newRow("unnamed file") << false;
    QTest::newRow("staged file") << true;
}

void TestInnounpPlacement::symlinkAtTargetIsNotWrittenThrough()
{
    QFETCH(bool, staged);
    QTemporaryDir dest, outside, sources;
    const QString victim = writeSource(outside, "victim", "keep me");
    QVERIFY(QFile::link(victim, dest.filePath("a.txt")));
    SafeDestination destination;
    std::string error;
    QVERIFY(destination.open(dest.path().toStdString(), &error));
    std::string reason;
    // The order matters, as both rounds share one destination. The first round must find the link
    // and leave it; the second replaces the link itself with a regular file, so the file it
    // pointed to keeps its content.
    for (const bool overwrite : { false, true }) {
        PendingFile file = newFile(destination, "new");
        const SafeDestination::Outcome outcome = staged
            ? destination.placeStaged({ "a.txt" }, writeSource(sources, "s", "new").toStdString(), overwrite, &reason)
            : destination.place({ "a.txt" }, file, std::nullopt, overwrite, &reason);
        QCOMPARE(outcome, overwrite ? SafeDestination::Replaced : SafeDestination::Exists);
    }
    QCOMPARE(read(victim), QByteArray("keep me"));
    QVERIFY(!QFileInfo(dest.filePath("a.txt")).isSymLink());
    QCOMPARE(read(dest.filePath("a.txt")), QByteArray("new"));
}

void TestInnounpPlacement::existingFilesAndFolders()
{
    QTemporaryDir base;
    // Neither "new" nor "dest" exists yet, so open has to create both levels.
    const QString target = base.filePath("new/dest");
    SafeDestination destination;
    std::string error;
    QVERIFY(destination.open(target.toStdString(), &error)); // created when missing
    std::string reason;
    // Each call makes its own pending file, as a file can be named once. The reason is shared by
    // reference and holds the text of a later failure.
    const auto place = [&](const PathComponents &components, const QByteArray &data, bool overwrite) {
        PendingFile file = newFile(destination, data);
        return destination.place(components, file, std::nullopt, overwrite, &reason);
    };
    // The steps build on each other: the first creates d and f.txt, the second must leave "one" in
    // place, and the third replaces it.
    QCOMPARE(place({ "d", "f.txt" }, "one", false), SafeDestination::Placed);
    QCOMPARE(place({ "d", "f.txt" }, "two", false), SafeDestination::Exists);
    QCOMPARE(read(target + "/d/f.txt"), QByteArray("one"));
    QCOMPARE(place({ "d", "f.txt" }, "three", true), SafeDestination::Replaced);
    QCOMPARE(read(target + "/d/f.txt"), QByteArray("three"));
    // "d" is a folder by now, and overwriting covers files only, so the folder must survive.
    QCOMPARE(place({ "d" }, "x", true), SafeDestination::Failed);
    QVERIFY(QFileInfo(target + "/d").isDir());
    // Here a regular file stands where a folder is needed, which fails as well.
    QCOMPARE(place({ "d", "f.txt", "g" }, "x", true), SafeDestination::Failed);

    const QString staging = QString::fromStdString(destination.makeStagingDir(&error));
    // The staging folder lies inside the destination under a hidden name; only the start of that
    // name is fixed.
    QVERIFY(staging.startsWith(target + "/.innounp-"));
    QVERIFY(QFileInfo(staging).isDir());
}

QTEST_GUILESS_MAIN(TestInnounpPlacement)
#include "tst_innounpplacement.moc"
