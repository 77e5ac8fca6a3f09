// What the tool needs from an engine that reads installers. The command line,
// mask matching, placement and output sit above this interface, so another
// engine (a native reader) can take innoextract's place.
// Paths of files on disk are QStrings that keep bytes which are not UTF-8
// (util/RawNames.h); BytesOfName() gives the bytes to open.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct SetupEntry {
    QString path;          // as the installer stores it: "{app}\docs\a.txt"
    qint64 size = -1;
    bool sizeExact = true; // false when the engine gives a rounded size only
    QString language;      // empty for every language
    bool encrypted = false;
    QDateTime time;        // invalid when unknown; shown as given
    bool external = false; // not inside the installer: listed, never extracted or tested
    // A default installation writes it: of several entries with one name, the
    // last such one is what Inno Setup leaves installed.
    bool installedByDefault = true;
    // Made by the engine from the headers (install_script.iss, embedded\...),
    // not stored as a file: nothing to decode, always complete.
    bool embedded = false;
};

struct SetupSummary {
    QString name;
    QString dataVersion;   // as the engine reports it
    QStringList languages; // "code: Name"
    // The same languages with what -l adds: "en: English, ID 0x0409, code page 1252"
    QStringList languageDetails;
    bool passworded = false;
    // General information; empty when the engine cannot tell.
    QString appVersion;
    QString publisher;
    QString releaseRange;  // Inno Setup releases that write this format: "6.4.0 – 6.4.1"
    QString compression;   // "LZMA2", "zlib", ...
    bool solid = false;    // meaningful with a compression only
    QString architecture;  // "x64 compatible", ...
    QString privileges;    // "admin", "lowest", ...
    QString encryption;    // "none", "files (ARC4)", "files (XChaCha20)", "full (XChaCha20)"
};

// The setup file as the tool opened it.
struct SetupFile {
    int fd = -1;     // open for reading, owned by the tool, valid while the engine works
    QByteArray path; // the exact bytes given, for an engine that opens it again
                     // or looks for its parts (.bin files) beside it
};

enum class EngineStatus {
    Ok,
    NotInstalled,  // the engine program cannot be started
    Unsupported,   // the setup's format is one the engine does not know
    Unreadable,    // not an installer, damaged, or parts missing
    WrongPassword,
    NeedPassword,  // the headers are encrypted: listing needs the password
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
    // One line telling how to get the engine when open() or supportedVersions()
    // gave NotInstalled.
    virtual QString missingEngineHint() const
    {
        return QStringLiteral("The %1 engine is not available.").arg(name());
    }
    // The engine's own statement of the versions it reads, one item a line.
    virtual EngineStatus supportedVersions(QStringList *lines) = 0;
    enum class Purpose { Browse, Unpack }; // Unpack: extract() or test() will follow
    // Reads the setup's headers; entries() and summary() are valid after Ok.
    // Unsupported only for a format the engine does not know, not for damage.
    virtual EngineStatus open(const SetupFile &setup, const QString &password, bool hasPassword,
        Purpose purpose) = 0;
    virtual SetupSummary summary() const = 0;
    virtual QList<SetupEntry> entries() const = 0;
    // A hint given before open(): every entry is likely to be extracted into
    // `stagingDir`, so an engine may start at once. extract() uses that work.
    virtual void prefetchAll(const SetupFile &setup, const QString &password, bool hasPassword,
        const QString &stagingDir)
    {
        Q_UNUSED(setup);
        Q_UNUSED(password);
        Q_UNUSED(hasPassword);
        Q_UNUSED(stagingDir);
    }
    // Writes the chosen entries (indexes into entries(), never external ones)
    // through the sink.
    virtual EngineStatus extract(const QList<int> &chosen, EngineSink &sink) = 0;
    // Verifies the chosen entries without writing them.
    virtual EngineStatus test(const QList<int> &chosen, EngineSink &sink) = 0;
    // Embedded files: install_script.iss, license and info texts, the
    // compiled code, images, helper DLLs, language files. Asked for before
    // open(); they then lead entries().
    virtual bool canProduceEmbeddedFiles() const = 0;
    virtual void setEmbeddedFiles(bool wanted) { Q_UNUSED(wanted); }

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
