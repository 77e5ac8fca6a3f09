// The unpack tool's --json output for the shared fixture installers, as the
// tests and the screenshots read it: the built tool's own output.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

QString FixturesDir();
QString FixtureSetupFile(const QString &script, const QString &version);
QJsonObject FixtureManifest(const QString &script);

QByteArray FixtureListing(const QString &script, const QString &version);
QByteArray FixtureInformation(const QString &script, const QString &version);

// A whole -v --json document around `entries`, for table tests.
QByteArray ListingDocument(const QJsonArray &entries, const QJsonObject &setup = {});

// Runs the built innounp with `args`; its standard output, or empty when it
// failed to run.
QByteArray RunTool(const QStringList &args, int *exitCode = nullptr);
