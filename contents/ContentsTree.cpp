/*
 * Turns the flat listing into one array of nodes linked by index, then maps a selection in that
 * array back to entry indexes or drag paths. BuildContentsTree lays the array out so that a
 * child's index is higher than its parent's, and the size totals rely on this. The selection
 * functions take node indexes from that same tree, and they share one walk that goes down through
 * shown nodes. DropPaths expects the list TopMostNodes makes, otherwise a folder and its content
 * would both be handed on.
 */
#include "contents/ContentsTree.h"

#include <QHash>

#include <algorithm>

namespace {

QStringList SplitListingPath(const QString &path)
{
    // Empty parts are dropped, so a leading or doubled backslash makes no nameless folder. A path
    // with nothing else in it gives an empty list.
    return path.split(u'\\', Qt::SkipEmptyParts);
}

bool Shown(const std::vector<char> &shown, int node)
{
    return shown.empty() || shown[size_t(node)];
}

// Walks depth first with its own stack. A hidden folder is not pushed, which cuts off everything
// below it, even files marked as shown. The starting folder itself is not tested.
template <typename Visit>
void ForEachFileBelow(const TContentsTree &tree, int node, const std::vector<char> &shown, Visit visit)
{
    std::vector<int> stack{node};
    while (!stack.empty()) {
        const int current = stack.back();
        stack.pop_back();
        const TContentsNode &n = tree.Nodes[size_t(current)];
        if (n.Entry >= 0) {
            if (Shown(shown, current))
                visit(current);
            continue;
        }
        // Pushed last to first, so the first child is popped first and files are visited in
        // listing order.
        for (auto it = n.Children.rbegin(); it != n.Children.rend(); ++it)
            if (Shown(shown, *it))
                stack.push_back(*it);
    }
}

} // namespace

QStringList TContentsTree::PartsOf(int node) const
{
    QStringList parts;
    // Stops before node 0, so the root's empty name never becomes a part and the root itself gives
    // an empty list.
    for (int n = node; n > 0; n = Nodes[size_t(n)].Parent)
        parts.prepend(Nodes[size_t(n)].Name);
    return parts;
}

QString TContentsTree::PathOf(int node) const
{
    return PartsOf(node).join(u'\\');
}

QStringList TreePartsOf(const TContentsEntry &entry)
{
    QStringList parts = SplitListingPath(entry.Path);
    const QString embedded = QString::fromLatin1(EmbeddedFolderName);
    // A lone part "embedded" is a file of that name, not the folder, so it still gets the prefix.
    // A path such as "embedded\x" already has it and stays as it is.
    if (!entry.Embedded.isEmpty() && (parts.size() < 2 || parts.first() != embedded))
        parts.prepend(embedded);
    return parts;
}

TContentsTree BuildContentsTree(const std::vector<TContentsEntry> &entries)
{
    TContentsTree tree;
    tree.Nodes.reserve(entries.size() + entries.size() / 8 + 1);
    tree.Nodes.emplace_back();
    // Keyed by parent as well as name, so folders of the same name under different parents stay
    // apart.
    QHash<std::pair<int, QString>, int> folders;
    auto addChild = [&tree](int parent, const QString &name, int entry) {
        const int id = int(tree.Nodes.size());
        TContentsNode node;
        node.Name = name;
        node.Parent = parent;
        node.Entry = entry;
        // This reference is dead once the push_back on Nodes moves the array, so the row and the
        // child link are settled before it.
        std::vector<int> &siblings = tree.Nodes[size_t(parent)].Children;
        node.Row = int(siblings.size());
        siblings.push_back(id);
        tree.Nodes.push_back(std::move(node));
        return id;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const QStringList parts = TreePartsOf(entries[i]);
        if (parts.isEmpty())
            continue;
        int parent = 0;
        for (qsizetype p = 0; p + 1 < parts.size(); ++p) {
            const auto key = std::make_pair(parent, parts.at(p));
            auto found = folders.constFind(key);
            if (found == folders.constEnd())
                found = folders.insert(key, addChild(parent, parts.at(p), -1));
            parent = found.value();
        }
        addChild(parent, parts.last(), int(i));
    }
    // Parents come first, so one backward pass sums every folder.
    for (size_t id = tree.Nodes.size() - 1; id > 0; --id) {
        TContentsNode &node = tree.Nodes[id];
        TContentsNode &parent = tree.Nodes[size_t(node.Parent)];
        // A folder's totals are complete when its turn comes. With root 0, folder 1 and a 10 byte
        // file 2, step 2 gives node 1 its 10 bytes and one file, and step 1 passes both to the
        // root.
        if (node.Entry >= 0) {
            node.Size = entries[size_t(node.Entry)].Size;
            parent.Size += node.Size;
            parent.Files += 1;
        } else {
            parent.Size += node.Size;
            parent.Files += node.Files;
        }
    }
    return tree;
}

std::vector<int> EntriesOfNodes(const TContentsTree &tree, const std::vector<int> &nodes,
                                const std::vector<char> &shown)
{
    std::vector<int> result;
    for (const int node : nodes) {
        if (node <= 0 || size_t(node) >= tree.Nodes.size())
            continue;
        // A file selected directly counts even when `shown` hides it; the filter applies only
        // below folders.
        if (!tree.IsFolder(node)) {
            result.push_back(tree.Nodes[size_t(node)].Entry);
            continue;
        }
        ForEachFileBelow(tree, node, shown, [&](int file) { result.push_back(tree.Nodes[size_t(file)].Entry); });
    }
    // Entry indexes follow the listing, so sorting restores its order and brings together the
    // repeats that arise when a file and its folder are both selected.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

std::vector<int> TopMostNodes(const TContentsTree &tree, const std::vector<int> &nodes)
{
    std::vector<char> selected(tree.Nodes.size(), 0);
    for (const int node : nodes)
        if (node > 0 && size_t(node) < tree.Nodes.size())
            selected[size_t(node)] = 1;
    std::vector<int> result;
    for (size_t id = 1; id < tree.Nodes.size(); ++id) {
        if (!selected[id])
            continue;
        bool below = false;
        for (int p = tree.Nodes[id].Parent; p > 0 && !below; p = tree.Nodes[size_t(p)].Parent)
            below = selected[size_t(p)] != 0;
        if (!below)
            result.push_back(int(id));
    }
    return result;
}

QStringList DropPaths(const TContentsTree &tree, const std::vector<TContentsEntry> &entries,
                      const std::vector<int> &topNodes, const std::vector<char> &shown)
{
    QStringList paths;
    for (const int node : topNodes) {
        if (!tree.IsFolder(node)) {
            paths.append(SplitListingPath(entries[size_t(tree.Nodes[size_t(node)].Entry)].Path).join(u'/'));
            continue;
        }
        const QStringList folder = tree.PartsOf(node);
        bool inside = false;
        QStringList elsewhere;
        ForEachFileBelow(tree, node, shown, [&](int file) {
            const QStringList real = SplitListingPath(entries[size_t(tree.Nodes[size_t(file)].Entry)].Path);
            // Compares real paths with the tree path. For the folder "embedded", a real path
            // "install_script.iss" has one part, not more than one, so it goes to `elsewhere`;
            // "embedded\x" sets `inside`.
            if (real.size() > folder.size() && std::equal(folder.begin(), folder.end(), real.begin()))
                inside = true;
            else
                elsewhere.append(real.join(u'/'));
        });
        if (inside)
            paths.append(folder.join(u'/'));
        paths.append(elsewhere);
    }
    paths.removeDuplicates();
    return paths;
}
