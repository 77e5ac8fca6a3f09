// The unpack tool's machine-readable output (--json, schema 1) read into
// plain values: the listing of -v -m and the setup information of -i. Pure
// functions of the document, so every shape is tested without a tool.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The schema this program reads; a document of another schema is refused.
inline constexpr int ContentsSchema = 1;

// The tool's own error object: a refused or damaged installer, a password.
struct TToolError {
    QString Kind;    // "usage", "io", "unsupported", "notInstaller", "damaged", "passwordNeeded", ...
    QString Message;
};

struct TSetupSummary {
    QString File;
    qint64 Size = -1;
    QString DataVersion;
    QString DataId;
    bool Unicode = true;
    QString CompilerVersions;
    QString Compression;
    bool Solid = false;
    QString Encryption;  // "none", "files", "full"
    QString Cipher;
    bool PasswordNeeded = false;
    bool PasswordGiven = false;
};

struct TContentsEntry {
    QString Path;          // as the listing shows it: "{app}\\docs\\a.txt"
    QByteArray PathBytes;  // the stored name's bytes when they are not UTF-8
    qint64 Size = 0;
    qint64 TimeMs = NoTime; // milliseconds since 1970 UTC (cheap to sort by)
    QStringList Components;
    QStringList Tasks;
    QStringList Languages;
    QString Check;
    std::optional<bool> InstalledByDefault;
    int DuplicateOf = -1;
    bool External = false;
    bool Encrypted = false;
    qint64 Location = -1;
    QString ChecksumAlgorithm;
    QString ChecksumValue;
    QString Embedded;      // kind of a file made from the headers; empty for the installer's files
    QStringList Flags;

    static constexpr qint64 NoTime = std::numeric_limits<qint64>::min();
    bool HasTime() const { return TimeMs != NoTime; }
    // Invalid when the installer has none.
    QDateTime Time() const { return HasTime() ? QDateTime::fromMSecsSinceEpoch(TimeMs, Qt::UTC) : QDateTime(); }
};

struct TContentsListing {
    // Why the document is no listing this program reads; empty when it is.
    QString Problem;
    std::optional<TToolError> Error;
    bool HasSetup = false;
    TSetupSummary Setup;
    std::vector<TContentsEntry> Entries;
    // The parsed document the entries were read from. Freeing it takes a
    // good part of the reading time for a big listing, so whoever holds the
    // listing chooses when (the window: after the tree is painted).
    std::shared_ptr<const QJsonDocument> Document;
};

TContentsListing ReadContentsListing(const QByteArray &json);

struct TSetupLanguage {
    QString Name;
    QString LanguageName;
    qint64 LanguageId = -1;
    qint64 CodePage = -1;
};

struct TSetupInformation {
    QString Problem;
    std::optional<TToolError> Error;
    bool HasSetup = false;
    TSetupSummary Setup;
    // The [Setup] directives and the other values in a fixed order (the
    // known keys first, others after them by name); Languages apart.
    std::vector<std::pair<QString, QJsonValue>> Items;
    std::vector<TSetupLanguage> Languages;
};

TSetupInformation ReadSetupInformation(const QByteArray &json);
