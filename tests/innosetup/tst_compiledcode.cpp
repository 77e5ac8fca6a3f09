// The compiled [Code] reader and its summary: the real blobs of the fixture
// and public installers, hand-made blobs for what those do not hold (DLL
// imports, event attributes, the rarer types), and damaged or hostile blobs
// that must each end in an error naming what is wrong.
#include "FixtureSet.h"
#include "Installer.h"
#include "code/CompiledCode.h"

#include <QDir>
#include <QtTest>

#include <string>

using namespace std::string_literals;

namespace {

const QString SharedDir = FixturesDir();

// Returns a copy, since the opened installer is gone at the end of the call. The string is empty
// for an installer without [Code]; publicInstallers relies on that.
std::string Blob(const QString &installer)
{
    auto opened = inno::Installer::open(QFile::encodeName(installer).toStdString(), {});
    return opened->data().header.compiledCodeText;
}

QStringList Lines(const std::string &text)
{
    return QString::fromStdString(text).split('\n');
}

// Little-endian writer for hand-made blobs.
class Writer {
public:
    // Its size is the offset of whatever is written next, which handMade uses to place the code.
    std::string bytes;
    Writer &u8(uint8_t v)
    {
        bytes += char(v);
        return *this;
    }
    Writer &u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes += char((v >> (8 * i)) & 0xFF);
        return *this;
    }
    // Takes a view with its length, so NULs inside an s literal are kept; a plain literal would
    // end at its first NUL.
    Writer &raw(std::string_view s)
    {
        bytes += s;
        return *this;
    }
    Writer &counted(std::string_view s) { return u32(uint32_t(s.size())).raw(s); }
    // Writes 28 bytes: the signature at 0, then the build at 4, the counts of types, procedures
    // and variables at 8, 12 and 16, the main procedure number at 20 and a zero at 24. The counts
    // are written as given and not checked against what follows, which the damage tests use to
    // forge them. 0xFFFFFFFF means no main procedure.
    Writer &header(uint32_t build, uint32_t types, uint32_t procs, uint32_t vars, uint32_t main = 0xFFFFFFFF)
    {
        return raw("IFPS").u32(build).u32(types).u32(procs).u32(vars).u32(main).u32(0);
    }
    // A type with no name and no attributes (build 21 on).
    Writer &simple(uint8_t base) { return u8(base).u32(0); }
    // A script procedure; returns where its code offset goes, for patch().
    size_t internal(std::string_view name, std::string_view declaration, uint8_t flags = 2)
    {
        // Offset 0 and length 1 are written first and patch() sets the offset later, because the
        // code's place is known only once all tables are written. Flag 2 adds name and
        // declaration. Flag 4 announces attributes, which the caller must append right after this
        // call.
        u8(flags);
        const size_t at = bytes.size();
        u32(0).u32(1);
        if (flags & 2)
            counted(name).counted(declaration);
        return at;
    }
    Writer &import(std::string_view name, std::string_view declaration)
    {
        // The name has a one-byte length here, unlike the four bytes elsewhere, so it can hold at
        // most 255 characters.
        u8(3).u8(uint8_t(name.size())).raw(name);
        return counted(declaration);
    }
    void patch(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    }
};

// Works for ASCII alone, as the high byte is set to zero. It writes no length: callers give the
// number of characters, so InitializeWizard is announced as 16 and takes 32 bytes.
std::string Utf16(std::string_view ascii)
{
    std::string out;
    for (char c : ascii)
        out += std::string { c, '\0' };
    return out;
}

// Types 0 BOOLEAN, 1 Integer, 2 UnicodeString: enough for small procedure tables.
Writer SmallTypes(uint32_t procs, uint32_t vars = 0, uint32_t build = 23)
{
    // The tables following these types start at offset 54: 28 for the header, 16 for BOOLEAN with
    // its name, 5 for each of the two others. Expected error offsets further down depend on it.
    // Bit 0x80 on a base type says that an exported name follows, and the zero after the name is
    // the attribute count.
    Writer w;
    w.header(build, 3, procs, vars);
    w.u8(0x81).counted("BOOLEAN").u32(0);
    w.simple(6).simple(28);
    return w;
}

