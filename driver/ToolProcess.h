// Platform side of starting the unpack tool: turning the argument list into
// what is actually started, finding why a start failed, and ending the tool
// together with everything it started.
#pragma once

#include <QString>
#include <QStringList>

class QProcess;

struct TToolLaunch {
    QString Program;
    QStringList Arguments;
    int ErrorCode = 0;     // non-zero: do not start; SystemErrorText applies
    QString ErrorMessage;  // set instead of ErrorCode for our own reasons
};

// `args` is the split command line, the tool first.
TToolLaunch PrepareToolLaunch(const QStringList &args);

// Sets the process up to run in a process group of its own, with standard
// error on the null device, and standard input there too unless the caller
// writes to it. Names with bytes that are not UTF-8 reach the tool as they are.
// Its environment (the caller's, else the program's) gets LANGUAGE set to the
// window's language, so that our tool speaks it.
void ConfigureToolProcess(QProcess &process, const TToolLaunch &launch, bool withInput);

// The error code for a start that failed although PrepareToolLaunch found
// nothing wrong.
int StartFailureCode(const TToolLaunch &launch);

// Ends the tool's whole process group at once.
void KillToolProcessGroup(QProcess &process);

// How long a stopped tool may take to clean up before it is killed.
constexpr int ToolStopGraceMs = 5000;

// Asks the tool's whole process group to end (SIGTERM: our tool removes its
// partial files and exits 128 + 15) and kills the group when the tool is
// still running after `graceMs`. Returns at once; QProcess::finished tells
// when the tool has ended. Calling it again does not restart the grace time.
void StopToolProcess(QProcess &process, int graceMs = ToolStopGraceMs);
