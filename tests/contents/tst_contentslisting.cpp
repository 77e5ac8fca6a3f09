// The tool's --json listing and information read into entries: every field
// of the contract, exact 64-bit sizes, names that are not UTF-8, the tool's
// error object, and documents that break the contract; then the listings of
// the fixture installers against their manifests.
#include "contents/ContentsListing.h"

#include "ContentsFixtures.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// Only what differs from an entry's defaults, so a row shows what it tests.
QString Describe(const TContentsEntry &e)
{
    // Path and size are printed for each entry, so an entry with nothing else set gives just
    // "path=... size=...". The parts below are added in a fixed order, and expected strings must
    // follow it.
    QStringList parts{QStringLiteral("path=") + e.Path, QStringLiteral("size=%1").arg(e.Size)};
    // toHex writes lower-case digits, so a row may give its hexadecimal in upper case and still
    // expects lower case here.
    if (!e.PathBytes.isEmpty())
        parts << QStringLiteral("bytes=") + QString::fromLatin1(e.PathBytes.toHex());
    // Qt::ISODate prints whole seconds and a "Z" for a UTC time. Milliseconds do not show, and a
    // time kept with another offset would print differently.
    if (e.HasTime())
        parts << QStringLiteral("time=") + e.Time().toString(Qt::ISODate);
    if (!e.Components.isEmpty())
        parts << QStringLiteral("components=") + e.Components.join(u'|');
    if (!e.Tasks.isEmpty())
        parts << QStringLiteral("tasks=") + e.Tasks.join(u'|');
    if (!e.Languages.isEmpty())
        parts << QStringLiteral("languages=") + e.Languages.join(u'|');
    if (!e.Check.isEmpty())
        parts << QStringLiteral("check=") + e.Check;
    // An optional value: a field that is absent prints nothing, while a given false prints
    // "default=0". The two must stay distinct, so the test is for presence and not for truth.
    if (e.InstalledByDefault)
        parts << QStringLiteral("default=%1").arg(*e.InstalledByDefault);
    // Indexes start at 0, so a negative number stands for "no duplicate" and 0 has to be printed.
    if (e.DuplicateOf >= 0)
        parts << QStringLiteral("duplicateOf=%1").arg(e.DuplicateOf);
    if (e.External)
        parts << QStringLiteral("external");
    if (e.Encrypted)
        parts << QStringLiteral("encrypted");
    // As with the duplicate index, 0 is a real location and only a negative one means none.
    if (e.Location >= 0)
        parts << QStringLiteral("location=%1").arg(e.Location);
    // Algorithm and value make one part, as in "sha256:8f70d0". A value without an algorithm would
    // not show.
    if (!e.ChecksumAlgorithm.isEmpty())
        parts << QStringLiteral("checksum=") + e.ChecksumAlgorithm + u':' + e.ChecksumValue;
    if (!e.Embedded.isEmpty())
        parts << QStringLiteral("embedded=") + e.Embedded;
    if (!e.Flags.isEmpty())
        parts << QStringLiteral("flags=") + e.Flags.join(u'|');
    return parts.join(u' ');
}

// Wraps raw JSON text in an otherwise valid document, so that only the entries can be at fault.
// The text is pasted between the brackets unchecked: it may hold several objects separated by
// commas, or something that is no object.
QByteArray WithEntries(const QByteArray &entries)
{
    return R"({"schema":1,"tool":{"name":"innounp","version":"2.3.0"},"entries":[)" + entries + "]}";
}

} // namespace

// Qt Test runs each private slot as a test. One whose name ends in _data is not a test itself: it
// fills the table for the slot of the same name, which then runs once per row.
class TestContentsListing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entries_data();
    void entries();
    void refused_data();
    void refused();
    void toolError();
    void setupSummary();
    void information();
    void fixtureListings_data();
    void fixtureListings();
};

