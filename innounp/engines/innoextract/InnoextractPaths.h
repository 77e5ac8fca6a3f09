// innoextract takes its paths as arguments, which QProcess passes as UTF-8.
// A path that is not UTF-8 is reached through symbolic links with plain names
// in a private folder, removed with this object.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class InnoextractPaths {
public:
    // The setup file as an argument. When it has to be linked, its parts
    // ("<name>-1.bin", ...) are linked beside it under the same new name.
    QString setupArgument(const QByteArray &setupPath);
    // A folder, as a path that may keep bytes (util/RawNames.h).
    QString folderArgument(const QString &folder);

private:
    QString linkTo(const QByteArray &target, const QString &name);
    bool ready();

    std::unique_ptr<QTemporaryDir> m_dir;
    QHash<QByteArray, QString> m_linked; // target -> argument
    int m_folders = 0;
};
