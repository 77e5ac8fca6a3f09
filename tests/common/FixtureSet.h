// Where the test installers are, decided when the test runs. The full set
// (every script for every compiler version, with their manifests) lies
// beside the checkout as ../shared/fixtures, or where CRATEVIEW_FIXTURES
// points; when that folder does not exist the tests use the small set kept
// in tests/fixtures (one installer per setup data family, laid out the same
// way). A test that needs more than the small set says so in one skip line.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTest>

inline QString FullFixturesDir()
{
    const QByteArray chosen = qgetenv("CRATEVIEW_FIXTURES");
    return chosen.isEmpty() ? QStringLiteral(CRATEVIEW_SHARED_FIXTURES) : QString::fromLocal8Bit(chosen);
}

inline bool HaveFullFixtures()
{
    return QFileInfo(FullFixturesDir()).isDir();
}

inline QString FixturesDir()
{
    return HaveFullFixtures() ? FullFixturesDir() : QStringLiteral(CRATEVIEW_SMALL_FIXTURES);
}

// Whether a case on this fixture file belongs in the run: with the full set
// always (a file missing there is a failure), with the small one when the
// file is in it.
inline bool HaveFixture(const QString &path)
{
    return HaveFullFixtures() || QFileInfo::exists(path);
}

inline QByteArray FullFixturesSkipText()
{
    return QStringLiteral("needs the full fixture set in %1").arg(FullFixturesDir()).toLocal8Bit();
}

#define SKIP_WITHOUT_FULL_FIXTURES()                                                                               \
    do {                                                                                                           \
        if (!HaveFullFixtures())                                                                                   \
            QSKIP(FullFixturesSkipText().constData());                                                             \
    } while (false)

#define SKIP_WITHOUT_FIXTURE(path)                                                                                 \
    do {                                                                                                           \
        if (!HaveFixture(path))                                                                                    \
            QSKIP(FullFixturesSkipText().constData());                                                             \
    } while (false)

// The installers of the small set, for tables that run over chosen
// installers of the full set: in a clone alone they run over these instead.
struct TFixtureInstaller {
    QString Script;
    QString Version;
    QString Path;
};

inline QList<TFixtureInstaller> SmallFixtureInstallers()
{
    QList<TFixtureInstaller> installers;
    const QDir root(QStringLiteral(CRATEVIEW_SMALL_FIXTURES));
    for (const QString &version : root.entryList({QStringLiteral("[0-9]*")}, QDir::Dirs, QDir::Name)) {
        const QString suffix = u'-' + version + QStringLiteral(".exe");
        for (const QString &file : QDir(root.filePath(version)).entryList({QStringLiteral("*.exe")}, QDir::Files)) {
            if (file.endsWith(suffix))
                installers.append({file.chopped(suffix.size()), version, root.filePath(version + u'/' + file)});
        }
    }
    return installers;
}