void TestContentsListing::entries_data()
{
    // The column types must be the very types that QFETCH names in entries(), otherwise fetching
    // fails at run time.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("expected");
    // In a raw string both backslashes reach the JSON parser, which turns them into one. In the
    // ordinary literal the C++ compiler does the same, so both sides mean {app}\a.txt.
    QTest::newRow("least") << QByteArray(R"({"path":"{app}\\a.txt","size":3})")
                           << QStringLiteral("path={app}\\a.txt size=3");
    // The lists hold a backslash and more than one item, to show that items are unescaped and keep
    // their order: "plugins\a" stays before "main".
    QTest::newRow("every field")
        << QByteArray(R"({"path":"{app}\\plugins\\a.dll","size":10000,"time":"2026-12-16T02:37:04Z",)"
                      R"("components":["plugins\\a","main"],"tasks":["desktopicon"],"languages":["german"],)"
                      R"("check":"WantExtras","installedByDefault":true,"encrypted":true,"location":7,)"
                      R"("checksum":{"algorithm":"sha256","value":"8f70d0"},"flags":["ignoreversion","restartreplace"]})")
        << QStringLiteral("path={app}\\plugins\\a.dll size=10000 time=2026-12-16T02:37:04Z "
                          "components=plugins\\a|main tasks=desktopicon languages=german check=WantExtras default=1 "
                          "encrypted location=7 checksum=sha256:8f70d0 flags=ignoreversion|restartreplace");
    // 2^53 + 1 is where a double would lose the last bit; 2^63 - 1 is the most.
    QTest::newRow("size 2^53+1") << QByteArray(R"({"path":"{app}\\huge","size":9007199254740993})")
                                 << QStringLiteral("path={app}\\huge size=9007199254740993");
    // One more would not fit a signed 64-bit integer. The refused rows go on with a size that is
    // too large.
    QTest::newRow("size 2^63-1") << QByteArray(R"({"path":"{app}\\huger","size":9223372036854775807})")
                                 << QStringLiteral("path={app}\\huger size=9223372036854775807");
    // The path holds the replacement character, from which the original name cannot be recovered.
    // The raw bytes therefore have to come through next to it unchanged.
    QTest::newRow("name not UTF-8")
        << QByteArray(R"({"path":"{app}\\caf\ufffd.txt","pathBytes":"7B6170707D5C636166E92E747874","size":1})")
        << QStringLiteral("path={app}\\caf\uFFFD.txt size=1 bytes=7b6170707d5c636166e92e747874");
    // 03:37:04 at one hour ahead of UTC is 02:37:04Z. The same moment must come out whatever
    // offset the document used.
    QTest::newRow("time with offset, kept as UTC")
        << QByteArray(R"({"path":"a","size":0,"time":"2026-12-16T03:37:04+01:00"})")
        << QStringLiteral("path=a size=0 time=2026-12-16T02:37:04Z");
    QTest::newRow("time, leap day") << QByteArray(R"({"path":"a","size":0,"time":"2024-02-29T23:59:58Z"})")
                                    << QStringLiteral("path=a size=0 time=2024-02-29T23:59:58Z");
    // Such a time is negative when counted from 1970. If a negative count were taken for "no
    // time", HasTime would be false and the part would be missing from the text.
    QTest::newRow("time before 1970") << QByteArray(R"({"path":"a","size":0,"time":"1601-01-01T00:00:00Z"})")
                                      << QStringLiteral("path=a size=0 time=1601-01-01T00:00:00Z");
    // The half second must not make the time unreadable. It is missing on the right because
    // Describe prints whole seconds.
    QTest::newRow("time with milliseconds") << QByteArray(R"({"path":"a","size":0,"time":"2026-12-16T02:37:04.500Z"})")
                                            << QStringLiteral("path=a size=0 time=2026-12-16T02:37:04Z");
    // Empty arrays count as no condition and print nothing, whereas installedByDefault given as
    // false prints "default=0".
    QTest::newRow("script") << QByteArray(R"({"path":"install_script.iss","size":5765,"embedded":"script",)"
                                          R"("components":[],"tasks":[],"languages":[],"installedByDefault":false})")
                            << QStringLiteral("path=install_script.iss size=5765 default=0 embedded=script");
    QTest::newRow("external") << QByteArray(R"({"path":"{src}\\data.bin","size":123,"external":true})")
                              << QStringLiteral("path={src}\\data.bin size=123 external");
    // A nested object and a null under unknown names must not lead to a refusal, so a tool that
    // adds fields under the same schema stays readable.
    QTest::newRow("unknown fields are skipped")
        << QByteArray(R"({"path":"x","size":1,"future":{"a":[1,2]},"other":null})")
        << QStringLiteral("path=x size=1");
}

