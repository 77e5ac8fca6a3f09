// The engine on our own reader of the Inno Setup format (innosetup/): the
// headers are read once in-process, the file data decoded and verified here.
#pragma once

#include "engines/UnpackEngine.h"

#include <QByteArray>
#include <QHash>

#include <atomic>
#include <memory>

namespace inno {
class Installer;
}

class NativeEngine : public UnpackEngine {
public:
    NativeEngine();
    ~NativeEngine() override;

    QString name() const override { return QStringLiteral("native"); }
    EngineStatus supportedVersions(QStringList *lines) override;
    EngineStatus open(const SetupFile &setup, const QString &password, bool hasPassword, Purpose purpose) override;
    SetupSummary summary() const override { return m_summary; }
    QList<SetupEntry> entries() const override { return m_entries; }
    EngineStatus extract(const QList<int> &chosen, EngineSink &sink) override;
    EngineStatus test(const QList<int> &chosen, EngineSink &sink) override;
    bool canProduceEmbeddedFiles() const override { return true; }
    void setEmbeddedFiles(bool wanted) override { m_wantEmbedded = wanted; }

    // True after open() refused an installer older than the reader's range,
    // which another engine may still read.
    bool refusedAsTooOld() const { return m_tooOld; }
    // Polled while files are decoded; set from a signal handler to stop.
    static std::atomic<bool> &cancelFlag();

private:
    EngineStatus run(const QList<int> &chosen, EngineSink &sink, bool write);

    std::unique_ptr<inno::Installer> m_installer;
    SetupSummary m_summary;
    QList<SetupEntry> m_entries;
    QList<int> m_entryLocations; // per entry: its location index, -1 when none
    QHash<int, QByteArray> m_embeddedContent; // per embedded entry
    bool m_wantEmbedded = false;
    bool m_tooOld = false;

    void addEmbeddedEntries(const QList<int> &fileIndexes);
};
