/*
 * Reads one run record: the strings, then the packed numbers, then the options set. Three things
 * depend on the data version: the OnLog string, the bitness field and the layout of the options
 * bits, which OptionsLayout picks. Since no field is tagged, a wrong choice in any of them
 * misaligns the rest of this record and the records that follow.
 */
#include "RunEntry.h"

#include <iterator>

namespace inno {

namespace {

using RO = RunOption;

// Kept in the order of RunOption, not in the order of any stored layout.
constexpr const char *RunOptionNames[] = { "roShellExec", "roSkipIfDoesntExist", "roPostInstall",
    "roUnchecked", "roSkipIfSilent", "roSkipIfNotSilent", "roHideWizard", "roRun32Bit", "roRun64Bit",
    "roRunAsOriginalUser", "roDontLogParameters", "roLogOutput" };
constexpr const char *RunWaitNames[] = { "rwWaitUntilTerminated", "rwNoWait", "rwWaitUntilIdle" };

// Array index equals stored bit, so RunAsOriginalUser is bit 9 here.
constexpr RO OptionsV5_4_2[]
    = { RO::ShellExec, RO::SkipIfDoesntExist, RO::PostInstall, RO::Unchecked, RO::SkipIfSilent,
          RO::SkipIfNotSilent, RO::HideWizard, RO::Run32Bit, RO::Run64Bit, RO::RunAsOriginalUser };
constexpr RO OptionsV6_1_0[] = { RO::ShellExec, RO::SkipIfDoesntExist, RO::PostInstall, RO::Unchecked,
    RO::SkipIfSilent, RO::SkipIfNotSilent, RO::HideWizard, RO::Run32Bit, RO::Run64Bit, RO::RunAsOriginalUser,
    RO::DontLogParameters };
// LogOutput is bit 11, the twelfth flag, so the set still fits in two bytes.
constexpr RO OptionsV6_3_0[] = { RO::ShellExec, RO::SkipIfDoesntExist, RO::PostInstall, RO::Unchecked,
    RO::SkipIfSilent, RO::SkipIfNotSilent, RO::HideWizard, RO::Run32Bit, RO::Run64Bit, RO::RunAsOriginalUser,
    RO::DontLogParameters, RO::LogOutput };
// 7.0.0.3: without roRun32Bit/roRun64Bit, later bits move down by 2.
constexpr RO OptionsV7_0_0_3[]
    = { RO::ShellExec, RO::SkipIfDoesntExist, RO::PostInstall, RO::Unchecked, RO::SkipIfSilent,
          RO::SkipIfNotSilent, RO::HideWizard, RO::RunAsOriginalUser, RO::DontLogParameters, RO::LogOutput };

SetLayout<RO> OptionsLayout(const DataVersion &v)
{
    if (v.below(6, 1, 0))
        return Layout(OptionsV5_4_2);
    if (v.below(6, 3, 0))
        return Layout(OptionsV6_1_0);
    if (v.below(7, 0, 0, 3))
        return Layout(OptionsV6_3_0);
    return Layout(OptionsV7_0_0_3);
}

} // namespace

const char *Name(RunOption flag)
{
    return NameIn(RunOptionNames, flag);
}
const char *Name(RunWait value)
{
    return NameIn(RunWaitNames, value);
}

void RunEntry::read(RecordReader &r)
{
    const DataVersion &v = r.version();

    name = r.string("Name");
    parameters = r.string("Parameters");
    workingDir = r.string("WorkingDir");
    runOnceId = r.string("RunOnceId");
    statusMsg = r.string("StatusMsg");
    verb = r.string("Verb");
    description = r.string("Description");
    components = r.string("Components");
    tasks = r.string("Tasks");
    languages = r.string("Languages");
    check = r.string("Check");
    afterInstall = r.string("AfterInstall");
    beforeInstall = r.string("BeforeInstall");
    if (v.atLeast(7, 0, 0, 1))
        onLog = r.string("OnLog");

    minVersion = r.windowsVersion("MinVersion");
    onlyBelowVersion = r.windowsVersion("OnlyBelowVersion");
    showCmd = r.i32("ShowCmd");
    // The number of names is the number of accepted values, 0 to 2.
    wait = ReadEnum<RunWait>(r, std::size(RunWaitNames), "Wait");
    if (v.atLeast(7, 0, 0, 3))
        bitness = ReadBitness(r);
    options = ReadSet(r, OptionsLayout(v), "Options");
}

} // namespace inno