void TestContentsListing::entries()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, expected);
    const TContentsListing listing = ReadContentsListing(WithEntries(entry));
    // Checked first, because QCOMPARE leaves the test on a failure and shows the reader's message,
    // which tells more than a wrong count would.
    QCOMPARE(listing.Problem, QString());
    // Has to come before front(), which is undefined on an empty vector.
    QCOMPARE(listing.Entries.size(), size_t(1));
    QCOMPARE(Describe(listing.Entries.front()), expected);
}

// Each row names the part of the message that tells the fault and its place. The place is written
// as a path such as entries[1].components, with indexes from 0.
void TestContentsListing::refused_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("problem");
    QTest::newRow("not JSON") << QByteArray("innounp 2.2.0 for Linux\nFiles of ...") << QStringLiteral("no JSON document");
    // chopped(2) takes off the closing "]}", so the entry is whole but the array and the object
    // around it are left open.
    QTest::newRow("cut off") << WithEntries(R"({"path":"a","size":1})").chopped(2) << QStringLiteral("no JSON document");
    // This parses as JSON; it is refused because the outermost value is an array.
    QTest::newRow("array") << QByteArray("[1,2]") << QStringLiteral("no JSON object");
    QTest::newRow("schema 2") << QByteArray(R"({"schema":2,"entries":[]})") << QStringLiteral("has schema 2;");
    // A missing schema number is shown as "-" in the same message, so it is refused like a wrong
    // one and not taken for schema 1.
    QTest::newRow("no schema") << QByteArray(R"({"entries":[]})") << QStringLiteral("has schema -;");
    // The document in toolError() has no entries either and is accepted; here there is no error
    // object to explain their absence.
    QTest::newRow("no entries") << QByteArray(R"({"schema":1})") << QStringLiteral("\"entries\" is not an array");
    QTest::newRow("entry no object") << WithEntries("3") << QStringLiteral("\"entries[0]\" is not an object");
    QTest::newRow("no path") << WithEntries(R"({"size":1})") << QStringLiteral("\"entries[0]\" has no path");
    QTest::newRow("no size") << WithEntries(R"({"path":"a"})") << QStringLiteral("\"entries[0]\" has no size");
    // The three rows that follow expect the same message: a fraction, a number beyond 64 bits and
    // a string are refused like a negative size, not rounded, cut or converted.
    QTest::newRow("size negative") << WithEntries(R"({"path":"a","size":-1})")
                                   << QStringLiteral("\"entries[0].size\" is not a non-negative integer");
    QTest::newRow("size fraction") << WithEntries(R"({"path":"a","size":1.5})")
                                   << QStringLiteral("\"entries[0].size\" is not a non-negative integer");
    // 18446744073709551616 is 2^64, one more than even an unsigned 64-bit integer holds.
    QTest::newRow("size 2^64") << WithEntries(R"({"path":"a","size":18446744073709551616})")
                               << QStringLiteral("\"entries[0].size\" is not a non-negative integer");
    QTest::newRow("size string") << WithEntries(R"({"path":"a","size":"1"})")
                                 << QStringLiteral("\"entries[0].size\" is not a non-negative integer");
    // The first entry is good and the second is not, so the index in the message must be 1. As
    // refused() wants no entries at all, the good one must not be left behind.
    QTest::newRow("components not array") << WithEntries(R"({"path":"a","size":1},{"path":"b","size":1,"components":"x"})")
                                          << QStringLiteral("\"entries[1].components\" is not an array of strings");
    // One wrong item refuses the list; the "de" before it does not save it.
    QTest::newRow("languages hold a number") << WithEntries(R"({"path":"a","size":1,"languages":["de",3]})")
                                             << QStringLiteral("\"entries[0].languages\" is not an array of strings");
    QTest::newRow("time no ISO") << WithEntries(R"({"path":"a","size":1,"time":"16.12.2026"})")
                                 << QStringLiteral("\"entries[0].time\" is not an ISO 8601 time");
    // The form is right, but February has no 30th. The date must be refused and not moved on into
    // March.
    QTest::newRow("time, no such day") << WithEntries(R"({"path":"a","size":1,"time":"2026-02-30T00:00:00Z"})")
                                       << QStringLiteral("\"entries[0].time\" is not an ISO 8601 time");
    // 24:00:00 can be written for the end of a day, so the row goes one second past it, where no
    // reading is left.
    QTest::newRow("time, hour 24") << WithEntries(R"({"path":"a","size":1,"time":"2026-02-03T24:00:01Z"})")
                                   << QStringLiteral("\"entries[0].time\" is not an ISO 8601 time");
    QTest::newRow("checksum value no string") << WithEntries(R"({"path":"a","size":1,"checksum":{"algorithm":"md5","value":5}})")
                                              << QStringLiteral("\"entries[0].checksum.value\" is not a string");
    QTest::newRow("pathBytes no hex") << WithEntries(R"({"path":"a","size":1,"pathBytes":"zz"})")
                                      << QStringLiteral("\"entries[0].pathBytes\" is not hexadecimal bytes");
    // An entry may only point back. Index 0 in entry 0 names the entry itself, which is not
    // earlier.
    QTest::newRow("duplicate of a later entry")
        << WithEntries(R"({"path":"a","size":1,"duplicateOf":0})")
        << QStringLiteral("\"entries[0].duplicateOf\" names no earlier entry");
    QTest::newRow("flag no bool") << WithEntries(R"({"path":"a","size":1,"external":"yes"})")
                                  << QStringLiteral("\"entries[0].external\" is not true or false");
    // The setup object may be left out, as other rows do, but once it is given it must be an
    // object, even if the entries are fine.
    QTest::newRow("setup no object") << QByteArray(R"({"schema":1,"setup":[],"entries":[]})")
                                     << QStringLiteral("\"setup\" is not an object");
}

