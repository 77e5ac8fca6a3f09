#include "engines/AutoEngine.h"

AutoEngine::AutoEngine(std::unique_ptr<UnpackEngine> fallback)
    : m_native(std::make_unique<NativeEngine>()), m_fallback(std::move(fallback))
{
}

AutoEngine::~AutoEngine() = default;

EngineStatus AutoEngine::passOn(UnpackEngine &engine, EngineStatus status)
{
    addMessages(engine.takeMessages());
    return status;
}

EngineStatus AutoEngine::supportedVersions(QStringList *lines)
{
    passOn(*m_native, m_native->supportedVersions(lines));
    if (!m_fallback)
        return EngineStatus::Ok;
    QStringList older;
    const EngineStatus status = passOn(*m_fallback, m_fallback->supportedVersions(&older));
    if (status == EngineStatus::Ok) {
        lines->append(QStringLiteral("Older installers (before 5.4.2), through the %1 engine:").arg(m_fallback->name()));
        for (const QString &line : std::as_const(older))
            lines->append(QStringLiteral("  ") + line);
    } else {
        lines->append(QStringLiteral("Older installers (before 5.4.2) need the %1 engine, which is not available.")
                          .arg(m_fallback->name()));
    }
    return EngineStatus::Ok;
}

EngineStatus AutoEngine::open(const SetupFile &setup, const QString &password, bool hasPassword, Purpose purpose)
{
    m_useFallback = false;
    const EngineStatus status = m_native->open(setup, password, hasPassword, purpose);
    if (status == EngineStatus::Unsupported && m_native->refusedAsTooOld() && m_fallback) {
        m_native->takeMessages();
        m_useFallback = true;
        return passOn(*m_fallback, m_fallback->open(setup, password, hasPassword, purpose));
    }
    return passOn(*m_native, status);
}

EngineStatus AutoEngine::extract(const QList<int> &chosen, EngineSink &sink)
{
    return passOn(active(), active().extract(chosen, sink));
}

EngineStatus AutoEngine::test(const QList<int> &chosen, EngineSink &sink)
{
    return passOn(active(), active().test(chosen, sink));
}
