// The table of what Inno Setup registers with its script engine: lookups per
// release for known cases, and every import of the real compiled [Code]
// blobs found in the table of the blob's release, with the declaration's
// parameter modes agreeing with the blob's.
#include "FixtureSet.h"
#include "Installer.h"
#include "code/CompiledCode.h"
#include "code/InnoNames.h"

#include <QDir>
#include <QtTest>

#include <optional>
#include <string>

namespace {

const QString SharedDir = FixturesDir();

// Builds the ID of a Unicode release; the one ANSI row below sets the flag to false itself.
inno::DataVersion Id(unsigned a, unsigned b, unsigned c, unsigned d = 0)
{
    return { inno::DataVersion::make(a, b, c, d), true };
}

// A Pascal declaration's parameter modes as the blob stores them: a result
// byte (1 for a function or constructor) and a byte per parameter, 1 for
// var/out. Empty when the text is no routine declaration.
std::optional<std::string> ModesOf(std::string_view declaration)
{
    // For example "function FileExists(const Name: String): Boolean;" gives the bytes 1, 0, and
    // the declaration of CancelButtonClick gives 0, 0, 1, 1: no result, one value, two var
    // parameters. Zero bytes count towards the length, so the strings must be compared as
    // std::string and not as C strings.
    std::string modes;
    // The keywords are matched in lower case with the space after them, so a text such as
    // "property Left: ..." ends in nullopt.
    if (declaration.starts_with("function ") || declaration.starts_with("constructor "))
        modes += '\1';
    else if (declaration.starts_with("procedure "))
        modes += '\0';
    else
        return std::nullopt;
    const size_t open = declaration.find('(');
    const size_t colon = declaration.find(':');
    // Without a parameter list the result byte is the whole answer, as for "function WizardForm:
    // TWizardForm;". A colon ahead of the parenthesis means the result type has already begun, so
    // that parenthesis opens no parameter list.
    if (open == std::string_view::npos || (colon != std::string_view::npos && colon < open))
        return modes;
    const size_t close = declaration.find(')', open);
    if (close == std::string_view::npos)
        return std::nullopt;
    const QString list = QString::fromUtf8(declaration.substr(open + 1, close - open - 1));
    // Semicolons separate groups that share a mode and a type. "const ACaption, ADescription:
    // String; const OnDownloadProgress: ..." is two groups, with two names and one name.
    for (const QString &group : list.split(';', Qt::SkipEmptyParts)) {
        QString names = group.section(':', 0, 0).trimmed();
        // Only var and out count as by reference; const gives 0 just like a plain parameter.
        const bool byReference = names.startsWith("var ", Qt::CaseInsensitive)
            || names.startsWith("out ", Qt::CaseInsensitive);
        // The leading var, out or const stays attached to the first name, so it does not change
        // the number of comma-separated pieces.
        const qsizetype count = names.split(',', Qt::SkipEmptyParts).size();
        // The count and character form of append adds real zero bytes, which a "\0" literal would
        // not.
        modes.append(size_t(count), byReference ? '\1' : '\0');
    }
    return modes;
}

} // namespace

// The tests share no state. Three of them check fixed rows and one a few fixed calls, while
// blobsAgree draws its rows from whatever fixtures it finds on disk.
class TestInnoNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookups_data();
    void lookups();
    void tablePerId_data();
    void tablePerId();
    void enumValues_data();
    void enumValues();
    void eventFunctionNamed();
    void blobsAgree_data();
    void blobsAgree();
};