// Returns the message of a refusal, or an empty string when the blob was read. The prefix for
// another error kind makes a check on the start of the message fail. Other exceptions are not
// caught.
QString ErrorOf(const std::string &blob)
{
    try {
        inno::DescribeCompiledCode(std::string_view(blob));
    } catch (const inno::FormatError &e) {
        return e.kind() == inno::ErrorKind::Damaged ? QString::fromUtf8(e.what())
                                                    : QStringLiteral("wrong kind: ") + e.what();
    }
    return {};
}

} // namespace

class TestCompiledCode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixtures_data();
    void fixtures();
    void publicInstallers_data();
    void publicInstallers();
    void publicScriptSummary();
    void handMade();
    void olderAndNewerBuilds();
    void hostileText();
    void bigScriptIsCapped();
    void exportDeclarations_data();
    void exportDeclarations();
    void damaged_data();
    void damaged();
    void everyTruncationFails();
};

void TestCompiledCode::fixtures_data()
{
    QTest::addColumn<QString>("installer");
    // The pattern takes folders whose names start with a digit, which leaves out public.
    const QStringList versions = QDir(SharedDir).entryList({ "[0-9]*" }, QDir::Dirs, QDir::Name);
    QVERIFY(!versions.isEmpty());
    for (const QString &v : versions) {
        const QString installer = SharedDir + "/" + v + "/features-" + v + ".exe";
        if (HaveFixture(installer))
            QTest::newRow(qPrintable(v)) << installer;
    }
}

// features.iss: WantExtras, GetDataDir(Param: String): String, InitializeSetup;
// it calls Log and ExpandConstant.
void TestCompiledCode::fixtures()
{
    QFETCH(QString, installer);
    const std::string blob = Blob(installer);
    QVERIFY(blob.size() > 28);

    const inno::CompiledCode code = inno::ReadCompiledCode(blob);
    QCOMPARE(code.types.size(), size_t(code.typeCount));
    QCOMPARE(code.procs.size(), size_t(code.procCount));
    QCOMPARE(code.variables.size(), size_t(code.varCount));
    const inno::PsProc *getDataDir = nullptr;
    for (const inno::PsProc &p : code.procs) {
        if (p.name == "GETDATADIR")
            getDataDir = &p;
        if (!p.imported())
            QVERIFY(p.codeOffset + p.codeLength <= blob.size());
    }
    QVERIFY(getDataDir);
    // Result and parameters are numbers of entries in code.types; a missing result would mean a
    // procedure.
    const auto signature = inno::ParseExportDeclaration(getDataDir->declaration);
    QVERIFY(signature && signature->result);
    QCOMPARE(signature->parameters.size(), size_t(1));
    QVERIFY(!signature->parameters[0].isVar);
    // String is UnicodeString in Unicode builds and AnsiString before them.
    const auto stringBase = code.types[*signature->result].base;
    QVERIFY(stringBase == inno::PsBaseType::UnicodeString || stringBase == inno::PsBaseType::String);
    QCOMPARE(code.types[signature->parameters[0].type].base, stringBase);

    const std::string text = inno::DescribeCompiledCode(std::string_view(blob));
    QCOMPARE(inno::DescribeCompiledCode(std::string_view(blob)), text);
    QVERIFY(text.find('\r') == std::string::npos);
    // Decoding and encoding again alters the text if it holds invalid UTF-8, because such bytes
    // turn into U+FFFD.
    QCOMPARE(QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8().toStdString(), text);
    const QStringList lines = Lines(text);
    QCOMPARE(lines.first(),
        QStringLiteral("Compiled [Code] of an Inno Setup installer (RemObjects Pascal Script)"));
    QVERIFY(lines.contains(QStringLiteral("Size: %1 bytes").arg(blob.size())));
    QVERIFY(lines.contains("  function WANTEXTRAS: BOOLEAN"));
    QVERIFY(lines.contains("  function GETDATADIR(String): String"));
    QVERIFY(lines.contains("  function INITIALIZESETUP: BOOLEAN  [event InitializeSetup]"));
    QVERIFY(lines.contains("Functions imported from DLLs: none"));
    // The heading has to match as a whole line, count included; the two lines after it are the
    // names in sorted order.
    const qsizetype support = lines.indexOf("Inno Setup support functions called: 2");
    QVERIFY(support > 0);
    QCOMPARE(lines.mid(support + 1, 2), QStringList({ "  EXPANDCONSTANT", "  LOG" }));
}

