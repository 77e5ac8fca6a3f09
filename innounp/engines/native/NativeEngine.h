// The engine on our own reader of the Inno Setup format (innosetup/): the
// headers are read once in-process, the file data decoded and verified here.
#pragma once

#include "engines/UnpackEngine.h"

#include <atomic>
#include <memory>
#include <unordered_map>

namespace inno {
class Installer;
}

class NativeEngine : public UnpackEngine {
public:
    NativeEngine();
    ~NativeEngine() override;

    std::string name() const override { return "native"; }
    EngineStatus supportedVersions(std::vector<std::string> *lines) override;
    EngineStatus open(const SetupFile &setup, const std::string &password, bool hasPassword,
        Purpose purpose) override;
    const SetupSummary &summary() const override { return m_summary; }
    const std::vector<SetupEntry> &entries() const override { return m_entries; }
    EngineStatus extract(const std::vector<int> &chosen, EngineSink &sink) override;
    EngineStatus test(const std::vector<int> &chosen, EngineSink &sink) override;
    bool canProduceEmbeddedFiles() const override { return true; }
    void setEmbeddedFiles(bool wanted) override { m_wantEmbedded = wanted; }
    void setDetailsWanted(bool wanted) override { m_wantDetails = wanted; }

    // True after open() refused an installer older than the reader's range,
    // which another engine may still read.
    bool refusedAsTooOld() const { return m_tooOld; }
    // Polled while files are decoded; set from a signal handler to stop.
    static std::atomic<bool> &cancelFlag();

private:
    EngineStatus run(const std::vector<int> &chosen, EngineSink &sink, bool write);
    void addEmbeddedEntries(const std::vector<int> &fileIndexes);

    std::unique_ptr<inno::Installer> m_installer;
    SetupSummary m_summary;
    std::vector<SetupEntry> m_entries;
    std::vector<int> m_entryLocations; // per entry: its location index, -1 when none
    std::unordered_map<int, std::string> m_embeddedContent; // per embedded entry
    bool m_wantEmbedded = false;
    bool m_wantDetails = false;
    bool m_tooOld = false;
};
