/*
 * Cuts and joins paths purely as text by the rule set passed in, without looking at the file
 * system. GetExt and DelExt share one search for the extension dot, so both split a name at the
 * same place, and CompleteFileName joins through DirWithDelimiter.
 */
#include "util/PathUtils.h"

namespace {

// Position of the last "." of the last path component, or -1.
qsizetype extensionDot(const QString &fileName, const PathRules &rules)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName.at(i);
        // A delimiter met first means the last component has no dot: "/a.b/c" gives -1. A leading
        // dot counts, so ".bashrc" has the extension "bashrc".
        if (c == u'.')
            return i;
        if (c == rules.delimiter)
            break;
    }
    return -1;
}

} // namespace

QString DirWithDelimiter(const QString &path, const PathRules &rules)
{
    if (path.isEmpty() || path.endsWith(rules.delimiter))
        return path;
    return path + rules.delimiter;
}

QString GetExt(const QString &fileName, const PathRules &rules)
{
    const qsizetype dot = extensionDot(fileName, rules);
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QString DelExt(const QString &fileName, const PathRules &rules)
{
    const qsizetype dot = extensionDot(fileName, rules);
    return dot < 0 ? fileName : fileName.left(dot);
}

QString CompleteFileName(const QString &folder, const QString &name, const QString &ext,
                         const PathRules &rules)
{
    QString extension = ext.startsWith(u'.') ? ext.mid(1) : ext;
    QString result = name;
    // A dot anywhere in `name`, even in its folder part, keeps `ext` from being added: "a.b/c"
    // with "7z" stays "a.b/c".
    if (!result.contains(u'.') && !extension.isEmpty())
        result += u'.' + extension;
    const bool rooted = rules.windows ? (result.contains(u':') || result.startsWith(u'\\'))
                                      : result.startsWith(rules.delimiter);
    if (rooted || folder.isEmpty())
        return result;
    return DirWithDelimiter(folder, rules) + result;
}

QString ParentDir(const QString &path, const PathRules &rules)
{
    QString p = path;
    // One trailing delimiter goes first, so "/a/b/" gives "/a" just as "/a/b" does. A lone "/" is
    // kept, which makes the root its own parent.
    if (p.endsWith(rules.delimiter) && !(p.size() == 1 && !rules.windows))
        p.chop(1);
    const qsizetype last = p.lastIndexOf(rules.delimiter);
    if (last > 0)
        return p.left(last);
    // On Linux the parent of "/home" is the root itself.
    if (last == 0 && !rules.windows)
        return QString(rules.delimiter);
    // Without a delimiter the text itself comes back: "C:\" has become "C:" by now.
    return p;
}

bool IsAbsolutePath(const QString &path, const PathRules &rules)
{
    if (path.isEmpty())
        return false;
    if (rules.windows)
        return path.startsWith(u'\\') || path.contains(u':');
    return path.startsWith(rules.delimiter);
}

bool IsRealDirName(const QString &name, const QString &excludedFirstChars)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // The empty test must come first, since at(0) needs a character.
    return name.isEmpty() || !excludedFirstChars.contains(name.at(0));
}

QString ExtractFilePath(const QString &path, const PathRules &rules)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == rules.delimiter || (rules.windows && c == u':'))
            return path.left(i + 1);
    }
    return QString();
}
