// Writes into the destination directory without ever leaving it: every
// directory below it is opened with O_NOFOLLOW, so a symbolic link planted
// inside the destination is refused rather than followed.
#pragma once

#include <QString>
#include <QStringList>

class SafeDestination {
public:
    SafeDestination() = default;
    ~SafeDestination();
    SafeDestination(const SafeDestination &) = delete;
    SafeDestination &operator=(const SafeDestination &) = delete;

    // Creates the directory when missing and opens it.
    bool open(const QString &directory, QString *error);
    QString directory() const { return m_directory; }

    // A private, empty directory inside the destination (same file system, so
    // finished files can be renamed into place); removed by the destructor.
    QString makeStagingDir(QString *error);

    enum Outcome { Placed, Replaced, Exists, Failed };
    // Moves (or copies, across file systems) `sourceFile` to the relative
    // target made of `components`. Without `overwrite` an existing target is
    // kept. The source is consumed when placed.
    Outcome place(const QStringList &components, const QString &sourceFile, bool overwrite, QString *reason);

private:
    int openDirs(const QStringList &dirs, QString *reason);
    void removeStaging();

    QString m_directory;
    QString m_staging;
    int m_fd = -1;
};
