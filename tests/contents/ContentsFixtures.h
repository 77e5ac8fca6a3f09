// The unpack tool's --json output for the shared fixture installers, as the
// tests and the screenshots read it: the built tool's own output.
#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// FixturesDir() and the rest of the fixture set.
#include "FixtureSet.h"

QString FixtureSetupFile(const QString &script, const QString &version);
QJsonObject FixtureManifest(const QString &script);

QByteArray FixtureListing(const QString &script, const QString &version);
QByteArray FixtureInformation(const QString &script, const QString &version);

// A whole -v --json document around `entries`, for table tests.
QByteArray ListingDocument(const QJsonArray &entries, const QJsonObject &setup = {});

// Runs the built innounp with `args`; its standard output, or empty when it
// failed to run.
QByteArray RunTool(const QStringList &args, int *exitCode = nullptr);

// Small file helpers of the job and window tests.
bool WriteFile(const QString &path, const QByteArray &bytes);
QByteArray ReadFile(const QString &path);
// The files below `folder`, relative with '/', sorted.
QStringList FilesBelow(const QString &folder);
// The index of an entry path ("{app}\\dir\\a.txt") in a tree model, by the
// names in column 0; invalid when a part is missing.
QModelIndex FindPath(const QAbstractItemModel *model, const QString &path);
// The built innounp.
QString ToolProgram();
