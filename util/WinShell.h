// The user's special folders and the per-user folders derived from them,
// link targets, and deletion, copying and moving of files and folders
// (optionally into the desktop's recycle bin / trash). On Linux the special
// folders come from the XDG base directories, links are symbolic links and the
// recycle bin is the freedesktop trash.
#pragma once

#include <QString>

class QObject;

// Special folder identifiers (the Windows CSIDL values).
inline constexpr int ShellFolderPersonal = 5;      // documents
inline constexpr int ShellFolderAppData = 26;      // per-user application data
inline constexpr int ShellFolderProgramFiles = 38; // installed programs

// File-operation flags (the Windows FOF_/FOFX_ values).
namespace ShellOp {
inline constexpr unsigned MultiDestFiles = 0x1;
inline constexpr unsigned Silent = 0x4;
inline constexpr unsigned NoConfirmation = 0x10;
inline constexpr unsigned AllowUndo = 0x40;
inline constexpr unsigned SimpleProgress = 0x100;
inline constexpr unsigned NoConfirmMkDir = 0x200;
inline constexpr unsigned NoErrorUi = 0x400;
inline constexpr unsigned NoConnectedElements = 0x2000;
inline constexpr unsigned EarlyFailure = 0x100000;

// Operation codes.
inline constexpr int Move = 1;
inline constexpr int Copy = 2;
inline constexpr int Delete = 3;
} // namespace ShellOp

// Failure codes, the Windows error numbers so that callers see the same values
// everywhere. `FileOperation` returns them as they are; the status codes of the
// *Ex functions and `ReadShellLink` are their negative COM form (ShellStatus).
namespace ShellError {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int AccessDenied = 5;
inline constexpr int GenericFailure = 31;
inline constexpr int InvalidParameter = 87;
inline constexpr int DiskFull = 112;
inline constexpr int DirNotEmpty = 145;
inline constexpr int Busy = 170;
inline constexpr int AlreadyExists = 183;
} // namespace ShellError

// 0 stays 0 (success); an error number becomes a negative status.
constexpr int ShellStatus(int error)
{
    return error == 0 ? 0 : static_cast<int>(0x80070000u | (static_cast<unsigned>(error) & 0xFFFFu));
}
// Status of a link file that exists but is no link.
inline constexpr int ShellStatusFail = static_cast<int>(0x80004005u);

// The folder's path without trailing delimiter, empty when unknown.
QString ShellFolderPath(int folderId);
QString AppDataFolder();
QString PersonalFolder();

// The application-data folder with a trailing delimiter followed by `subFolder`;
// with `create` the folder is made with its missing parents. ProgramDir()
// when there is no application-data folder or it cannot be created.
QString UserAppFolder(const QString &subFolder, bool create);

// The application folder (UserAppFolder of ProgramSubDir()), the documents
// folder and the program-files folder, the last two always ending with a
// delimiter (a lone delimiter when the folder is unknown).
void InitUserFolders(QString &appFolder, QString &userFolder, QString &progFolder, bool create);

// Reads a link file. Status: 2 when the link file does not exist (outputs stay
// empty), negative on failure, 0 otherwise. On Linux a link is a symbolic link:
// the target is its absolute target path; the other outputs stay empty.
int ReadShellLink(const QString &linkFile, QString &target, QString &arguments,
                  QString &workingDir, QString &description, bool &runAsAdmin);
bool GetShellLink(const QString &linkFile, QString &target, QString &arguments,
                  QString &workingDir, QString &description);

// Deletes, copies or moves `source`. Copy and move put it at `destination`
// (the destination's folder must exist; its last component is the new name).
// Returns 0 or a negative status. `owner` is the window the platform may
// parent its progress or error UI to; it may be null.
int FileOperationEx(QObject *owner, const QString &source, const QString &destination,
                    unsigned flags, int operation);
// Deletes a folder (with AllowUndo: into the trash); its contents go with it.
int DeleteDirEx(QObject *owner, const QString &folder, bool allowUndo, bool silent);

// As FileOperationEx, but an existing destination folder receives the source
// under its own name, and the result is 0 or a positive error number.
// Only the low 16 flag bits count.
int FileOperation(QObject *owner, const QString &source, const QString &destination,
                  unsigned flags, int operation, const QString &progressTitle);
int DeleteDir(QObject *owner, const QString &folder, const QString &progressTitle,
              bool allowUndo, bool silent);

struct TDeleteCounters {
    unsigned directories = 0;
    unsigned files = 0;
    unsigned failures = 0;
};

// Deletes base/sub with everything below it, counting what went and what
// failed; base itself only with deleteBase. Read-only files go too. The same
// rules as the shell deletion: a symbolic link (the chosen one too) is
// removed as a link and never followed; another file system mounted inside is
// left alone and counted as a failure; the root, a mount point or a relative
// path is refused (one failure). A folder that keeps one of its files is not
// tried. A path that does not exist changes nothing.
void DeleteTree(const QString &base, const QString &sub, bool deleteBase, TDeleteCounters &counters);
