// Reads the version information of an executable without the Windows API:
// the RT_VERSION resource of PE32/PE32+ files and our own version section of
// ELF files. Every read is bounded; damaged files give "not found".
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

// The name of the ELF section that carries our programs' version information.
inline constexpr char VersionSectionName[] = ".crateview_version";

struct TVersionResource {
    bool HasFixed = false;
    quint16 FixedFileVersion[4] = {0, 0, 0, 0}; // from the fixed file info
    bool HasTranslation = false;
    quint16 Language = 0;
    quint16 CodePage = 0;
    QString TableKey; // the string table used, e.g. "040904B0"
    QList<QPair<QString, QString>> Strings; // key, value as stored

    // The value of `key` (case-insensitive) in the string table, or null.
    const QString *Find(const QString &key) const;
};

// Random access to a file's bytes, with a limit on how much may be read in all.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual qint64 Size() const = 0;
    // Exactly `length` bytes at `offset`, or false.
    bool Read(qint64 offset, qint64 length, QByteArray &out);

protected:
    virtual bool ReadRaw(qint64 offset, qint64 length, QByteArray &out) = 0;

private:
    qint64 m_budget = 32 * 1024 * 1024;
};

class TMemoryByteSource : public TByteSource {
public:
    explicit TMemoryByteSource(QByteArrayView data) : m_data(data) {}
    qint64 Size() const override { return m_data.size(); }

protected:
    bool ReadRaw(qint64 offset, qint64 length, QByteArray &out) override;

private:
    QByteArrayView m_data;
};

// Opens a file as a byte source; null when it cannot be opened.
std::unique_ptr<TByteSource> OpenFileByteSource(const QString &fileName);

// True when the bytes are a PE or ELF executable with version information.
bool ReadVersionResource(TByteSource &source, TVersionResource &result);
bool ReadVersionResource(const QString &fileName, TVersionResource &result);

// Parses a VS_VERSIONINFO block (as stored in the resource).
bool ParseVersionInfoBlock(QByteArrayView block, TVersionResource &result);
// Parses the contents of our ELF version section.
bool ParseVersionSection(QByteArrayView section, TVersionResource &result);
