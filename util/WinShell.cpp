/*
 * Derives the per-user folders from the special folders and turns two kinds of folder deletion
 * into flag sets for the general file operations. Folder lookup, link reading and the deletion
 * itself are left to the platform's functions. ProgramDir() stands in when the per-user folder
 * cannot be had.
 */
#include "util/WinShell.h"

#include <QDir>

#include "util/InitProg.h"
#include "util/PathUtils.h"

namespace {

// Unlike DirWithDelimiter, an empty folder becomes a lone delimiter.
QString withDelimiter(const QString &folder)
{
    const QChar delimiter = NativePathRules().delimiter;
    return folder.endsWith(delimiter) ? folder : folder + delimiter;
}

} // namespace

QString AppDataFolder()
{
    return ShellFolderPath(ShellFolderAppData);
}

QString PersonalFolder()
{
    return ShellFolderPath(ShellFolderPersonal);
}

QString UserAppFolder(const QString &subFolder, bool create)
{
    const QString appData = AppDataFolder();
    // Without this test an empty folder would become a lone delimiter and `subFolder` would land
    // directly below the root.
    if (appData.isEmpty())
        return ProgramDir();
    const QString folder = withDelimiter(appData) + subFolder;
    if (create && !QDir().mkpath(folder))
        return ProgramDir();
    return folder;
}

void InitUserFolders(QString &appFolder, QString &userFolder, QString &progFolder, bool create)
{
    appFolder = UserAppFolder(ProgramSubDir(), create);
    userFolder = withDelimiter(PersonalFolder());
    progFolder = withDelimiter(ShellFolderPath(ShellFolderProgramFiles));
}

bool GetShellLink(const QString &linkFile, QString &target, QString &arguments,
                  QString &workingDir, QString &description)
{
    bool runAsAdmin = false;
    // A status of 2, for a missing link file, also gives true; `target` is empty then.
    return ReadShellLink(linkFile, target, arguments, workingDir, description, runAsAdmin) >= 0;
}

int DeleteDirEx(QObject *owner, const QString &folder, bool allowUndo, bool silent)
{
    unsigned flags = ShellOp::NoConnectedElements;
    if (allowUndo)
        flags |= ShellOp::AllowUndo;
    if (silent)
        flags |= ShellOp::Silent | ShellOp::NoConfirmation | ShellOp::NoConfirmMkDir
                 | ShellOp::NoErrorUi | ShellOp::EarlyFailure;
    // The result is 0 or a negative status, while DeleteDir gives a positive error number.
    return FileOperationEx(owner, DirWithDelimiter(folder), QString(), flags, ShellOp::Delete);
}

int DeleteDir(QObject *owner, const QString &folder, const QString &progressTitle,
              bool allowUndo, bool silent)
{
    // Confirmation is off here even when `silent` is false, unlike in DeleteDirEx.
    unsigned flags = ShellOp::MultiDestFiles | ShellOp::NoConfirmation | ShellOp::NoConnectedElements;
    if (allowUndo)
        flags |= ShellOp::AllowUndo;
    if (silent)
        flags |= ShellOp::Silent | ShellOp::NoConfirmation | ShellOp::NoConfirmMkDir | ShellOp::NoErrorUi;
    // EarlyFailure would have no effect here, as FileOperation keeps only the low 16 flag bits.
    return FileOperation(owner, folder, QString(), flags, ShellOp::Delete, progressTitle);
}