void TestCompiledCode::publicInstallers_data()
{
    QTest::addColumn<QString>("installer");
    SKIP_WITHOUT_FULL_FIXTURES();
    const QStringList names = QDir(SharedDir + "/public").entryList({ "*.exe" }, QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << SharedDir + "/public/" + name;
}

// Installers made by others read without error, [Code] or not.
void TestCompiledCode::publicInstallers()
{
    QFETCH(QString, installer);
    const std::string blob = Blob(installer);
    if (blob.empty())
        QSKIP("no [Code] in this installer");
    const std::string text = inno::DescribeCompiledCode(std::string_view(blob));
    QVERIFY(text.find("Script functions and procedures: ") != std::string::npos);
}

// The one public installer with [Code]: events, an Inno Setup function with
// a var parameter (Exec), class members and a Pascal Script built-in.
void TestCompiledCode::publicScriptSummary()
{
    SKIP_WITHOUT_FULL_FIXTURES();
    const std::string blob = Blob(SharedDir + "/public/YarCrasy__GameX__mysetup.exe");
    QVERIFY(!blob.empty());
    const QStringList lines = Lines(inno::DescribeCompiledCode(std::string_view(blob)));
    for (const char *line : { "Script functions and procedures: 4", "  function ISMYSQLINSTALLED: BOOLEAN",
             "  procedure INITIALIZEWIZARD  [event InitializeWizard]",
             "  function NEXTBUTTONCLICK(Integer): BOOLEAN  [event NextButtonClick]",
             "  procedure CURSTEPCHANGED(TSETUPSTEP)  [event CurStepChanged]", "  EXEC", "  SAVESTRINGTOFILE",
             "Pascal Script built-ins called: 1", "  !ASSIGNED", "Class members used: 3",
             "  TWIZARDPAGE.ID (not decoded: 01 00 00 00)" })
        QVERIFY2(lines.contains(QString::fromUtf8(line)), line);

    // Imports of Inno Setup functions: a result byte, then a mode byte per parameter.
    const inno::CompiledCode code = inno::ReadCompiledCode(blob);
    const auto exec
        = std::find_if(code.procs.begin(), code.procs.end(), [](const auto &p) { return p.name == "EXEC"; });
    QVERIFY(exec != code.procs.end());
    // Seven bytes: the first for the result, then six parameters, of which the last is var. The s
    // suffix keeps the NULs between them.
    QCOMPARE(exec->declaration, "\x01\0\0\0\0\0\x01"s);
}

// What the real blobs do not hold, in the layout remembered from the format.
void TestCompiledCode::handMade()
{
    Writer w;
    // Announces the 12 types, the 9 procedures, 3 of the script and 6 imports, and the 2 variables
    // written below. Adding one means raising its count here.
    w.header(23, 12, 9, 2, 0);
    w.u8(0x81).counted("BOOLEAN").u32(0); // 0
    w.simple(6); // 1 Integer
    w.simple(28); // 2 UnicodeString
    w.simple(10); // 3 AnsiString
    w.u8(12).u32(1).u32(0); // 4 array of Integer
    // Element type 3, three elements, first index 1: shown as array[1..3] of AnsiString.
    w.u8(22).u32(3).u32(3).u32(1).u32(0); // 5 array[1..3] of AnsiString
    w.u8(11).u32(2).u32(1).u32(2).u32(0); // 6 record
    w.u8(23).u32(8).u32(0); // 7 set
    // Base type 26 carries 16 bytes of its own ahead of the exported name.
    w.u8(0x80 | 26).raw(std::string(16, '\x11')).counted("IUNKNOWN").u32(0); // 8
    w.u8(25).counted("TFOO").u32(0); // 9 class
    // 10: a procedure pointer carrying an attribute <TAG(5, 'x')>
    w.u8(21).counted(std::string("\0", 1));
    // One attribute TAG with two values. Each value starts with a type number, which decides how
    // the rest is read: type 1 takes the four bytes of 5, type 2 a character count and UTF-16
    // text. Both types are already defined above, as the reader demands.
    w.u32(1).counted("TAG").u32(2).u32(1).u32(5).u32(2).u32(1).raw(Utf16("x"));
    w.u8(12).u32(6).u32(0); // 11 array of the record

    const size_t main = w.internal("!MAIN", "-1");
    const size_t init = w.internal("MYINIT", "-1", 6);
    // Belongs to MYINIT, whose flags 6 include 4; it has to follow its declaration directly.
    w.u32(1).counted("EVENT").u32(1).u32(2).u32(16).raw(Utf16("InitializeWizard"));
    // The first number is the result type; ! marks a var parameter and @ one that is not, each
    // followed by a type number. !1 is thus shown as var Integer.
    const size_t swap = w.internal("SWAP", "1 !1 @4 @5 @6 @7 @8 @9 @11");
    // After dll: come the library and the function, each ended by a NUL, then the calling
    // convention, the delay-load byte, the altered-search-path byte and what the summary lists as
    // parameter bytes. Here 03 is stdcall, 01 asks for delay load, 00 leaves the search path alone
    // and 01 00 are the parameter bytes.
    w.import("", "dll:files:helper.dll\0CheckIt\0\x03\x01\x00\x01\x00"s);
    w.import("", "dll:kernel32.dll\0GetTickCount\0\x02\x00\x01"s);
    w.import("REGWRITESTRINGVALUE", "\x01\0\0\0\0"s);
    w.import("EVIL\nLINE", "");
    w.import("", "intf:.\x02\0\0\0"s);
    // Lacks the NULs a DLL declaration needs; it is reported in the summary and does not make the
    // blob unreadable.
    w.import("", std::string("dll:broken", 10));
    // Each variable is a type number and a flag byte; flag 1 adds a name, so one of the two is
    // named.
    w.u32(1).u8(0).u32(2).u8(1).counted("SETTINGS");
    // All tables are written, so the three one-byte bodies can start here, one for each script
    // procedure.
    const uint32_t codeAt = uint32_t(w.bytes.size());
    w.raw("\x09\x09\x09");
    w.patch(main, codeAt);
    w.patch(init, codeAt + 1);
    w.patch(swap, codeAt + 2);

    const inno::CompiledCode code = inno::ReadCompiledCode(w.bytes);
    QCOMPARE(code.types[5].startOffset, 1u);
    QCOMPARE(code.types[10].attributes.size(), size_t(1));
    // Values are kept as Pascal literals, with quotes for a string, while text below holds the
    // bare string.
    QCOMPARE(code.types[10].attributes[0].values, (std::vector<std::string> { "5", "'x'" }));
    QCOMPARE(code.procs[1].attributes[0].text.value_or(""), std::string("InitializeWizard"));

    const std::string text = inno::DescribeCompiledCode(code);
    // !MAIN is not counted, which leaves 2 script procedures. The 6 imports divide into 2 with a
    // complete DLL declaration, 2 with a name, and 2 with neither.
    const QStringList lines = Lines(text);
    const QStringList expected = {
        "Variables: 2 (named: SETTINGS)",
        "Script functions and procedures: 2",
        "  procedure MYINIT <EVENT('InitializeWizard')>  [event InitializeWizard (by attribute)]",
        "  function SWAP(var Integer, array of Integer, array[1..3] of AnsiString, record(Integer, String), "
        "set of 8 elements, IUNKNOWN, class TFOO, array of record of 2 fields): Integer",
        "Functions imported from DLLs: 2",
        "  CheckIt from files:helper.dll (shipped in the installer): stdcall, delay load; parameter bytes 01 00",
        "  GetTickCount from kernel32.dll: cdecl, load with altered search path",
        "Inno Setup support functions called: 2",
        "  EVIL\\x0ALINE",
        "  REGWRITESTRINGVALUE",
        "Other imports: 2",
        "  (unnamed), declaration 69 6E 74 66 3A 2E 02 00 00 00",
        "  malformed DLL import, declaration 64 6C 6C 3A 62 72 6F 6B 65 6E",
    };
    for (const QString &line : expected)
        QVERIFY2(lines.contains(line), qPrintable(line + "\n--- in ---\n" + QString::fromStdString(text)));

    const auto dll = inno::ParseDllImport(code.procs[3].declaration);
    QVERIFY(dll);
    QCOMPARE(dll->dll, std::string("files:helper.dll"));
    QVERIFY(dll->shippedInInstaller());
    QCOMPARE(dll->callingConvention, uint8_t(inno::PsCallingConvention::Stdcall));
}

// Type attributes came with build 21; builds past the newest known are read
// with its layout and say so.
void TestCompiledCode::olderAndNewerBuilds()
{
    Writer old;
    old.header(20, 2, 1, 0);
    // Neither type gets the attribute count that simple() would add; build 20 would read it as
    // part of the next entry.
    old.u8(0x81).counted("BOOLEAN").u8(6);
    const size_t at = old.internal("CHECK", "0 @1");
    old.patch(at, 0);
    QVERIFY(Lines(inno::DescribeCompiledCode(std::string_view(old.bytes)))
                .contains("  function CHECK(Integer): BOOLEAN"));

    const Writer newer = SmallTypes(0, 0, 24);
    const std::string text = inno::DescribeCompiledCode(std::string_view(newer.bytes));
    QVERIFY(text.find("Build number: 24 (newer than 23") != std::string::npos);
    QVERIFY(text.find("Main procedure number: none") != std::string::npos);
}

// Stored text may hold line breaks and be long: each stays on its own line, cut short.
void TestCompiledCode::hostileText()
{
    Writer w = SmallTypes(1);
    w.internal("F\r\nG", "-1", 6);
    const std::string name = "Bad\r\nName" + std::string(300, 'x');
    // Two attributes follow, as flag 4 in the 6 above announces. The character count is 9 + 300 =
    // 309, far over what one line may show.
    w.u32(2).counted("EVENT").u32(1).u32(2).u32(uint32_t(name.size())).raw(Utf16(name));
    w.counted("NOTE").u32(1).u32(2).u32(2).raw(Utf16("\n'"));
    const std::string text = inno::DescribeCompiledCode(std::string_view(w.bytes));
    QVERIFY(text.find('\r') == std::string::npos);
    const QStringList lines = Lines(text);
    // The procedure stands three lines below the heading. value() returns an empty string for an
    // index out of range, so a missing line fails the checks and does not crash.
    const QString line = lines.value(lines.indexOf("Script functions and procedures: 1") + 3);
    QVERIFY2(line.startsWith("  procedure F\\x0D\\x0AG <EVENT('Bad#13#10Namexxx"), qPrintable(line));
    QVERIFY2(line.contains("xxx'...)> <NOTE('#10''')>  [event Bad#13#10Namexxx"), qPrintable(line));
    QVERIFY2(line.endsWith("xxx... (by attribute)]"), qPrintable(line));
    QVERIFY(line.size() < 600);
}

void TestCompiledCode::bigScriptIsCapped()
{
    constexpr uint32_t count = 3000;
    Writer w = SmallTypes(count + 1);
    std::string many = "-1";
    for (int i = 0; i < 100; ++i)
        many += " @1";
    w.patch(w.internal("MANY", many), 0);
    // Five digits with leading zeros make the sorted order the numeric one, so with 2000 names
    // listed the last is F01999 and 1000 remain.
    for (uint32_t i = 0; i < count; ++i)
        w.import(QStringLiteral("F%1").arg(i, 5, 10, QLatin1Char('0')).toStdString(), "\0\0"s);
    const std::string text = inno::DescribeCompiledCode(std::string_view(w.bytes));
    QVERIFY(text.find("Inno Setup support functions called: 3000") != std::string::npos);
    QVERIFY(text.find("  F01999\n  ... and 1000 more, not listed\n") != std::string::npos);
    QVERIFY(text.find("F02000") == std::string::npos);
    QVERIFY(text.find("  procedure MANY(Integer, ") != std::string::npos);
    // Of 100 parameters 64 are written out, which leaves 36.
    QVERIFY(text.find(", Integer, ... 36 more)\n") != std::string::npos);
}

void TestCompiledCode::exportDeclarations_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("decoded"); // result, then v/r per parameter and its type
    QTest::newRow("procedure") << "-1" << true << "-";
    QTest::newRow("function") << "28 @11" << true << "28 v11";
    QTest::newRow("var") << "-1 !17 @3" << true << "- r17 v3";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("no type") << "28 @" << false << "";
    QTest::newRow("unknown mode") << "28 #1" << false << "";
    // 2^32, one more than an unsigned 32-bit type number can hold.
    QTest::newRow("overflow") << "4294967296" << false << "";
    QTest::newRow("double space") << "28  @1" << false << "";
    QTest::newRow("trailing space") << "28 " << false << "";
}

