// Reading what innoextract 1.9 prints. Pure functions, tested on recorded
// output; nothing here depends on running the program.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The first line of every action: `Listing "Name" - setup data version 5.5.7 (unicode)`.
bool ParseInnoextractHeadline(const QString &line, QString *name, QString *dataVersion);

struct InnoextractListedFile {
    QStringList paths; // several when the entries share one data block
    QString language;
    QString sizeText;  // "2.97 KiB"
    bool encrypted = false;
    bool overwritten = false;
    bool directory = false;
};

// One ` - "path", "path" [lang] (size) - flag` line; false for other lines.
bool ParseInnoextractFileLine(const QString &line, InnoextractListedFile *file);

// `--list-sizes` in silent mode: "size path", or "path/" for a folder.
bool ParseInnoextractSizeLine(const QString &line, qint64 *size, QString *path, bool *directory);

// With --collisions=rename-all innoextract appends "#component", "@lang",
// "@32bit" or "$n" to colliding names. Splits `renamed` into a path from
// `knownPaths` and that suffix; without a match the suffix is empty.
QString SplitRenameSuffix(const QString &renamed, const QSet<QString> &knownPaths, QString *suffix);
