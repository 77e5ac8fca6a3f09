// The list file of --entries-from: the exact paths of the chosen entries, one
// a line, so a name with "*", "?" or "[" selects only itself.
#pragma once

#include "contents/ContentsListing.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

struct TEntryList {
    QByteArray Bytes;    // UTF-8 (a name that is not UTF-8 by its stored bytes), LF after each line
    int Count = 0;       // lines written
    QStringList Refused; // paths a line cannot hold (a line break in the name)
    int External = 0;    // entries left out: not stored in the installer
};

// `chosen` indexes `entries`; a path chosen twice (or two entries of one
// path) is written once.
TEntryList MakeEntryList(const std::vector<TContentsEntry> &entries, const std::vector<int> &chosen);
