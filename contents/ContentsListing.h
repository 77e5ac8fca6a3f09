// The unpack tool's machine-readable output (--json, schema 1) read into
// plain values: the listing of -v -m and the setup information of -i. Pure
// functions of the document, so every shape is tested without a tool.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The schema this program reads; a document of another schema is refused.
inline constexpr int ContentsSchema = 1;

// The tool's own error object: a refused or damaged installer, a password.
struct TToolError {
    QString Kind;    // "usage", "io", "unsupported", "damaged", "passwordNeeded", ...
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
    QDateTime Time;        // UTC; invalid when the installer has none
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

    bool HasData() const { return !External; }
};

struct TContentsListing {
    // Why the document is no listing this program reads; empty when it is.
    QString Problem;
    std::optional<TToolError> Error;
    bool HasSetup = false;
    TSetupSummary Setup;
    std::vector<TContentsEntry> Entries;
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