// Many rows come in pairs on either side of a release that added, changed or dropped a name, so a
// lookup that ignores the version fails one of the two.
void TestInnoNames::lookups_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key"); // upper case; class members "CLASS|MEMBER"
    QTest::addColumn<inno::DataVersion>("version");
    QTest::addColumn<QString>("name"); // empty: not registered in that release
    QTest::addColumn<QString>("declaration");

    // QtTest stores a const char * as a QString, which is what the text columns are declared as.
    const auto row = [](const char *tag, const char *kind, const char *key, inno::DataVersion v, const char *name,
                         const char *declaration) {
        QTest::newRow(tag) << kind << key << v << name << declaration;
    };
    row("FileExists 6.6.1", "function", "FILEEXISTS", Id(6, 6, 1), "FileExists",
        "function FileExists(const Name: String): Boolean;");
    row("FileExists 5.5.0", "function", "FILEEXISTS", Id(5, 5, 0), "FileExists",
        "function FileExists(const Name: String): Boolean;");
    row("CreateDownloadPage from 6.1", "function", "CREATEDOWNLOADPAGE", Id(6, 1, 0), "CreateDownloadPage",
        "function CreateDownloadPage(const ACaption, ADescription: String; const OnDownloadProgress: "
        "TOnDownloadProgress): TDownloadWizardPage;");
    row("CreateDownloadPage not in 6.0", "function", "CREATEDOWNLOADPAGE", Id(6, 0, 0), "", "");
    row("WizardForm a function in 5.x", "function", "WIZARDFORM", Id(5, 5, 7), "WizardForm",
        "function WizardForm: TWizardForm;");
    row("WizardForm a variable from 6.0", "function", "WIZARDFORM", Id(6, 0, 0), "", "");
    row("GetMainForm 6.3", "function", "GETMAINFORM", Id(6, 3, 0), "GetMainForm", "function GetMainForm: TMainForm;");
    row("GetMainForm gone in 6.4", "function", "GETMAINFORM", Id(6, 4, 0, 1), "", "");
    // Inno Setup 6.6 replaced the engine's Round with its own.
    row("Round 6.4", "function", "ROUND", Id(6, 4, 0, 1), "Round", "function Round(E: Extended): LongInt;");
    row("Round 6.6.1", "function", "ROUND", Id(6, 6, 1), "Round", "function Round(const E: Extended): Int64;");
    row("Inno's RaiseException over the engine's", "function", "RAISEEXCEPTION", Id(6, 4, 0, 1), "RaiseException",
        "procedure RaiseException(const Msg: String);");
    // The key and the name differ here: the lookup goes by "!ASSIGNED", but the entry found must
    // give the plain "Assigned".
    row("Assigned by its generated name", "function", "!ASSIGNED", Id(6, 6, 1), "Assigned",
        "function Assigned(I: LongInt): Boolean;");
    // This row and the next differ only in spelling, "I" and "string" against "i" and "String",
    // and the comparison is exact, so each release has to keep its own text.
    row("engine function", "function", "INTTOSTR", Id(6, 6, 1), "IntToStr", "function IntToStr(I: Int64): string;");
    row("engine function as 5.5.6 spells it", "function", "INTTOSTR", Id(5, 5, 6), "IntToStr",
        "function IntToStr(i: Int64): String;");
    row("unknown function", "function", "NOSUCHFUNCTION", Id(6, 6, 1), "", "");
    // For a class the declaration column holds the name of its parent, and it is empty for a root
    // class.
    row("TWizardForm", "class", "TWIZARDFORM", Id(6, 6, 1), "TWizardForm", "TSetupForm");
    row("TObject has no parent", "class", "TOBJECT", Id(6, 6, 1), "TObject", "");
    // The class asked for is not the one that declares the member, so the lookup has to climb to
    // the ancestors.
    row("Left of TNewStaticText is TControl's", "member", "TNEWSTATICTEXT|LEFT", Id(6, 4, 0, 1), "Left",
        "property Left: Integer read write");
    // A property's text ends in its access words, "read" or "read write"; blobsAgree relies on
    // that form.
    row("read-only property", "member", "TCOMPONENT|COMPONENTCOUNT", Id(6, 6, 1), "ComponentCount",
        "property ComponentCount: Integer read");
    // The brackets hold index types only, without names, so their commas give the number of
    // indexes.
    row("indexed property", "member", "TSTRINGS|STRINGS", Id(6, 6, 1), "Strings",
        "property Strings[Integer]: string read write");
    row("constructor", "member", "TNEWBUTTON|CREATE", Id(6, 6, 1), "Create",
        "constructor Create(AOwner: TComponent);");
    row("method", "member", "TOUTPUTPROGRESSWIZARDPAGE|SETPROGRESS", Id(6, 2, 0), "SetProgress",
        "procedure SetProgress(const Position, Max: Longint)");
    row("no such member", "member", "TNEWSTATICTEXT|NOSUCHMEMBER", Id(6, 6, 1), "", "");
    // For a type the declaration is the text to the right of the equals sign; a constant repeats
    // its name and gives the value as well.
    row("TSetupStep", "type", "TSETUPSTEP", Id(6, 6, 1), "TSetupStep",
        "(ssPreInstall, ssInstall, ssPostInstall, ssDone)");
    row("TArrayOfString", "type", "TARRAYOFSTRING", Id(5, 5, 7), "TArrayOfString", "array of String");
    row("MB_OK", "constant", "MB_OK", Id(6, 6, 1), "MB_OK", "MB_OK = 0");
    row("IDYES", "constant", "IDYES", Id(5, 5, 6), "IDYES", "IDYES = 6");
    row("SW_SHOW", "constant", "SW_SHOW", Id(6, 4, 0, 1), "SW_SHOW", "SW_SHOW = 5");
    row("HKEY_LOCAL_MACHINE", "constant", "HKEY_LOCAL_MACHINE", Id(6, 3, 0), "HKEY_LOCAL_MACHINE",
        "HKEY_LOCAL_MACHINE = $80000002");
    row("InitializeSetup", "event", "INITIALIZESETUP", Id(6, 6, 1), "InitializeSetup",
        "function InitializeSetup: Boolean;");
    row("CancelButtonClick", "event", "CANCELBUTTONCLICK", Id(5, 5, 7), "CancelButtonClick",
        "procedure CancelButtonClick(CurPageID: LongInt; var Cancel: Boolean; var Confirm: Boolean);");
    // FileExists is a support function but not an event, so a name known to one kind of lookup
    // must not turn up in another.
    row("no such event", "event", "FILEEXISTS", Id(6, 6, 1), "", "");
}

