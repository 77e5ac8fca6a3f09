// The engine on Debian's innoextract, for installers older than our reader's
// range, run as a child process with an argument vector. It is started once
// per action: a listing, a test, or (to extract) a listing for the names and
// an extraction into the private staging folder. Its errors and warnings are
// collected for the tool to pass on.
#pragma once

#include "engines/UnpackEngine.h"
#include "engines/innoextract/ChildProcess.h"
#include "engines/innoextract/InnoextractPaths.h"

#include <atomic>
#include <memory>

class InnoextractEngine : public UnpackEngine {
public:
    // `program` empty: $INNOUNP_INNOEXTRACT, else "innoextract" on the PATH.
    explicit InnoextractEngine(const std::string &program = std::string());
    ~InnoextractEngine() override;

    std::string name() const override { return "innoextract"; }
    std::string missingEngineHint() const override;
    EngineStatus supportedVersions(std::vector<std::string> *lines) override;
    EngineStatus open(const SetupFile &setup, const std::string &password, bool hasPassword,
        Purpose purpose) override;
    const SetupSummary &summary() const override { return m_summary; }
    const std::vector<SetupEntry> &entries() const override { return m_entries; }
    void prefetchAll(const SetupFile &setup, const std::string &password, bool hasPassword,
        const StagingProvider &stagingDir) override;
    EngineStatus extract(const std::vector<int> &chosen, EngineSink &sink) override;
    EngineStatus test(const std::vector<int> &chosen, EngineSink &sink) override;
    bool canProduceEmbeddedFiles() const override { return false; }
    // Polled while innoextract runs; once set, the child is killed.
    void setStopFlag(const std::atomic<bool> *stop) { m_stop = stop; }

private:
    using Result = ChildProcess::Result;
    std::vector<std::string> passwordArguments(bool check) const;
    std::string passwordInput() const;
    std::vector<std::string> extractArguments(const std::string &stagingDir, const std::string &setupArgument,
        bool hasPassword);
    Result run(const std::vector<std::string> &args, const std::string &input);
    EngineStatus statusOfFailure(const Result &run) const;
    bool readEntries(const Result &run);
    // Its warnings and errors, as messages; the files it says it could not
    // write go to `unwritten` instead (when given).
    void passOnMessages(const Result &run, std::vector<std::string> *unwritten = nullptr);
    // Why the files from `failed` on were not written (innoextract does not say).
    std::string UnwrittenCause(
        const std::string &staging, const std::vector<std::string> &staged, size_t failed) const;
    bool needsPassword(const std::vector<int> &chosen) const;
    void stopPrefetch();

    std::string m_program;
    InnoextractPaths m_paths;
    std::string m_setupFile; // as innoextract's argument
    std::string m_password;
    bool m_hasPassword = false; // a password innoextract can be given: not empty
    bool m_emptyPassword = false;
    SetupSummary m_summary;
    std::vector<SetupEntry> m_entries;
    // Per entry: the suffix --collisions=rename-all gave its name, so the
    // files innoextract writes can be told apart.
    std::vector<std::string> m_suffixes;
    std::unique_ptr<Result> m_tested; // the test run made by open()
    // An extraction of everything started before the headers were read; its
    // output lists the entries as -l does, so open() reads them from it.
    std::unique_ptr<ChildProcess> m_prefetch;
    std::string m_prefetchDir;
    std::unique_ptr<Result> m_extracted; // that extraction, finished by open()
    const std::atomic<bool> *m_stop = nullptr;
    // Of the last messages passed on: the first error, and how many errors
    // were not about a file it could not write.
    std::string m_firstError;
    int m_otherErrors = 0;
};
