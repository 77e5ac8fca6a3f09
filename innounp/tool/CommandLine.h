// The innounp-style command line: one command, single-word options before the
// setup file, masks after it. Parsing is pure so it can be tested row by row.
#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

enum class ToolCommand { Info, List, Extract, ExtractFlat, Test, Languages, Versions, Help, ShowVersion };

struct ToolOptions {
    ToolCommand command = ToolCommand::Info;
    bool batch = false;
    bool noHeadline = false;
    bool embedded = false;
    bool overwrite = false;
    bool allDuplicates = false;
    bool markers = false;
    bool quiet = false;
    bool hasPassword = false;
    QString password;
    QString passwordFile;
    bool passwordFromInput = false; // -f-: the first line of standard input
    QString destination;
    QString setupFile;
    QStringList masks;
    QString error; // set when the command line cannot be used
};

ToolOptions ParseToolArguments(const QStringList &args);

// Replaces "@listfile" masks by the file's lines, "-f<file>" by the password
// it holds and "-f-" by the first line of `input` (standard input when null).
// Returns false with `error` set when a file cannot be read.
bool ResolveToolFiles(ToolOptions &options, QString *error, QIODevice *input = nullptr);

QString ToolUsage();
