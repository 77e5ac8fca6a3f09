// The program's INI settings files: an in-memory file that is loaded whole
// and written only on request (TMemIniFile), and its UTF-16LE variant that
// saves itself when released (TUnicodeIniFile).
//
// Writing errors. Writing goes through a temporary file that replaces the old
// one only once it is complete, so a failed write leaves the old file as it
// was. Every explicit write (UpdateFile, Commit) throws EIniFileError with the
// message "Error writing to "<file>"". A write-mode TUnicodeIniFile also writes
// when it is destroyed, and a destructor must not throw; so:
//   - callers that want to see the error call Commit() before the object goes
//     out of scope and catch EIniFileError (this is what the main window does
//     at exit, to show the error box);
//   - the destructor writes only when there are changes that no Commit() has
//     saved yet; if that write fails, the error goes to the handler set with
//     SetErrorHandler(), or to qWarning() when no handler is set. It never
//     throws.
#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

class EIniFileError : public std::runtime_error {
public:
    EIniFileError(const QString &fileName, const QString &reason);

    // The translated "Error writing to "<file>"" text, ready for an error box.
    QString Message() const { return FMessage; }
    QString FileName() const { return FFileName; }
    // What the system said, for those who want the detail.
    QString Reason() const { return FReason; }

private:
    QString FFileName;
    QString FReason;
    QString FMessage;
};

// How a file is written back; read from the byte order mark on loading.
enum TIniEncoding { ieNone, ieAnsi, ieUtf8, ieUtf16LE, ieUtf16BE };

class TMemIniFile {
public:
    // Loads the file if it exists; a missing or unreadable file gives an
    // empty settings file. Loading never fails.
    explicit TMemIniFile(const QString &fileName);
    virtual ~TMemIniFile();

    TMemIniFile(const TMemIniFile &) = delete;
    TMemIniFile &operator=(const TMemIniFile &) = delete;

    QString FileName() const { return FFileName; }
    TIniEncoding Encoding() const { return FEncoding; }
    // Where the content goes when written; nothing is read.
    void SetFileName(const QString &fileName) { FFileName = fileName; }
    // The file exists but could not be read, or is no settings file: bytes
    // that are not text in their encoding, zero characters, or lines without
    // any section. What could be read is loaded all the same.
    bool Damaged() const { return FDamaged; }

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &name) const;

    QString ReadString(const QString &section, const QString &name, const QString &defaultValue) const;
    void WriteString(const QString &section, const QString &name, const QString &value);
    int ReadInteger(const QString &section, const QString &name, int defaultValue) const;
    void WriteInteger(const QString &section, const QString &name, int value);
    bool ReadBool(const QString &section, const QString &name, bool defaultValue) const;
    void WriteBool(const QString &section, const QString &name, bool value);

    // Section names in file order (repeated names repeat).
    QStringList ReadSections() const;
    // Entry names of the first section of that name; lines without "=" are left out.
    QStringList ReadSection(const QString &section) const;
    // The section's lines as stored: name=value, or a line without "=" unchanged.
    QStringList ReadSectionValues(const QString &section) const;

    void DeleteKey(const QString &section, const QString &name);
    void EraseSection(const QString &section);

    // The whole file in its on-disk text form, before encoding.
    QString Text() const;

    // Writes the whole file now, in the encoding it was read in (a new file:
    // Windows-1252; text that code page cannot hold turns the file into
    // UTF-16LE rather than into "?"). Throws EIniFileError; the old file then
    // stays as it was.
    virtual void UpdateFile();

    // Grows with every change in memory; lets owners tell whether anything
    // changed since they last saved.
    quint64 ChangeCount() const { return FChangeCount; }

protected:
    struct TIniEntry {
        QString Name;
        QString Value;
        bool HasValue = true; // false: a line without "=", kept in Name
    };
    struct TIniSection {
        QString Name;
        QList<TIniEntry> Entries;
    };

    void SetEncoding(TIniEncoding encoding) { FEncoding = encoding; }
    void Clear();
    TIniSection *FindSection(const QString &section);
    const TIniSection *FindSection(const QString &section) const;
    const TIniEntry *FindEntry(const QString &section, const QString &name) const;
    void Changed() { ++FChangeCount; }
    void WriteFile(TIniEncoding encoding);
    // Reads `bytes` as the content of the file: sets the encoding from the
    // mark and adds the sections found.
    void LoadBytes(QByteArrayView bytes);
    // The file's bytes in `encoding`, which may change from ANSI to UTF-16LE
    // when the code page cannot hold the text.
    QByteArray Encoded(TIniEncoding &encoding) const;

private:
    void Load();
    void LoadText(const QString &text);
    TIniSection &AddSection(const QString &name);
    void RebuildIndex();

    QString FFileName;
    TIniEncoding FEncoding = ieNone;
    bool FDamaged = false;
    std::vector<TIniSection> FSections;
    // Case-folded name -> index of the first section of that name, so that
    // files with very many sections load in linear time.
    QHash<QString, qsizetype> FIndex;
    quint64 FChangeCount = 0;
};

using TIniErrorHandler = std::function<void(const EIniFileError &)>;

// Hears of every time a settings file is read from or written to the disk.
enum class TIniFileAccess { Read, Write };
using TIniFileObserver = std::function<void(TIniFileAccess access, const QString &fileName)>;
void SetIniFileObserver(TIniFileObserver observer);

enum TIniAccess { iaRead, iaWrite };

class TUnicodeIniFile : public TMemIniFile {
public:
    // Read mode never writes the file; write mode converts the file to
    // UTF-16LE with a byte order mark, stamps it, and writes it at the latest
    // when the object is destroyed.
    TUnicodeIniFile(const QString &fileName, TIniAccess access, bool clearEntries = false);
    ~TUnicodeIniFile() override;

    static TUnicodeIniFile CreateForRead(const QString &fileName)
    {
        return TUnicodeIniFile(fileName, iaRead);
    }
    static TUnicodeIniFile CreateForWrite(const QString &fileName, bool clearEntries)
    {
        return TUnicodeIniFile(fileName, iaWrite, clearEntries);
    }

    bool ReadOnly() const { return FReadOnly; }
    // Turns a read-mode object into a write-mode one, as if it had been
    // made by CreateForWrite on the content it holds: what was read at
    // start can be written at close without reading the file again.
    void PrepareForWrite();

    // Writes the file now (write mode; read mode does nothing). Throws
    // EIniFileError. Afterwards, failed or not, the destructor writes only if
    // more changes follow.
    void Commit();
    void UpdateFile() override { Commit(); }

    // Receives a write error of the destructor, which cannot throw.
    void SetErrorHandler(TIniErrorHandler handler) { FOnError = std::move(handler); }

    void WriteProgramInfo(const QString &name, const QString &value);
    qint64 ReadInt64(const QString &section, const QString &name, qint64 defaultValue) const;
    void WriteInt64(const QString &section, const QString &name, qint64 value);
    void EraseSectionValues(const QString &section);

private:
    bool FReadOnly;
    bool FCommitted = false;
    quint64 FCommittedChange = 0;
    TIniErrorHandler FOnError;
};

// The integer rules of the settings file: "0x"/"0X" (with at least one more
// character) and "$" introduce hexadecimal, otherwise decimal with an optional
// sign. Hexadecimal may use the full unsigned width (0xFFFFFFFF reads as -1).
// False for an empty, invalid or out-of-range text.
bool ParseIniInteger(const QString &text, int bits, qint64 &value);
