/*
 * Runs the built tool on the fixture installers and hands its standard output to the tests, beside
 * small helpers for files and tree models. The listing and information calls build the installer
 * path with FixtureSetupFile and share RunTool, so both get the same environment and no input.
 * Failure shows in the return value, as empty bytes, false or an invalid index; only a manifest
 * that cannot be opened ends the process.
 */
#include "ContentsFixtures.h"

#include "FixtureSet.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

QString FixtureSetupFile(const QString &script, const QString &version)
{
    // %1 stands twice in the pattern: version "6.6.1" and script "features" give
    // "/6.6.1/features-6.6.1.exe" below FixturesDir().
    return FixturesDir() + QStringLiteral("/%1/%2-%1.exe").arg(version, script);
}

QJsonObject FixtureManifest(const QString &script)
{
    QFile file(FixturesDir() + QStringLiteral("/manifest/%1.json").arg(script));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no manifest for %s", qPrintable(script));
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray RunTool(const QStringList &args, int *exitCode)
{
    QProcess tool;
    tool.setStandardInputFile(QProcess::nullDevice());
    // Stored times are local wall-clock times; read in UTC they equal the
    // manifests' stamps.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(INNOUNP_PROGRAM), args);
    // waitForFinished is also false when the program never started. exitCode is then left
    // untouched, so a caller presets a value that cannot pass for success.
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit)
        return {};
    if (exitCode)
        *exitCode = tool.exitCode();
    return tool.readAllStandardOutput();
}

QByteArray FixtureListing(const QString &script, const QString &version)
{
    return RunTool({QStringLiteral("-v"), QStringLiteral("-m"), QStringLiteral("--json"),
                    FixtureSetupFile(script, version)});
}

QByteArray FixtureInformation(const QString &script, const QString &version)
{
    return RunTool({QStringLiteral("-i"), QStringLiteral("--json"), FixtureSetupFile(script, version)});
}

QByteArray ListingDocument(const QJsonArray &entries, const QJsonObject &setup)
{
    QJsonObject top{
        {QStringLiteral("schema"), 1},
        {QStringLiteral("tool"), QJsonObject{{QStringLiteral("name"), QStringLiteral("innounp")},
                                             {QStringLiteral("version"), QStringLiteral("2.3.0")}}},
        {QStringLiteral("entries"), entries},
    };
    // Without setup values the key is left out altogether, not written as an empty object.
    if (!setup.isEmpty())
        top.insert(QStringLiteral("setup"), setup);
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order; sorting lets tests compare the whole list.
    files.sort();
    return files;
}

QModelIndex FindPath(const QAbstractItemModel *model, const QString &path)
{
    QModelIndex parent;
    for (const QString &part : path.split(u'\\')) {
        QModelIndex found;
        // The search ends at the first row of that name, so of two equal siblings the upper one is
        // taken.
        for (int row = 0; row < model->rowCount(parent) && !found.isValid(); ++row)
            if (model->index(row, 0, parent).data().toString() == part)
                found = model->index(row, 0, parent);
        if (!found.isValid())
            return {};
        parent = found;
    }
    return parent;
}

QString ToolProgram()
{
    return QStringLiteral(INNOUNP_PROGRAM);
}