void TestInnoNames::lookups()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(inno::DataVersion, version);
    QFETCH(QString, name);
    QFETCH(QString, declaration);
    const std::string upper = key.toStdString();
    const inno::HostDeclaration *found = nullptr;
    // The kind picks the lookup. A member key is split at its first bar: "TSTRINGS|STRINGS" asks
    // for STRINGS in class TSTRINGS. A kind not listed here leaves found null.
    if (kind == "function")
        found = inno::FindSupportFunction(upper, version);
    else if (kind == "class")
        found = inno::FindClass(upper, version);
    else if (kind == "member")
        found = inno::FindClassMember(upper.substr(0, upper.find('|')), upper.substr(upper.find('|') + 1), version);
    else if (kind == "type")
        found = inno::FindType(upper, version);
    else if (kind == "constant")
        found = inno::FindConstant(upper, version);
    else if (kind == "event")
        found = inno::FindEvent(upper, version);
    // The row expects the name to be absent. If something is found after all, its declaration
    // becomes the failure text; the conditional avoids reading through a null pointer.
    if (name.isEmpty()) {
        QVERIFY2(!found, found ? std::string(found->declaration).c_str() : "");
        return;
    }
    QVERIFY(found);
    QCOMPARE(QString::fromUtf8(found->name), name);
    QCOMPARE(QString::fromUtf8(found->declaration), declaration);
}

void TestInnoNames::tablePerId_data()
{
    QTest::addColumn<inno::DataVersion>("version");
    QTest::addColumn<QString>("release");
    QTest::newRow("5.4.2, before every table") << Id(5, 4, 2) << "5.5.6";
    QTest::newRow("5.5.0") << Id(5, 5, 0) << "5.5.6";
    // The ANSI flag must not affect the choice: the result is the same as in the row above.
    QTest::newRow("5.5.0 ANSI") << inno::DataVersion { inno::DataVersion::make(5, 5, 0), false } << "5.5.6";
    QTest::newRow("5.5.6") << Id(5, 5, 6) << "5.5.6";
    // Several releases write the same ID, so the table may come from a later release than the ID
    // suggests.
    QTest::newRow("5.5.7: 5.5.7 - 5.6.1") << Id(5, 5, 7) << "5.6.1";
    QTest::newRow("6.0.0: 6.0.0 - 6.0.5") << Id(6, 0, 0) << "6.0.5";
    QTest::newRow("6.1.0: 6.1.0 - 6.2.2") << Id(6, 1, 0) << "6.2.0";
    QTest::newRow("6.3.0") << Id(6, 3, 0) << "6.3.1";
    QTest::newRow("6.4.0.1") << Id(6, 4, 0, 1) << "6.4.1";
    QTest::newRow("6.5.2, nearest older") << Id(6, 5, 2) << "6.4.1";
    QTest::newRow("6.6.0, nearest older") << Id(6, 6, 0) << "6.4.1";
    QTest::newRow("6.6.1") << Id(6, 6, 1) << "6.6.1";
    QTest::newRow("7.0.0.3, newer than all") << Id(7, 0, 0, 3) << "6.6.1";
}

