/*
 * Chooses between the native reader and an optional fallback engine, and forwards calls to the one
 * chosen. open() makes the choice, and extract() and test() follow it until the next open().
 * Messages of the engine that did the work are moved into this object, so callers collect them in
 * one place.
 */
#include "engines/AutoEngine.h"

#include "base/ToolText.h"

AutoEngine::AutoEngine(std::unique_ptr<UnpackEngine> fallback)
    : m_native(std::make_unique<NativeEngine>()), m_fallback(std::move(fallback))
{
}

AutoEngine::~AutoEngine() = default;

// The status argument is evaluated before this body runs, so the messages taken here include those
// of the call that produced it.
EngineStatus AutoEngine::passOn(UnpackEngine &engine, EngineStatus status)
{
    addMessages(engine.takeMessages());
    return status;
}

// Returns Ok even when the fallback cannot answer; the list then gets a line saying so. The
// fallback writes to a list of its own, so that its lines can be indented under a heading.
EngineStatus AutoEngine::supportedVersions(std::vector<std::string> *lines)
{
    passOn(*m_native, m_native->supportedVersions(lines));
    if (!m_fallback)
        return EngineStatus::Ok;
    std::vector<std::string> older;
    const EngineStatus status = passOn(*m_fallback, m_fallback->supportedVersions(&older));
    if (status == EngineStatus::Ok) {
        lines->push_back(FormatText(
            Tr("Older installers (before 5.4.2), through the %s engine:"), { m_fallback->name() }));
        for (const std::string &line : older)
            lines->push_back("  " + line);
    } else {
        lines->push_back(
            FormatText(Tr("Older installers (before 5.4.2) need the %s engine, which is not available."),
                { m_fallback->name() }));
    }
    return EngineStatus::Ok;
}

// Starts nothing yet, only keeps copies of the arguments for open(). It therefore has to be called
// before open() to have an effect.
void AutoEngine::prefetchAll(const SetupFile &setup, const std::string &password, bool hasPassword,
    const StagingProvider &stagingDir)
{
    m_prefetch = std::make_unique<Prefetch>(Prefetch { setup, password, hasPassword, stagingDir });
}

EngineStatus AutoEngine::open(const SetupFile &setup, const std::string &password, bool hasPassword,
    Purpose purpose)
{
    // Reset first, so that an earlier installer's fallback does not carry over to this one.
    m_useFallback = false;
    const EngineStatus status = m_native->open(setup, password, hasPassword, purpose);
    // Other failures, including Unsupported for a different reason, stay with the native reader
    // and are reported as its own.
    if (status == EngineStatus::Unsupported && m_native->refusedAsTooOld() && m_fallback) {
        // Taken and dropped: the refusal is no news to the user once the fallback takes over.
        m_native->takeMessages();
        m_useFallback = true;
        if (m_prefetch)
            m_fallback->prefetchAll(m_prefetch->setup, m_prefetch->password, m_prefetch->hasPassword,
                m_prefetch->stagingDir);
        m_prefetch.reset();
        return passOn(*m_fallback, m_fallback->open(setup, password, hasPassword, purpose));
    }
    m_prefetch.reset();
    return passOn(*m_native, status);
}

EngineStatus AutoEngine::extract(const std::vector<int> &chosen, EngineSink &sink)
{
    return passOn(active(), active().extract(chosen, sink));
}

EngineStatus AutoEngine::test(const std::vector<int> &chosen, EngineSink &sink)
{
    return passOn(active(), active().test(chosen, sink));
}
