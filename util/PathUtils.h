// File-name and path helpers. The rules differ between Windows ("\", drive
// colons) and Linux ("/"); every function takes the rule set so that both can
// be exercised anywhere, and defaults to the running system's rules.
#pragma once

#include <QString>

struct PathRules {
    QChar delimiter;
    bool windows; // drive colons make a path absolute; "\" roots
};

inline constexpr PathRules WindowsPathRules{u'\\', true};
inline constexpr PathRules PosixPathRules{u'/', false};

// The rules of the system the program runs on (chosen per platform at build time).
const PathRules &NativePathRules();

QString DirWithDelimiter(const QString &path, const PathRules &rules = NativePathRules());
QString GetExt(const QString &fileName, const PathRules &rules = NativePathRules());
QString DelExt(const QString &fileName, const PathRules &rules = NativePathRules());
QString CompleteFileName(const QString &folder, const QString &name, const QString &ext,
                         const PathRules &rules = NativePathRules());
QString ParentDir(const QString &path, const PathRules &rules = NativePathRules());
bool IsAbsolutePath(const QString &path, const PathRules &rules = NativePathRules());
bool IsRealDirName(const QString &name, const QString &excludedFirstChars = QString());

// The folder part of a path: everything up to and including the last
// delimiter (or, on Windows, drive colon); empty when there is none.
QString ExtractFilePath(const QString &path, const PathRules &rules = NativePathRules());
