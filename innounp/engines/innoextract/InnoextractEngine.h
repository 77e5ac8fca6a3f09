// The engine on Debian's innoextract, run as a child process with an argument
// vector. Its errors and warnings are collected for the tool to pass on.
#pragma once

#include "engines/UnpackEngine.h"
#include "engines/innoextract/InnoextractPaths.h"

#include <QHash>
#include <QProcess>
#include <QSet>

#include <atomic>
#include <memory>

class InnoextractEngine : public UnpackEngine {
public:
    // `program` empty: $INNOUNP_INNOEXTRACT, else "innoextract" on the PATH.
    explicit InnoextractEngine(const QString &program = QString());

    QString name() const override { return QStringLiteral("innoextract"); }
    QString missingEngineHint() const override;
    EngineStatus supportedVersions(QStringList *lines) override;
    EngineStatus open(const SetupFile &setup, const QString &password, bool hasPassword, Purpose purpose) override;
    SetupSummary summary() const override { return m_summary; }
    QList<SetupEntry> entries() const override { return m_entries; }
    ~InnoextractEngine() override;
    void prefetchAll(const SetupFile &setup, const QString &password, bool hasPassword,
        const QString &stagingDir) override;
    EngineStatus extract(const QList<int> &chosen, EngineSink &sink) override;
    EngineStatus test(const QList<int> &chosen, EngineSink &sink) override;
    bool canProduceEmbeddedFiles() const override { return false; }
    // Polled while innoextract runs; once set, the child is killed.
    void setStopFlag(const std::atomic<bool> *stop) { m_stop = stop; }

    struct Run {
        bool started = false;
        int exitCode = -1;
        QStringList out;
        QStringList err;
    };

private:
    QStringList baseArguments() const;
    QStringList extractArguments(const QString &stagingDir, bool hasPassword);
    void offerFolders(const QString &staging, const QList<int> &chosen, EngineSink &sink, QSet<int> *taken) const;
    QStringList includeArguments(const QList<int> &chosen) const;
    EngineStatus statusOfFailure(const Run &run) const;
    bool startable() const;
    QStringList namesArguments() const;
    bool takeNames(const QStringList &names);
    bool ensureNames();
    EngineStatus readHeaders(Purpose purpose);
    void stopPrefetch();

    QString m_program;
    InnoextractPaths m_paths;
    QString m_setupFile; // as innoextract's argument
    QString m_password;
    bool m_hasPassword = false; // a password innoextract can be given: not empty
    bool m_emptyPassword = false;
    SetupSummary m_summary;
    QList<SetupEntry> m_entries;
    // Per entry: innoextract's path before renaming (for -I) and after (the
    // file it writes). Only read when files are to be unpacked.
    QStringList m_suffixes;
    QStringList m_includePaths;
    QStringList m_stagedPaths;
    // An extraction of everything started before the headers were read.
    std::unique_ptr<QProcess> m_prefetch;
    QString m_prefetchDir;
    const std::atomic<bool> *m_stop = nullptr;
};