void TestContentsListing::refused()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, problem);
    const TContentsListing listing = ReadContentsListing(document);
    // Only a part of the message is compared, so its wording around that part may change. The
    // whole message is printed when the part is missing.
    QVERIFY2(listing.Problem.contains(problem), qPrintable(listing.Problem));
    // A refused document must leave nothing half read, whichever entry was at fault.
    QVERIFY(listing.Entries.empty());
}

void TestContentsListing::toolError()
{
    // A refused installer: the error object, the setup as far as it was read.
    const QByteArray document = R"({"schema":1,"tool":{"name":"innounp","version":"2.3.0"},)"
                                R"("setup":{"file":"enc.exe","size":1234,"encryption":"full","passwordNeeded":true,)"
                                R"("passwordGiven":false},"error":{"kind":"passwordNeeded","message":"This installer needs a password"}})";
    const TContentsListing listing = ReadContentsListing(document);
    // Problem is for a document that breaks the contract. An error that the tool reports in due
    // form is a valid answer and arrives in Error instead.
    QCOMPARE(listing.Problem, QString());
    // Guards the two lines below: a failed QVERIFY returns, so an absent error is not
    // dereferenced.
    QVERIFY(listing.Error);
    QCOMPARE(listing.Error->Kind, QStringLiteral("passwordNeeded"));
    QCOMPARE(listing.Error->Message, QStringLiteral("This installer needs a password"));
    QVERIFY(listing.HasSetup);
    QCOMPARE(listing.Setup.Encryption, QStringLiteral("full"));
    QVERIFY(listing.Setup.PasswordNeeded);
    QCOMPARE(listing.Setup.Size, 1234);

    // The other reader takes the same error object. No setup is given this time, so HasSetup has
    // to stay false.
    const TSetupInformation info = ReadSetupInformation(R"({"schema":1,"error":{"kind":"damaged","message":"bad"}})");
    QVERIFY(info.Error);
    QCOMPARE(info.Error->Kind, QStringLiteral("damaged"));
    QVERIFY(!info.HasSetup);
}

