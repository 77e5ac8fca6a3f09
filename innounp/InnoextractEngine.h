// The engine on Debian's innoextract, run as a child process with an argument
// vector. Its errors and warnings are collected for the tool to pass on.
#pragma once

#include "UnpackEngine.h"

#include <QHash>

class InnoextractEngine : public UnpackEngine {
public:
    // `program` empty: $INNOUNP_INNOEXTRACT, else "innoextract" on the PATH.
    explicit InnoextractEngine(const QString &program = QString());

    QString name() const override { return QStringLiteral("innoextract"); }
    EngineStatus supportedVersions(QStringList *lines) override;
    EngineStatus open(const QString &setupFile, const QString &password, bool hasPassword) override;
    SetupSummary summary() const override { return m_summary; }
    QList<SetupEntry> entries() const override { return m_entries; }
    EngineStatus extract(const QList<int> &chosen, EngineSink &sink) override;
    EngineStatus test(const QList<int> &chosen, EngineSink &sink) override;
    bool canProduceEmbeddedFiles() const override { return false; }

    // The Debian package to install when the program is missing.
    static QString packageName() { return QStringLiteral("innoextract"); }

    struct Run {
        bool started = false;
        int exitCode = -1;
        QStringList out;
        QStringList err;
    };

private:
    QStringList baseArguments() const;
    QStringList includeArguments(const QList<int> &chosen) const;
    EngineStatus statusOfFailure(const Run &run) const;
    bool startable() const;

    QString m_program;
    QString m_setupFile;
    QString m_password;
    bool m_hasPassword = false;
    SetupSummary m_summary;
    QList<SetupEntry> m_entries;
    QStringList m_includePaths; // per entry: innoextract's path before renaming
    QStringList m_stagedPaths;  // per entry: innoextract's path after renaming
};