void TestInnoNames::tablePerId()
{
    QFETCH(inno::DataVersion, version);
    QFETCH(QString, release);
    QCOMPARE(QString::fromUtf8(inno::NamesTableRelease(version)), release);
}

void TestInnoNames::enumValues_data()
{
    QTest::addColumn<QString>("type");
    // The column is uint, hence the u on each ordinal below: QtTest insists that the value
    // streamed has exactly the column's type.
    QTest::addColumn<uint>("ordinal");
    QTest::addColumn<inno::DataVersion>("version");
    QTest::addColumn<QString>("name");
    QTest::newRow("TMsgBoxType 0") << "TMSGBOXTYPE" << 0u << Id(6, 6, 1) << "mbInformation";
    QTest::newRow("TMsgBoxType 3") << "TMSGBOXTYPE" << 3u << Id(5, 5, 0) << "mbCriticalError";
    // Ordinals count from 0 and 3 is the last value, so 4 is the first one outside.
    QTest::newRow("TMsgBoxType past the end") << "TMSGBOXTYPE" << 4u << Id(6, 6, 1) << "";
    QTest::newRow("TSetupStep 1") << "TSETUPSTEP" << 1u << Id(6, 4, 0, 1) << "ssInstall";
    QTest::newRow("TExecWait 1") << "TEXECWAIT" << 1u << Id(6, 1, 0) << "ewWaitUntilTerminated";
    // The type is registered but has no values to name; that gives an empty name, just as an
    // unknown type does.
    QTest::newRow("not an enumeration") << "TARRAYOFSTRING" << 0u << Id(6, 6, 1) << "";
    QTest::newRow("unknown type") << "TNOSUCHTYPE" << 0u << Id(6, 6, 1) << "";
    // The message enumeration grew: ButtonNext is 18 in 5.5.9's blobs, 22 in
    // 6.2.0's and 6.4.1's and 25 in 6.5.4's (the code fixtures' SetupMessage
    // calls hold these numbers).
    QTest::newRow("msgButtonNext 5.5.7") << "TSETUPMESSAGEID" << 18u << Id(5, 5, 7) << "msgButtonNext";
    QTest::newRow("msgButtonNext 6.1.0") << "TSETUPMESSAGEID" << 22u << Id(6, 1, 0) << "msgButtonNext";
    QTest::newRow("msgButtonNext 6.4.0.1") << "TSETUPMESSAGEID" << 22u << Id(6, 4, 0, 1) << "msgButtonNext";
    // tablePerId expects 6.5.2 to use the 6.4.1 table, where msgButtonNext is 22. Here it must be
    // 25, so message numbers have to follow the ID more closely than the other names do.
    QTest::newRow("msgButtonNext 6.5.2") << "TSETUPMESSAGEID" << 25u << Id(6, 5, 2) << "msgButtonNext";
    QTest::newRow("22 in 6.5.2") << "TSETUPMESSAGEID" << 22u << Id(6, 5, 2) << "msgButtonFinish";
    QTest::newRow("past the messages") << "TSETUPMESSAGEID" << 5000u << Id(6, 6, 1) << "";
}

void TestInnoNames::enumValues()
{
    QFETCH(QString, type);
    QFETCH(uint, ordinal);
    QFETCH(inno::DataVersion, version);
    QFETCH(QString, name);
    QCOMPARE(QString::fromUtf8(inno::EnumValueName(type.toStdString(), ordinal, version)), name);
}

