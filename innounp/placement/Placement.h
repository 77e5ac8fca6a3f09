// Where each selected entry lands below the destination. Names come from the
// installer and are untrusted: these pure functions turn them into relative
// paths that cannot leave the destination.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Longest name of one path component, in UTF-8 bytes (Linux NAME_MAX).
constexpr int MaxComponentBytes = 255;
// Longest relative path we create below the destination, in UTF-8 bytes.
constexpr int MaxRelativePathBytes = 3800;

// One component made harmless: control characters and characters Windows
// forbids become "_", "." and ".." are refused (empty result), device names
// get a leading "_", over-long names are shortened keeping the extension.
QString SafeComponent(const QString &component);

// An installer path ("{app}\docs\a.txt", also with "/", a drive letter or
// "..") as safe components; empty when nothing usable is left.
QStringList SafePathComponents(const QString &installPath);

// "name.ext" -> "name,N.ext"; names without extension get ",N" at the end.
QString NumberedName(const QString &name, int number);

struct PlacedEntry {
    int entry = -1;         // index into the entries given to PlanPlacement
    QStringList components; // relative target, empty when not placed
    enum Kind { Place, Duplicate, BadName } kind = Place;
};

// Plans the targets of `selected` entries (indexes into `paths`). `flat` keeps
// only file names. Entries sharing a target name (any letter case) are
// duplicates: without `allDuplicates` the one Inno Setup would leave installed
// is placed (the last one `installedByDefault`, indexed like `paths`; the last
// one when none is or the list is empty) and the others reported; with it
// every one is placed as name,1.ext, name,2.ext, ...
QList<PlacedEntry> PlanPlacement(const QStringList &paths, const QList<int> &selected, bool flat,
    bool allDuplicates, const QList<bool> &installedByDefault = {});
