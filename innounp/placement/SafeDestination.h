// Writes into the destination directory without ever leaving it: every
// directory below it is opened with O_NOFOLLOW, so a symbolic link planted
// inside the destination is refused rather than followed. Paths keep bytes
// that are not UTF-8 (util/RawNames.h) and are opened by those bytes.
#pragma once

#include <QHash>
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
    // True when the directory was missing or empty: nothing can be in the way.
    bool startedEmpty() const { return m_startedEmpty; }
    // True when something (a link too) is at the relative target made of `components`.
    bool holds(const QStringList &components) const;
    // Removes the directory again when open() created it and it is still empty.
    void discardIfCreated();

    // A private, empty directory inside the destination (same file system, so
    // finished files can be renamed into place); removed by the destructor.
    QString makeStagingDir(QString *error);

    enum Outcome { Placed, Replaced, Exists, Failed };
    // Moves (or copies, across file systems) `sourceFile` to the relative
    // target made of `components`. Without `overwrite` an existing target is
    // kept. The source is consumed when placed.
    Outcome place(const QStringList &components, const QString &sourceFile, bool overwrite, QString *reason);

    // Moves a whole folder to a new top-level name; an existing name is kept.
    Outcome placeFolder(const QString &name, const QString &sourceDir, QString *reason);

private:
    int openDirs(const QStringList &dirs, QString *reason);
    void removeStaging();

    QString m_directory;
    QString m_staging;
    int m_fd = -1;
    bool m_created = false;
    bool m_startedEmpty = false;
    // Folders below the destination already opened without following links,
    // by relative path; owned here.
    QHash<QString, int> m_dirFds;
};
