// What the tool needs from an engine that reads installers. The command line,
// mask matching, placement and output sit above this interface, so another
// engine (a native reader) can take innoextract's place.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct SetupEntry {
    QString path;          // as the installer stores it: "{app}\docs\a.txt"
    qint64 size = -1;
    bool sizeExact = true; // false when the engine gives a rounded size only
    QString language;      // empty for every language
    bool encrypted = false;
};

struct SetupSummary {
    QString name;
    QString dataVersion;   // as the engine reports it
    QStringList languages; // "code: Name"
    bool passworded = false;
};

enum class EngineStatus {
    Ok,
    NotInstalled,  // the engine program cannot be started
    Unsupported,   // the setup's format is one the engine does not know
    Unreadable,    // not an installer, damaged, or parts missing
    WrongPassword,
    Failed,        // anything else (I/O, ...)
};

// Receives the results of an extraction or a test, entry by entry.
class EngineSink {
public:
    virtual ~EngineSink() = default;
    // An empty directory in which the engine may put complete files.
    virtual QString stagingDir(QString *error) = 0;
    // The entry's data is complete in `file` (empty for a test: checked).
    virtual void entryDone(int entry, const QString &file) = 0;
    virtual void entryFailed(int entry, const QString &reason) = 0;
    // The engine offers a whole folder holding exactly these entries at these
    // relative paths; true when the sink took it (the entries are done).
    virtual bool takeFolder(const QString &folder, const QList<int> &entries, const QStringList &relativePaths)
    {
        Q_UNUSED(folder);
        Q_UNUSED(entries);
        Q_UNUSED(relativePaths);
        return false;
    }
};

class UnpackEngine {
public:
    virtual ~UnpackEngine() = default;

    virtual QString name() const = 0;
    // The engine's own statement of the versions it reads, one item a line.
    virtual EngineStatus supportedVersions(QStringList *lines) = 0;
    enum class Purpose { Browse, Unpack }; // Unpack: extract() or test() will follow
    // Reads the setup's headers; entries() and summary() are valid after Ok.
    virtual EngineStatus open(const QString &setupFile, const QString &password, bool hasPassword,
        Purpose purpose) = 0;
    virtual SetupSummary summary() const = 0;
    virtual QList<SetupEntry> entries() const = 0;
    // A hint given before open(): every entry is likely to be extracted into
    // `stagingDir`, so an engine may start at once. extract() uses that work.
    virtual void prefetchAll(const QString &setupFile, const QString &password, bool hasPassword,
        const QString &stagingDir)
    {
        Q_UNUSED(setupFile);
        Q_UNUSED(password);
        Q_UNUSED(hasPassword);
        Q_UNUSED(stagingDir);
    }
    // Writes the chosen entries (indexes into entries()) through the sink.
    virtual EngineStatus extract(const QList<int> &chosen, EngineSink &sink) = 0;
    // Verifies the chosen entries without writing them.
    virtual EngineStatus test(const QList<int> &chosen, EngineSink &sink) = 0;
    // Embedded files: license and info texts, the compiled script.
    virtual bool canProduceEmbeddedFiles() const = 0;

    // The engine's own warnings and errors since the last call, to pass on.
    QStringList takeMessages()
    {
        QStringList result;
        result.swap(m_messages);
        return result;
    }

protected:
    void addMessages(const QStringList &lines)
    {
        for (const QString &line : lines) {
            if (!line.trimmed().isEmpty())
                m_messages.append(line);
        }
    }

private:
    QStringList m_messages;
};