// The summary's event check reads the same table, in any case.
void TestInnoNames::eventFunctionNamed()
{
    // The argument may be in any case, and the answer is the spelling registered; a name that is
    // no event gives null.
    QCOMPARE(QString(inno::EventFunctionNamed("INITIALIZEUNINSTALLPROGRESSFORM")),
        QStringLiteral("InitializeUninstallProgressForm"));
    QCOMPARE(QString(inno::EventFunctionNamed("curStepChanged")), QStringLiteral("CurStepChanged"));
    QVERIFY(!inno::EventFunctionNamed("FILEEXISTS"));
    QVERIFY(!inno::EventFunctionNamed(""));
}

// Rows come from two kinds of file. A bare blob needs its version supplied here, while an
// installer row carries a default one that the test replaces with the installer's own.
void TestInnoNames::blobsAgree_data()
{
    QTest::addColumn<QString>("file"); // a CompiledCode.bin or an installer
    QTest::addColumn<inno::DataVersion>("version"); // for a .bin: the ID its compiler writes
    const QString codeDir = SharedDir + "/code";
    // A clone alone has no code fixtures; its installers are read below.
    if (HaveFullFixtures() && !QDir(codeDir).exists())
        QSKIP(qPrintable("the compiled [Code] fixtures are not here: " + codeDir));
    // The code fixtures' compilers and the setup data IDs they write.
    const std::pair<const char *, inno::DataVersion> ids[] = { { "5.5.9", Id(5, 5, 7) }, { "6.2.0", Id(6, 1, 0) },
        { "6.4.1", Id(6, 4, 0, 1) }, { "6.5.4", Id(6, 5, 2) }, { "6.6.1", Id(6, 6, 1) } };
    // The folder is named after the compiler's release but the lookup needs the ID it writes, so
    // blobs under 5.5.9 are checked as 5.5.7. A folder that is absent simply adds no rows.
    for (const auto &[release, id] : ids) {
        const QDir dir(codeDir + "/" + release);
        for (const QString &name : dir.entryList({ "*.CompiledCode.bin" }, QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(name)) << dir.filePath(name) << id;
    }
    // The pattern takes only folders that begin with a digit, which leaves out "code" and
    // "public".
    for (const QString &v : QDir(SharedDir).entryList({ "[0-9]*" }, QDir::Dirs, QDir::Name)) {
        const QString installer = SharedDir + "/" + v + "/features-" + v + ".exe";
        if (HaveFixture(installer))
            QTest::newRow(qPrintable("features-" + v)) << installer << inno::DataVersion {};
    }
    const QDir publicDir(SharedDir + "/public");
    for (const QString &name : publicDir.entryList({ "*.exe" }, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << publicDir.filePath(name) << inno::DataVersion {};
}

// Goes through the procedures of one compiled script and sorts them into script functions, named
// imports, and class methods or properties. Each that is checked must match its table entry in
// modes or access; parameter types are not compared.
void TestInnoNames::blobsAgree()
{
    QFETCH(QString, file);
    QFETCH(inno::DataVersion, version);
    std::string blob;
    if (file.endsWith(".exe")) {
        // Nothing catches a FormatError here, so an installer that does not open fails its row.
        const auto opened = inno::Installer::open(QFile::encodeName(file).toStdString(), {});
        version = opened->version();
        blob = opened->data().header.compiledCodeText;
    } else {
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        blob = in.readAll().toStdString();
    }
    if (blob.empty())
        QSKIP("no [Code] in this installer");
    const inno::CompiledCode code = inno::ReadCompiledCode(blob);

    int functions = 0, methods = 0, properties = 0, events = 0;
    // The order of the tests matters: each branch ends in continue, so later ones can rely on the
    // procedure being an import, then on it having no name of its own.
    for (const inno::PsProc &proc : code.procs) {
        if (!proc.imported()) {
            // A script function named as an event has the event's parameters.
            const inno::HostDeclaration *event = inno::FindEvent(proc.name, version);
            // A script function is checked only if it bears an event's name and its declaration
            // can be parsed; other script functions are passed over.
            const auto signature = inno::ParseExportDeclaration(proc.declaration);
            if (!event || !signature)
                continue;
            // Builds the same form as ModesOf, result byte first. InitializeSetup, a function
            // without parameters, gives the single byte 1.
            std::string modes(1, signature->result ? '\1' : '\0');
            for (const inno::PsParameter &p : signature->parameters)
                modes += p.isVar ? '\1' : '\0';
            QCOMPARE(ModesOf(event->declaration), std::optional<std::string>(modes));
            ++events;
            continue;
        }
        // A view into proc.declaration, which lives as long as code does; the pieces cut from it
        // below depend on that too.
        const std::string_view declaration = proc.declaration;
        if (!proc.name.empty()) {
            const inno::HostDeclaration *function = inno::FindSupportFunction(proc.name, version);
            QVERIFY2(function, proc.name.c_str());
            // For a named import the declaration is nothing but the mode bytes, so it is compared
            // whole. A different number of parameters shows up as a different length.
            QVERIFY2(ModesOf(function->declaration) == std::optional<std::string>(declaration),
                std::string(function->declaration).c_str());
            ++functions;
            continue;
        }
        // "class:" fills positions 0 to 5, so the class name starts at 6. The length is tested
        // before that position is read.
        if (!declaration.starts_with("class:") || declaration.size() < 8 || declaration[6] == '+'
            || declaration[6] == '-')
            continue; // DLL imports, interfaces and the engine's cast and nil helpers
        // In "class:TSTRINGS|STRINGS|" plus the tail, bar is 14 and end is 22, which gives
        // TSTRINGS, then STRINGS, then the tail from 23. If bar is npos, bar + 1 wraps to 0 and
        // the second search is still defined; the check below then fails.
        const size_t bar = declaration.find('|', 6);
        const size_t end = declaration.find('|', bar + 1);
        QVERIFY(bar != std::string_view::npos && end != std::string_view::npos);
        const std::string owner(declaration.substr(6, bar - 6));
        std::string member(declaration.substr(bar + 1, end - bar - 1));
        const std::string_view tail = declaration.substr(end + 1);
        const std::string what = owner + "|" + member;
        // A trailing @ marks the write access of a property. It is removed before the lookup
        // because the table holds plain names, while the failure text made above keeps it.
        const bool write = member.ends_with('@');
        if (write)
            member.pop_back();
        const inno::HostDeclaration *found = inno::FindClassMember(owner, member, version);
        QVERIFY2(found, what.c_str());
        const std::string_view text = found->declaration;
        // A property's tail starts with the low byte of a small count that is at least 1, so a
        // leading zero byte can stand for a method.
        if (!tail.empty() && tail[0] == '\0') { // a method: convention byte, then the modes
            QVERIFY2(ModesOf(text) == std::optional<std::string>(tail.substr(1)), what.c_str());
            ++methods;
            continue;
        }
        // A property: u32 = index parameters + 1; access as registered.
        QVERIFY2(text.starts_with("property ") && tail.size() == 4, what.c_str());
        // Little-endian: the bytes 2, 0, 0, 0 give 2. Going through uint8_t keeps bytes above 127
        // from turning negative, and the top byte is widened first because shifting it as an int
        // could overflow.
        const uint32_t arity = uint8_t(tail[0]) | uint8_t(tail[1]) << 8 | uint8_t(tail[2]) << 16 | uint32_t(uint8_t(tail[3])) << 24;
        const size_t open = text.find('['), colon = text.find(':');
        // "property Strings[Integer]: ..." has no comma and so one index, which needs an arity of
        // 2. Without a bracket open is npos, not below colon, and the result is 0 with an arity of
        // 1. A bracket after the colon would belong to the type and is not counted.
        const uint32_t indexes = open < colon ? uint32_t(QString::fromUtf8(text.substr(open, text.find(']') - open)).count(',') + 1) : 0;
        QVERIFY2(arity == indexes + 1, what.c_str());
        // "read write" ends in write, so read access has to be searched for inside the text, while
        // write access can be tested at its end.
        QVERIFY2(write ? text.ends_with("write") : text.find(" read") != std::string_view::npos, what.c_str());
        ++properties;
    }
    // The counts go to the log, so one can see how much of the table each blob really exercised.
    qInfo("%s (table %s): %d support functions, %d methods, %d properties, %d events found and agree",
        qPrintable(QFileInfo(file).fileName()), inno::NamesTableRelease(version).data(), functions, methods,
        properties, events);
}

// Runs without a GUI, so no display is needed. The moc output is included below because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestInnoNames)
#include "tst_innonames.moc"