void TestContentsListing::setupSummary()
{
    const TContentsListing features = ReadContentsListing(FixtureListing(QStringLiteral("features"), QStringLiteral("6.6.1")));
    QCOMPARE(features.Problem, QString());
    // The name as the tool was given it.
    QCOMPARE(features.Setup.File, FixtureSetupFile(QStringLiteral("features"), QStringLiteral("6.6.1")));
    // The size in the listing is held against the file on disk, so regenerated fixtures need no
    // new number here.
    QCOMPARE(features.Setup.Size, QFileInfo(FixtureSetupFile(QStringLiteral("features"), QStringLiteral("6.6.1"))).size());
    QCOMPARE(features.Setup.DataVersion, QStringLiteral("6.6.1"));
    QCOMPARE(features.Setup.Compression, QStringLiteral("zlib"));
    QVERIFY(features.Setup.Solid);
    QVERIFY(features.Setup.Unicode);
    QCOMPARE(features.Setup.Encryption, QStringLiteral("none"));

    const TContentsListing ansi = ReadContentsListing(FixtureListing(QStringLiteral("basic"), QStringLiteral("5.5.1")));
    QVERIFY(!ansi.Setup.Unicode);
    // The id names the version of the data format, which can be older than the installer: 5.5.0
    // for an installer made with 5.5.1.
    QCOMPARE(ansi.Setup.DataId, QStringLiteral("Inno Setup Setup Data (5.5.0)"));

    const TContentsListing encrypted = ReadContentsListing(FixtureListing(QStringLiteral("encrypted"), QStringLiteral("6.4.1")));
    QCOMPARE(encrypted.Setup.Encryption, QStringLiteral("files"));
    QCOMPARE(encrypted.Setup.Cipher, QStringLiteral("xchacha20"));
    // Needed and given are separate facts: the summary is there although no password was supplied.
    QVERIFY(encrypted.Setup.PasswordNeeded);
    QVERIFY(!encrypted.Setup.PasswordGiven);
}

void TestContentsListing::information()
{
    // ZNewField stands first and AFutureField last on purpose. Items kept in the order of the
    // document would fail the comparison of the keys below.
    const QByteArray document = R"({"schema":1,"info":{"ZNewField":"z","AppVersion":"6.0","AppName":"App",)"
                                R"("Uninstallable":true,"PrivilegesRequiredOverridesAllowed":["commandline","dialog"],)"
                                R"("Languages":[{"name":"german","languageName":"Deutsch","languageId":1031,"codePage":1252},)"
                                R"({"name":"en"}],"AFutureField":1}})";
    const TSetupInformation info = ReadSetupInformation(document);
    QCOMPARE(info.Problem, QString());
    QStringList keys;
    // Languages is not among the expected keys: it is taken out of the items and read into a list
    // of its own.
    for (const auto &[key, value] : info.Items)
        keys << key;
    // The known keys in their order, then the others by name.
    QCOMPARE(keys, QStringList({QStringLiteral("AppName"), QStringLiteral("AppVersion"),
                                QStringLiteral("PrivilegesRequiredOverridesAllowed"), QStringLiteral("Uninstallable"),
                                QStringLiteral("AFutureField"), QStringLiteral("ZNewField")}));
    // Index 3 is Uninstallable in the order just checked. Its value must still be a boolean.
    QCOMPARE(info.Items.at(3).second.toBool(), true);
    QCOMPARE(info.Languages.size(), size_t(2));
    QCOMPARE(info.Languages.at(0).LanguageName, QStringLiteral("Deutsch"));
    QCOMPARE(info.Languages.at(0).LanguageId, 1031);
    QCOMPARE(info.Languages.at(0).CodePage, 1252);
    QCOMPARE(info.Languages.at(1).Name, QStringLiteral("en"));
    // The second language gives only a name, and -1 marks the missing id.
    QCOMPARE(info.Languages.at(1).LanguageId, -1);

    // An object in place of the array is refused, with the key named in the message.
    QVERIFY(ReadSetupInformation(R"({"schema":1,"info":{"Languages":{}}})").Problem.contains(QStringLiteral("Languages")));
    // A file listing is no information document, even with the right schema: without "info" it is
    // refused, not read as empty.
    QVERIFY(ReadSetupInformation(R"({"schema":1,"entries":[]})").Problem.contains(QStringLiteral("\"info\"")));
}

