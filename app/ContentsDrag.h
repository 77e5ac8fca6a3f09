// Dragging entries out of the Contents window: they are extracted into a
// private folder first; the folder is remembered per set of entries, so a
// drag that had to wait for the extraction drops at once the next time.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class QWidget;

class TContentsDrag {
public:
    // The folder the entries of `key` were extracted into, while it exists.
    QString ReadyFolder(const QByteArray &key) const;
    void Remember(const QByteArray &key, const QString &folder) { FFolders.insert(key, folder); }

    // Drags the files and folders `paths` (relative to `folder`) out of
    // `source`; false when none of them exists.
    static bool Start(QWidget *source, const QString &folder, const QStringList &paths);

private:
    QHash<QByteArray, QString> FFolders;
};
