/*
 * Offers files from an extraction folder as a copy drag of local file URLs, and remembers which
 * folder belongs to which key.
 */
#include "app/ContentsDrag.h"

#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QStyle>
#include <QUrl>
#include <QWidget>

QString TContentsDrag::ReadyFolder(const QByteArray &key) const
{
    const QString folder = FFolders.value(key);
    // The folder may have been deleted since Remember; the empty result then means that nothing is
    // ready.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

bool TContentsDrag::Start(QWidget *source, const QString &folder, const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths) {
        const QString file = folder + u'/' + path;
        if (QFileInfo::exists(file))
            urls << QUrl::fromLocalFile(file);
    }
    if (urls.isEmpty())
        return false;
    auto *mime = new QMimeData;
    mime->setUrls(urls);
    auto *drag = new QDrag(source);
    drag->setMimeData(mime);
    drag->setPixmap(
        source->style()->standardIcon(urls.size() > 1 ? QStyle::SP_DirIcon : QStyle::SP_FileIcon).pixmap(32));
    // Runs until the drop or a cancel, so true means that a drag took place, not that anything was
    // dropped.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    return true;
}
