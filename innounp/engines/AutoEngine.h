// The engine the tool uses: our own reader for every installer it knows, and
// innoextract for those older than its range, behind the same interface.
#pragma once

#include "engines/UnpackEngine.h"
#include "engines/native/NativeEngine.h"

#include <memory>

class AutoEngine : public UnpackEngine {
public:
    // `fallback`: the engine for installers before 5.4.2 (owned).
    explicit AutoEngine(std::unique_ptr<UnpackEngine> fallback);
    ~AutoEngine() override;

    std::string name() const override { return active().name(); }
    EngineStatus supportedVersions(std::vector<std::string> *lines) override;
    EngineStatus open(const SetupFile &setup, const std::string &password, bool hasPassword,
        Purpose purpose) override;
    std::string missingEngineHint() const override { return active().missingEngineHint(); }
    const SetupSummary &summary() const override { return active().summary(); }
    const std::vector<SetupEntry> &entries() const override { return active().entries(); }
    void prefetchAll(const SetupFile &setup, const std::string &password, bool hasPassword,
        const StagingProvider &stagingDir) override;
    EngineStatus extract(const std::vector<int> &chosen, EngineSink &sink) override;
    EngineStatus test(const std::vector<int> &chosen, EngineSink &sink) override;
    bool canProduceEmbeddedFiles() const override { return active().canProduceEmbeddedFiles(); }
    void setEmbeddedFiles(bool wanted) override
    {
        m_native->setEmbeddedFiles(wanted);
        if (m_fallback)
            m_fallback->setEmbeddedFiles(wanted);
    }
    void setDetailsWanted(bool wanted) override
    {
        m_native->setDetailsWanted(wanted);
        if (m_fallback)
            m_fallback->setDetailsWanted(wanted);
    }

private:
    UnpackEngine &active() const { return m_useFallback ? *m_fallback : static_cast<UnpackEngine &>(*m_native); }
    EngineStatus passOn(UnpackEngine &engine, EngineStatus status);

    std::unique_ptr<NativeEngine> m_native;
    std::unique_ptr<UnpackEngine> m_fallback;
    bool m_useFallback = false;
    // Kept until the native reader turns the installer down: only then is
    // the fallback's early start of use.
    struct Prefetch {
        SetupFile setup;
        std::string password;
        bool hasPassword = false;
        StagingProvider stagingDir;
    };
    std::unique_ptr<Prefetch> m_prefetch;
};
