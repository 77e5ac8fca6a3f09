/*
 * Keeps one process-wide record of the program's folder, file name and base name. The getters for
 * these go through initialisedState(), which fills the record on first use once a QCoreApplication
 * exists. The sub-folder shares the record but is read and set without triggering that.
 */
#include "util/InitProg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

struct State {
    bool initialised = false;
    ProgramValues values;
    QString subDir;
};

State &state()
{
    static State s;
    return s;
}

const State &initialisedState()
{
    State &s = state();
    if (!s.initialised && QCoreApplication::instance())
        InitProgramValues();
    return s;
}

} // namespace

ProgramValues ProgramValuesFromPath(const QString &programPath, const PathRules &rules)
{
    ProgramValues v;
    const qsizetype last = programPath.lastIndexOf(rules.delimiter);
    const QString name = programPath.mid(last + 1);
    // The folder keeps its delimiter. Without one, last is -1: mid(0) takes the whole text as the
    // name and the folder stays empty.
    v.dir = last < 0 ? QString() : programPath.left(last + 1);
    v.baseName = DelExt(name, rules);
    v.fileName = name;
    return v;
}

QString ProgramDir()
{
    return initialisedState().values.dir;
}

QString ProgramBaseName()
{
    return initialisedState().values.baseName;
}

QString ProgramFileName()
{
    return initialisedState().values.fileName;
}

QString ProgramSubDir()
{
    return state().subDir;
}

void SetProgramSubDir(const QString &subDir)
{
    state().subDir = subDir;
}

void InitProgramValues(const QString &programPath)
{
    QString path = programPath;
    if (path.isEmpty() && QCoreApplication::instance())
        path = QCoreApplication::applicationFilePath();
    // The flag stays false here, so a later getter tries again.
    if (path.isEmpty())
        return;
    // A relative argv[0] would make ProgramDir depend on later directory changes.
    path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    State &s = state();
    s.values = ProgramValuesFromPath(path);
    s.initialised = true;
}

void SetProgramValuesForTest(const QString &dir, const QString &baseName, const QString &subDir)
{
    State &s = state();
    // Stored unchanged, so the caller supplies the trailing delimiter.
    s.values.dir = dir;
    s.values.baseName = baseName;
    s.values.fileName.clear();
    s.subDir = subDir;
    s.initialised = true;
}
