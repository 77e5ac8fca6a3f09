// The [Code] stubs made from a compiled script's tables: declarations as the
// compiled code records them, the default bodies, and what is left out.
#include "code/CodeStubs.h"

#include <QtTest>

namespace {

inno::PsType Type(inno::PsBaseType base, const char *name = "")
{
    inno::PsType type;
    type.base = base;
    type.exportName = name;
    return type;
}

inno::PsProc Script(const char *name, const char *declaration)
{
    inno::PsProc proc;
    proc.flags = 2;
    proc.name = name;
    proc.declaration = declaration;
    return proc;
}

inno::PsProc WithEvent(inno::PsProc proc, const char *event)
{
    inno::PsAttribute attribute;
    attribute.name = "EVENT";
    attribute.values = { std::string("'") + event + "'" };
    attribute.text = event;
    proc.flags |= 4;
    proc.attributes.push_back(attribute);
    return proc;
}

inno::CompiledCode Sample()
{
    using B = inno::PsBaseType;
    inno::CompiledCode code;
    code.types = { Type(B::U8, "BOOLEAN"), Type(B::UnicodeString), Type(B::S32), Type(B::U8, "TSETUPSTEP"),
        Type(B::Record, "TMYREC"), Type(B::String), Type(B::Class, "TWIZARDPAGE"), Type(B::Array),
        Type(B::U8, "TMYMODE"), Type(B::Array, "TARRAYOFSTRING") };
    code.types[6].className = "TWIZARDPAGE";
    code.types[7].elementType = 1;
    code.types[9].elementType = 1;
    inno::PsProc log;
    log.flags = 1;
    log.name = "LOG";
    code.procs = { Script("!MAIN", "-1"), Script("WANTX", "0"), Script("SHOULDSKIPPAGE", "0 @2"),
        Script("CHECKPASSWORD", "0 @1"), Script("CURSTEPCHANGED", "-1 @3"), Script("USESREC", "-1 @4"),
        WithEvent(Script("MYINIT", "-1"), "InitializeWizard"), log,
        Script("CANCELBUTTONCLICK", "-1 @2 !0 !0"), Script("GETNAMES", "9 @7 @8 @5 @6"), Script("9X", "-1"),
        WithEvent(Script("ONSOMETHING", "-1"), "SomethingNew"), Script("NEEDRESTART", "0"),
        Script("HELPER", "1 @1") };
    code.mainProc = 0;
    return code;
}

QStringList Lines(const std::vector<std::string> &lines)
{
    QStringList out;
    for (const std::string &line : lines)
        out << QString::fromStdString(line);
    return out;
}

} // namespace

class TestCodeStubs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unicodeScript();
    void ansiScript();
};

// Entries' spellings and event names win over the stored upper case; Boolean
// results are True except where setup's own default is False; var and open
// array parameters, registered and class types are kept; the main block,
// imports, the password and serial checks, events we do not know and types
// only the script could declare are left out.
void TestCodeStubs::unicodeScript()
{
    const QStringList got = Lines(inno::CodeStubs(Sample(), true, { "WantX", "and" }));
    const QStringList expected = {
        "function WantX: Boolean;", "begin", "  Result := True;", "end;", "",
        "function ShouldSkipPage(Param1: Integer): Boolean;", "begin", "  Result := False;", "end;", "",
        "procedure CurStepChanged(Param1: TSetupStep);", "begin", "end;", "",
        "<event('InitializeWizard')>", "procedure MYINIT;", "begin", "end;", "",
        "procedure CancelButtonClick(Param1: Integer; var Param2: Boolean; var Param3: Boolean);", "begin", "end;",
        "",
        "function GETNAMES(Param1: array of String; Param2: Byte; Param3: AnsiString; Param4: TWIZARDPAGE): "
        "TArrayOfString;",
        "begin", "end;", "",
        "function NeedRestart: Boolean;", "begin", "  Result := False;", "end;", "",
        "function HELPER(Param1: String): String;", "begin", "end;",
    };
    QCOMPARE(got, expected);
}

// In an ANSI build String is AnsiString, and UnicodeString is spelled so.
void TestCodeStubs::ansiScript()
{
    const QStringList got = Lines(inno::CodeStubs(Sample(), false, {}));
    QVERIFY(got.contains("function GETNAMES(Param1: array of UnicodeString; Param2: Byte; Param3: String; "
                         "Param4: TWIZARDPAGE): TArrayOfString;"));
    QVERIFY(got.contains("function HELPER(Param1: UnicodeString): UnicodeString;"));
    QVERIFY(got.contains("function WANTX: Boolean;"));
}

QTEST_GUILESS_MAIN(TestCodeStubs)
#include "tst_codestubs.moc"
