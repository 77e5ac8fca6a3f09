#include "engines/innoextract/InnoextractPaths.h"

#include "util/RawNames.h"

#include <QFile>

#include <dirent.h>
#include <unistd.h>

namespace {

QByteArray Absolute(const QByteArray &path)
{
    if (path.startsWith('/'))
        return path;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd))
        return path;
    return QByteArray(cwd) + '/' + path;
}

} // namespace

bool InnoextractPaths::ready()
{
    if (!m_dir)
        m_dir = std::make_unique<QTemporaryDir>();
    return m_dir->isValid();
}

QString InnoextractPaths::linkTo(const QByteArray &target, const QString &name)
{
    const QString link = m_dir->filePath(name);
    if (::symlink(target.constData(), QFile::encodeName(link).constData()) != 0)
        return QString();
    return link;
}

QString InnoextractPaths::setupArgument(const QByteArray &setupPath)
{
    const QString path = NameFromBytes(setupPath);
    if (!HasRawBytes(path))
        return path;
    const auto known = m_linked.constFind(setupPath);
    if (known != m_linked.constEnd())
        return *known;
    if (!ready())
        return path;
    const QByteArray absolute = Absolute(setupPath);
    const qsizetype slash = absolute.lastIndexOf('/');
    const QByteArray dir = absolute.left(qMax<qsizetype>(slash, 1));
    const QByteArray base = absolute.mid(slash + 1);
    const qsizetype dot = base.lastIndexOf('.');
    const QByteArray stem = dot > 0 ? base.left(dot) : base;
    const QString extension = NameFromBytes(base.mid(stem.size()));
    const QString newStem = HasRawBytes(NameFromBytes(stem)) ? QStringLiteral("setup") : NameFromBytes(stem);
    const QString link = linkTo(absolute, newStem + (HasRawBytes(extension) ? QStringLiteral(".exe") : extension));
    if (link.isEmpty())
        return path;
    // innoextract looks for the parts beside the setup, named after its stem.
    if (DIR *listing = ::opendir(dir.constData())) {
        const QByteArray prefix = stem + '-';
        while (const dirent *entry = ::readdir(listing)) {
            const QByteArray name(entry->d_name);
            if (!name.startsWith(prefix) || !name.toLower().endsWith(".bin"))
                continue;
            const QString rest = NameFromBytes(name.mid(stem.size()));
            if (!HasRawBytes(rest))
                linkTo(dir + '/' + name, newStem + rest);
        }
        ::closedir(listing);
    }
    m_linked.insert(setupPath, link);
    return link;
}

QString InnoextractPaths::folderArgument(const QString &folder)
{
    if (!HasRawBytes(folder))
        return folder;
    const QByteArray target = Absolute(BytesOfName(folder));
    const auto known = m_linked.constFind(target);
    if (known != m_linked.constEnd())
        return *known;
    if (!ready())
        return folder;
    const QString link = linkTo(target, QStringLiteral("folder-%1").arg(++m_folders));
    if (link.isEmpty())
        return folder;
    m_linked.insert(target, link);
    return link;
}