void TestContentsListing::fixtureListings_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("version");
    // Without the full set of installers the table is filled from the small one, so the test still
    // has rows to run.
    if (!HaveFullFixtures()) {
        for (const TFixtureInstaller &installer : SmallFixtureInstallers())
            QTest::addRow("%s-%s", qPrintable(installer.Script), qPrintable(installer.Version))
                << installer.Script << installer.Version;
        return;
    }
    // Five scripts with three versions each make 15 rows, named like "basic-6.2.0".
    for (const char *script : {"features", "multilang", "manyfiles", "duplicates", "basic"})
        for (const char *version : {"5.5.6", "6.2.0", "6.6.1"})
            QTest::addRow("%s-%s", script, version) << QString::fromLatin1(script) << QString::fromLatin1(version);
    // Added by hand because 5.5.1 is wanted for this one script only, which brings the full table
    // to 16 rows.
    QTest::newRow("features-5.5.1 (ANSI)") << QStringLiteral("features") << QStringLiteral("5.5.1");
}

void TestContentsListing::fixtureListings()
{
    // Every file of the manifest, with its size, digest and conditions, in
    // the manifest's order after the files made from the headers.
    QFETCH(QString, script);
    QFETCH(QString, version);
    const TContentsListing listing = ReadContentsListing(FixtureListing(script, version));
    QCOMPARE(listing.Problem, QString());
    const QJsonObject manifest = FixtureManifest(script);
    const QJsonArray files = manifest.value(QStringLiteral("files")).toArray();
    // Missing keys in this chain give empty objects and not a failure, so a wrong version shows up
    // only later, as a time that does not match.
    const QJsonObject times = manifest.value(QStringLiteral("installers")).toObject().value(version).toObject()
                                  .value(QStringLiteral("file_times")).toObject();
    // Counts the entries at the front that were made from the headers. The count stops at the
    // first entry without a kind, so one of them further back would be taken for a file and upset
    // the comparison.
    qsizetype made = 0;
    while (size_t(made) < listing.Entries.size() && !listing.Entries[size_t(made)].Embedded.isEmpty())
        ++made;
    // Once this holds, made + i is within the entries for each file. The subtraction cannot wrap,
    // as made does not exceed the size.
    QCOMPARE(listing.Entries.size() - size_t(made), size_t(files.size()));
    QCOMPARE(listing.Entries.front().Path, QStringLiteral("install_script.iss"));
    QCOMPARE(listing.Entries.front().Embedded, QStringLiteral("script"));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QJsonObject file = files.at(i).toObject();
        // With 3 made entries, file 0 of the manifest is compared with entry 3, file 1 with entry
        // 4, and so on.
        const TContentsEntry &entry = listing.Entries[size_t(made + i)];
        QCOMPARE(entry.Path, file.value(QStringLiteral("install_path")).toString());
        QCOMPARE(entry.Size, file.value(QStringLiteral("size")).toInteger());
        // Installers before 6.4 store SHA-1 digests, later ones SHA-256.
        const QString algorithm = version < QLatin1String("6.4") ? QStringLiteral("sha1") : QStringLiteral("sha256");
        // The versions were compared as text: "5.5.6" and "6.2.0" sort before "6.4", "6.6.1" after
        // it.
        QCOMPARE(entry.ChecksumAlgorithm, algorithm);
        // The algorithm's name is also the manifest's key for the digest, so one string serves
        // both checks.
        QCOMPARE(entry.ChecksumValue, file.value(algorithm).toString());
        // A file without the key gives an invalid variant and from it an empty list, which is what
        // an entry without conditions holds.
        QCOMPARE(entry.Components, file.value(QStringLiteral("components")).toVariant().toStringList());
        QCOMPARE(entry.Languages, file.value(QStringLiteral("languages")).toVariant().toStringList());
        QCOMPARE(entry.Check, file.value(QStringLiteral("check")).toString());
        // The times are looked up by path, so two entries with one path share a stamp. Below,
        // "local" is merely replaced by "Z": the digits stay and no time zone is applied.
        const QString stored = times.value(entry.Path).toString();
        // The stored stamp, given as UTC (as innoextract sets it).
        QCOMPARE(entry.Time().toString(Qt::ISODate), QString(stored).replace(QStringLiteral("local"), QStringLiteral("Z")));
    }
}

// Runs without an application object. The moc file must be included below because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_APPLESS_MAIN(TestContentsListing)
#include "tst_contentslisting.moc"
