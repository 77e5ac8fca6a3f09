// The unpack tool's --json output for the shared fixture installers, as the
// tests and the screenshots read it.
//
// Until the tool speaks --json, the documents are put together here per the
// contract in the README: the files (names, sizes, sha256, components,
// languages, Check, times) from the fixture's manifest, the files made from
// the headers (install_script.iss, embedded\...) from the tool's own
// `-v -m` listing. Once the tool has --json, FixtureListing() and
// FixtureInformation() become one run each of
// `innounp -v -m --json <setup>` / `innounp -i --json <setup>` returning its
// standard output (see RunTool below); nothing else changes.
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