void TestCompiledCode::exportDeclarations()
{
    QFETCH(QString, declaration);
    QFETCH(bool, valid);
    QFETCH(QString, decoded);
    const auto signature = inno::ParseExportDeclaration(declaration.toStdString());
    QCOMPARE(bool(signature), valid);
    if (!signature)
        return;
    QString got = signature->result ? QString::number(*signature->result) : QStringLiteral("-");
    for (const inno::PsParameter &p : signature->parameters)
        got += QStringLiteral(" %1%2").arg(p.isVar ? 'r' : 'v').arg(p.type);
    QCOMPARE(got, decoded);
}

void TestCompiledCode::damaged_data()
{
    QTest::addColumn<QByteArray>("blob");
    QTest::addColumn<QString>("error");
    const auto row = [](const char *name, const std::string &blob, const char *error) {
        QTest::newRow(name) << QByteArray(blob.data(), qsizetype(blob.size())) << QString::fromUtf8(error);
    };
    row("empty", "", "compiled code header at offset 0: the compiled code is empty");
    row("short header", "IFPS\x17", "compiled code header at offset 0: needs 28 bytes, the blob has 5");
    row("signature", Writer().header(23, 0, 0, 0).bytes.replace(0, 4, "MZ\x01\x02"),
        "compiled code signature at offset 0: \"MZ\\x01\\x02\" is not IFPS");
    row("too old", Writer().header(11, 0, 0, 0).bytes, "build 11 is older than every layout");
    // 2147483648 types of at least 5 bytes, a base type and an attribute count, make 10737418240.
    // The product does not fit in 32 bits.
    row("forged type count", Writer().header(23, 0x80000000u, 0, 0).bytes,
        "compiled code counts at offset 8: 2147483648 types, 0 procedures and 0 variables need at least "
        "10737418240 bytes, 0 follow the header");
    row("forged procedure count", SmallTypes(0xFFFFFFFFu).bytes, "4294967295 procedures");
    row("forged variable count", SmallTypes(0, 0x40000000u).bytes, "1073741824 variables");
    row("main out of range", Writer().header(23, 0, 0, 0, 0).bytes,
        "compiled code main procedure number at offset 20: 0 out of range (0 procedures)");
    {
        Writer w;
        w.header(23, 1, 0, 0).u8(11).u32(0x7FFFFFFF).u32(0);
        row("forged record field count", w.bytes,
            "compiled code type 0 of 1, record field count at offset 29: 2147483647 entries of at least 4 bytes "
            "cannot fit in the 4 bytes left");
    }
    {
        Writer w;
        w.header(23, 1, 0, 0).u8(25).u32(0xFFFFFFF0u).raw("TFOO").u32(0);
        row("absurd class name length", w.bytes,
            "compiled code type 0 of 1, class name at offset 29: length 4294967280 but 8 bytes left");
    }
    {
        Writer w;
        // The first type fills 28 to 32 and the array's base type is at 33, so the bad number is
        // at 34.
        w.header(23, 2, 0, 0).simple(6).u8(12).u32(7).u32(0);
        row("array element type out of range", w.bytes,
            "compiled code type 1 of 2, array element type at offset 34: type number 7 out of range (2 types)");
    }
    {
        Writer w;
        w.header(23, 1, 0, 0).u8(99).u32(0);
        row("unknown base type", w.bytes,
            "compiled code type 0 of 1, base type at offset 28: unknown base type 99");
    }
    {
        Writer w;
        w.header(23, 1, 0, 0).u8(6).u32(0x10000000u).raw(std::string(16, '\0'));
        row("forged attribute count", w.bytes, "attribute count at offset 29: 268435456 entries");
    }
    {
        Writer w;
        // An attribute may use only types read before the one it belongs to, so type 0 cannot name
        // itself. The type number is at 42: base type at 28, attribute count at 29, the name at 33
        // to 37, value count at 38.
        w.header(23, 1, 0, 0).u8(6).u32(1).counted("A").u32(1).u32(0).u32(0);
        row("attribute of its own type", w.bytes,
            "attribute field type at offset 42: type number 0 out of range (0 types defined before it)");
    }
    {
        Writer w = SmallTypes(1);
        // Flags at 54, code offset at 55; name and declaration bring the blob to 74 bytes, so code
        // at 100 is past the end.
        w.u8(2).u32(100).u32(50).counted("F").counted("-1");
        row("code outside the blob", w.bytes,
            "compiled code procedure 0 of 1, code at offset 55: code at offset 100, 50 bytes long, lies outside "
            "the 74-byte blob");
    }
    {
        Writer w = SmallTypes(1);
        w.u8(2).u32(0).u32(0xFFFFFFFFu).counted("F").counted("-1");
        row("code length wraps", w.bytes, "code at offset 0, 4294967295 bytes long, lies outside");
    }
    {
        Writer w = SmallTypes(1);
        // Types 0 to 2 exist, so 3 is the first number out of range. The declaration starts at 54
        // + 9 + 5 = 68.
        w.u8(2).u32(0).u32(1).counted("F").counted("0 @1 !3");
        row("parameter type out of range", w.bytes,
            "compiled code procedure 0 of 1, export declaration at offset 68: type number 3 out of range (3 types)");
    }
    {
        Writer w = SmallTypes(1);
        w.u8(3).u8(200).raw("SHORT");
        row("import name past the end", w.bytes, "import name at offset 56: needs 200 bytes, 5 left");
    }
    {
        Writer w = SmallTypes(0, 1);
        w.u32(3).u8(0);
        row("variable type out of range", w.bytes,
            "compiled code variable 0 of 1, type at offset 54: type number 3 out of range (3 types)");
    }
    {
        Writer w = SmallTypes(1);
        w.u8(6).u32(0).u32(1).counted("F").counted("-1");
        // The string needs two bytes per character, 2 GiB here.
        w.u32(1).counted("EVENT").u32(1).u32(2).u32(0x40000000u);
        row("attribute string past the end", w.bytes, "1073741824 UTF-16 characters but 0 bytes left");
    }
}

void TestCompiledCode::damaged()
{
    QFETCH(QByteArray, blob);
    QFETCH(QString, error);
    const QString got = ErrorOf(blob.toStdString());
    QVERIFY2(got.contains(error), qPrintable("got: " + got));
}

// Cut anywhere, a real blob must be refused, never read past its end.
void TestCompiledCode::everyTruncationFails()
{
    for (const char *version : { "5.5.1", "6.6.1" }) {
        const QString installer = SharedDir + QStringLiteral("/%1/features-%1.exe").arg(version);
        if (!HaveFixture(installer))
            continue;
        const std::string blob = Blob(installer);
        QVERIFY(!blob.empty());
        // Tries each prefix from no bytes to all but the last; the whole blob, which must be
        // readable, is not among them.
        for (size_t size = 0; size < blob.size(); ++size) {
            const QString got = ErrorOf(blob.substr(0, size));
            QVERIFY2(got.startsWith("compiled code "),
                qPrintable(QStringLiteral("%1 bytes: %2").arg(size).arg(got)));
        }
    }
}

QTEST_GUILESS_MAIN(TestCompiledCode)
#include "tst_compiledcode.moc"
