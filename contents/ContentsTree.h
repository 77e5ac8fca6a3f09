// The installer's entries as a tree by destination folder ({app}, {sys}, ...,
// and "embedded" for the script and the files made from the headers), and
// what a selection in that tree means: the entries it stands for and the
// items a drag hands on. Plain data and pure functions.
#pragma once

#include "contents/ContentsListing.h"

#include <QString>
#include <QStringList>

#include <vector>

struct TContentsNode {
    QString Name;          // one part of the path
    int Parent = -1;
    int Row = 0;           // place among the parent's children
    int Entry = -1;        // index into the entries; -1 for a folder
    std::vector<int> Children;
    qint64 Size = 0;       // a folder: the bytes of every file below it
    int Files = 0;         // a folder: the number of files below it
};

struct TContentsTree {
    // Node 0 is the invisible root; a parent always comes before its children.
    std::vector<TContentsNode> Nodes;

    bool IsFolder(int node) const { return Nodes[size_t(node)].Entry < 0; }
    // The node's path in the tree, parts joined by "\".
    QString PathOf(int node) const;
    QStringList PartsOf(int node) const;
};

inline constexpr char EmbeddedFolderName[] = "embedded";

// Where an entry sits in the tree: its path's parts, with the files made
// from the headers (install_script.iss too) below "embedded".
QStringList TreePartsOf(const TContentsEntry &entry);

// One folder node per path, made once and reused; one leaf per entry (two
// entries of one path stay two leaves). Children in listing order.
TContentsTree BuildContentsTree(const std::vector<TContentsEntry> &entries);

// The entries that the selected nodes stand for, in listing order, each once:
// a file itself, a folder every file below it that is shown (`shown` indexed
// by node; empty means every node is shown).
std::vector<int> EntriesOfNodes(const TContentsTree &tree, const std::vector<int> &nodes,
                                const std::vector<char> &shown = {});

// The nodes without a selected ancestor, in tree order.
std::vector<int> TopMostNodes(const TContentsTree &tree, const std::vector<int> &nodes);

// What a drag of these top-most nodes hands on, as paths relative to a folder
// the tool extracted them into with paths ("/" between parts): a file's own
// path, a folder's path, and besides it the files below the folder whose
// real path lies elsewhere (the script sits at the top, not in "embedded").
QStringList DropPaths(const TContentsTree &tree, const std::vector<TContentsEntry> &entries,
                      const std::vector<int> &topNodes, const std::vector<char> &shown = {});
