/*
 * Presents a setup's entries as a tree that can be sorted, filtered, previewed and dragged.
 * TContentsModel owns the listing and the tree built from it; its indexes carry the node number as
 * internal id, and node 0 is the root, Qt's invalid index. The proxy reads nodes and entries
 * straight from that model: Recompute decides per node what the filter shows, RankOf gives each
 * node its place per column, and both results belong to one tree and are dropped when a reset
 * begins. The view sends signals for preview and drag and leaves the work to its owner.
 */
#include "app/ContentsModel.h"

#include "i18n/Translate.h"
#include "util/NumberUtils.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QMimeDatabase>
#include <QStyle>

#include <algorithm>
#include <functional>

namespace {

// Local time, as a file manager shows the extracted file (the tool gives UTC).
QString TimeText(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

} // namespace

// ---- Model -----------------------------------------------------------------------

TContentsModel::TContentsModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    FTree.Nodes.emplace_back();
}

void TContentsModel::SetListing(TContentsListing listing)
{
    beginResetModel();
    FListing = std::move(listing);
    // The window frees the document itself, later; nobody here needs it.
    FListing.Document.reset();
    // Nodes refer to entries by position, so the entries must keep their order from here on. The
    // root is needed even for an empty listing, as index() and rowCount() read node 0 without a
    // check.
    FTree = BuildContentsTree(FListing.Entries);
    for (std::vector<QString> &texts : FConditionTexts) {
        texts.clear();
        texts.reserve(FListing.Entries.size());
    }
    const QString separator = QStringLiteral(", ");
    for (const TContentsEntry &entry : FListing.Entries) {
        FConditionTexts[0].push_back(entry.Components.join(separator));
        FConditionTexts[1].push_back(entry.Tasks.join(separator));
        FConditionTexts[2].push_back(entry.Languages.join(separator));
    }
    endResetModel();
}

void TContentsModel::Clear()
{
    SetListing(TContentsListing());
}

int TContentsModel::NodeOf(const QModelIndex &index) const
{
    // The internal id of a proxy index means something else; taken as a node number it could point
    // anywhere, so such an index counts as no node.
    if (!index.isValid() || index.model() != this)
        return 0;
    return int(index.internalId());
}

QModelIndex TContentsModel::IndexOfNode(int node, int column) const
{
    // Node 0 gives the invalid index, which is how parent() reports that a node lies at the top
    // level.
    if (node <= 0 || size_t(node) >= FTree.Nodes.size())
        return {};
    return createIndex(FTree.Nodes[size_t(node)].Row, column, quintptr(node));
}

const TContentsEntry *TContentsModel::EntryOf(int node) const
{
    if (node <= 0 || size_t(node) >= FTree.Nodes.size())
        return nullptr;
    const int entry = FTree.Nodes[size_t(node)].Entry;
    // The pointer leads into FListing and holds until the next SetListing. Null also stands for a
    // node without an entry of its own.
    return entry < 0 ? nullptr : &FListing.Entries[size_t(entry)];
}

QModelIndex TContentsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= colCount || row < 0)
        return {};
    // Children are listed by row. IndexOfNode reads the row back from the node, so Row must equal
    // the position in this list, or one node would get two different indexes.
    const std::vector<int> &children = FTree.Nodes[size_t(NodeOf(parent))].Children;
    if (size_t(row) >= children.size())
        return {};
    return createIndex(row, column, quintptr(children[size_t(row)]));
}

QModelIndex TContentsModel::parent(const QModelIndex &child) const
{
    const int node = NodeOf(child);
    if (node <= 0)
        return {};
    return IndexOfNode(FTree.Nodes[size_t(node)].Parent);
}

int TContentsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != colName)
        return 0;
    return int(FTree.Nodes[size_t(NodeOf(parent))].Children.size());
}

int TContentsModel::columnCount(const QModelIndex &) const
{
    return colCount;
}

bool TContentsModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QString TContentsModel::ColumnText(int node, int column) const
{
    const TContentsNode &n = FTree.Nodes[size_t(node)];
    switch (column) {
    case colName:
        return n.Name;
    case colSize:
        return FormatSize(false, false, QChar(), n.Size);
    case colModified:
        return n.Entry < 0 ? QString() : TimeText(FListing.Entries[size_t(n.Entry)].Time());
    case colComponents:
    case colTasks:
    case colLanguages:
        // Works while the three columns follow one another in the order of FConditionTexts:
        // colTasks minus colComponents has to be 1, and colLanguages minus colComponents 2.
        return n.Entry < 0 ? QString() : FConditionTexts[column - colComponents][size_t(n.Entry)];
    default:
        return {};
    }
}

QIcon TContentsModel::IconOf(int node) const
{
    QStyle *style = QApplication::style();
    if (FTree.IsFolder(node))
        return style->standardIcon(QStyle::SP_DirIcon);
    const QString &name = FTree.Nodes[size_t(node)].Name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    // The cache is keyed by the lower-case suffix, so "Setup.EXE" and "tool.exe" share "exe", and
    // names without a dot share the empty suffix. The first name with a suffix fixes the icon for
    // the rest.
    auto found = FIcons.constFind(suffix);
    if (found != FIcons.constEnd())
        return found.value();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull())
        icon = style->standardIcon(QStyle::SP_FileIcon);
    FIcons.insert(suffix, icon);
    return icon;
}

QVariant TContentsModel::data(const QModelIndex &index, int role) const
{
    const int node = NodeOf(index);
    if (node <= 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return ColumnText(node, index.column());
    case Qt::DecorationRole:
        return index.column() == colName ? QVariant(IconOf(node)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == colSize ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::ToolTipRole:
        if (index.column() == colName)
            return FTree.PathOf(node);
        if (index.column() == colSize)
            return QString(_("%1 bytes")).arg(QLocale().toString(FTree.Nodes[size_t(node)].Size));
        return {};
    default:
        return {};
    }
}

QVariant TContentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case colName:
        return _("Name");
    case colSize:
        return _("Size");
    case colModified:
        return _("Modified");
    case colComponents:
        return _("Components");
    case colTasks:
        return _("Tasks");
    case colLanguages:
        return _("Languages");
    default:
        return {};
    }
}

Qt::ItemFlags TContentsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (!FTree.IsFolder(NodeOf(index)))
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

// ---- Proxy -----------------------------------------------------------------------

TContentsProxyModel::TContentsProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Sorting reads the nodes directly; a reset re-sorts anyway.
    setDynamicSortFilter(false);
}

void TContentsProxyModel::setSourceModel(QAbstractItemModel *model)
{
    if (FModel)
        disconnect(FModel, nullptr, this, nullptr);
    FModel = qobject_cast<TContentsModel *>(model);
    Q_ASSERT(FModel);
    // Before the proxy hears of the reset, so the new tree is filtered.
    connect(FModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        FShown.clear();
        for (std::vector<int> &rank : FRanks)
            rank.clear();
    });
    // Qt runs slots in the order of connection. Connected ahead of the base class, Recompute has
    // the new FShown ready before the base class handles the reset; the other way round FShown
    // would still be empty and rows would pass unfiltered.
    connect(FModel, &QAbstractItemModel::modelReset, this, &TContentsProxyModel::Recompute);
    QSortFilterProxyModel::setSourceModel(model);
    Recompute();
}

void TContentsProxyModel::SetFilterText(const QString &text)
{
    if (text == FFilterText)
        return;
    FFilterText = text;
    // FShown must be new before invalidateFilter, which asks filterAcceptsRow about the rows. A
    // source model must be set by now, since Recompute reads it.
    Recompute();
    invalidateFilter();
}

// Each node gets a mask of the words found in its name and conditions or inherited from its
// parent. With "bin en", the full mask is 3: folder "bin" reaches 1, and "help-en.txt" inside it
// starts with 1, adds 2 and is shown. The second loop then shows "bin" as well, so the file can be
// reached.
void TContentsProxyModel::Recompute()
{
    const TContentsTree &tree = FModel->Tree();
    const std::vector<TContentsEntry> &entries = FModel->Entries();
    QStringList words = FFilterText.split(u' ', Qt::SkipEmptyParts);
    words.removeDuplicates();
    // One bit per word; nobody types more than 64.
    words = words.mid(0, 64);
    // Shifting a 64-bit value by 64 is undefined, so that count has its own case; three words give
    // 8 - 1 = 7.
    const quint64 all = words.size() == 64 ? ~quint64(0) : (quint64(1) << words.size()) - 1;
    FShownFiles = 0;
    FShownBytes = 0;
    if (words.isEmpty()) {
        FShown.clear();
        FShownFiles = tree.Nodes[0].Files;
        FShownBytes = tree.Nodes[0].Size;
        return;
    }
    std::vector<quint64> found(tree.Nodes.size(), 0);
    std::vector<char> shown(tree.Nodes.size(), 0);
    auto contains = [](const QStringList &list, const QString &word) {
        for (const QString &item : list)
            if (item.contains(word, Qt::CaseInsensitive))
                return true;
        return false;
    };
    // Parents come first: a node has the words found in the upper parts of
    // its path, and looks only for the others.
    for (size_t id = 1; id < tree.Nodes.size(); ++id) {
        const TContentsNode &node = tree.Nodes[id];
        // A folder that has all the words hands its full mask down, so everything below it is
        // shown too. This needs a parent's number to be lower than its children's.
        quint64 mask = found[size_t(node.Parent)];
        const TContentsEntry *entry = node.Entry < 0 ? nullptr : &entries[size_t(node.Entry)];
        for (qsizetype w = 0; w < words.size(); ++w) {
            const quint64 bit = quint64(1) << w;
            if (mask & bit)
                continue;
            const QString &word = words.at(w);
            if (node.Name.contains(word, Qt::CaseInsensitive)
                || (entry && (contains(entry->Components, word) || contains(entry->Tasks, word)
                              || contains(entry->Languages, word))))
                mask |= bit;
        }
        found[id] = mask;
        shown[id] = mask == all;
    }
    // Backwards, so a node is settled by its children before it marks its own parent, and a match
    // climbs to the root in one pass. Only nodes with an entry count as files.
    for (size_t id = tree.Nodes.size() - 1; id > 0; --id) {
        if (!shown[id])
            continue;
        const TContentsNode &node = tree.Nodes[id];
        shown[size_t(node.Parent)] = 1;
        if (node.Entry >= 0) {
            ++FShownFiles;
            FShownBytes += node.Size;
        }
    }
    // When nothing matches, the vector still has one zero per node and is not empty, so
    // filterAcceptsRow does not mistake it for no filter.
    FShown = std::move(shown);
}

bool TContentsProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (FShown.empty())
        return true;
    const std::vector<int> &children = FModel->Tree().Nodes[size_t(FModel->NodeOf(sourceParent))].Children;
    return size_t(sourceRow) < children.size() && FShown[size_t(children[size_t(sourceRow)])];
}

// Returns, for each node number, the node's place in ascending order of the column. It is built on
// the first sort by that column and kept until the model resets, so lessThan compares two integers
// instead of texts.
const std::vector<int> &TContentsProxyModel::RankOf(int column) const
{
    std::vector<int> &rank = FRanks[column];
    const TContentsTree &tree = FModel->Tree();
    if (!rank.empty() || tree.Nodes.size() <= 1)
        return rank;
    const std::vector<TContentsEntry> &entries = FModel->Entries();
    std::vector<int> order(tree.Nodes.size() - 1);
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i + 1);
    // Texts are compared case-folded first, then as they are.
    auto foldedTexts = [&](auto textOf) {
        std::vector<QString> folded(tree.Nodes.size());
        for (size_t id = 1; id < tree.Nodes.size(); ++id)
            folded[id] = textOf(int(id)).toCaseFolded();
        return folded;
    };
    if (column == TContentsModel::colName) {
        // Folded once per node, as the sort would otherwise fold both names at each comparison.
        const std::vector<QString> folded = foldedTexts([&](int id) { return tree.Nodes[size_t(id)].Name; });
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            if (folded[size_t(a)] != folded[size_t(b)])
                return folded[size_t(a)] < folded[size_t(b)];
            const QString &na = tree.Nodes[size_t(a)].Name, &nb = tree.Nodes[size_t(b)].Name;
            // The node number settles equal names, so no two nodes tie.
            return na != nb ? na < nb : a < b;
        });
    } else {
        const std::vector<int> &byName = RankOf(TContentsModel::colName);
        auto thenByName = [&](auto key) {
            std::sort(order.begin(), order.end(), [&](int a, int b) {
                const auto ka = key(a), kb = key(b);
                return ka != kb ? ka < kb : byName[size_t(a)] < byName[size_t(b)];
            });
        };
        auto entryOf = [&](int id) { return tree.Nodes[size_t(id)].Entry; };
        switch (column) {
        case TContentsModel::colSize:
            thenByName([&](int id) { return tree.Nodes[size_t(id)].Size; });
            break;
        case TContentsModel::colModified:
            thenByName([&](int id) { return entryOf(id) < 0 ? TContentsEntry::NoTime : entries[size_t(entryOf(id))].TimeMs; });
            break;
        default: {
            // Components, tasks, languages: few different texts, so those
            // are put in order once and each node gets the number of its own.
            QHash<QString, int> places;
            // With the texts "", "full" and "main" the places are 0, 1 and 2; nodes without an
            // entry have the empty text and so place 0.
            for (size_t id = 1; id < tree.Nodes.size(); ++id)
                places.insert(FModel->ColumnText(int(id), column), 0);
            QStringList texts = places.keys();
            std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) {
                const int folded = QString::compare(a, b, Qt::CaseInsensitive);
                return folded != 0 ? folded < 0 : a < b;
            });
            for (qsizetype i = 0; i < texts.size(); ++i)
                places[texts.at(i)] = int(i);
            std::vector<int> place(tree.Nodes.size(), 0);
            for (size_t id = 1; id < tree.Nodes.size(); ++id)
                place[id] = places.value(FModel->ColumnText(int(id), column));
            thenByName([&](int id) { return place[size_t(id)]; });
            break;
        }
        }
    }
    // Turns the list round: order {3, 1, 2} gives rank[3] = 0, rank[1] = 1 and rank[2] = 2. The
    // root is not in the order and keeps 0. Resizing waits until here because an empty rank means
    // not yet built.
    rank.resize(tree.Nodes.size());
    for (size_t i = 0; i < order.size(); ++i)
        rank[size_t(order[i])] = int(i);
    return rank;
}

bool TContentsProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const TContentsTree &tree = FModel->Tree();
    const int a = FModel->NodeOf(left), b = FModel->NodeOf(right);
    const bool folderA = tree.IsFolder(a), folderB = tree.IsFolder(b);
    // In descending order the proxy asks whether the later row is less than the earlier one; with
    // a file left and a folder right, folderB is true and the folder goes first.
    if (folderA != folderB) {
        // Folders first whichever way the column is sorted; the proxy asks
        // with the two swapped for a descending order.
        return sortOrder() == Qt::AscendingOrder ? folderA : folderB;
    }
    const std::vector<int> &rank = RankOf(left.column());
    return rank[size_t(a)] < rank[size_t(b)];
}

// ---- View ------------------------------------------------------------------------

TContentsView::TContentsView(QWidget *parent)
    : QTreeView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(true);
    setSortingEnabled(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // Column 0 is left out because FitNameColumn resizes it itself and would set this off again.
    connect(header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column != 0)
            FitNameColumn();
    });
}

void TContentsView::FitNameColumn()
{
    QHeaderView *columns = header();
    int others = 0;
    for (int column = 1; column < columns->count(); ++column)
        if (!columns->isSectionHidden(column))
            others += columns->sectionSize(column);
    // With a viewport of 800 and 450 taken by the other visible columns, the name gets 350, or
    // MinNameWidth if that is more.
    const int width = qMax(MinNameWidth, viewport()->width() - others);
    if (columns->count() > 0 && columns->sectionSize(0) != width)
        columns->resizeSection(0, width);
}

bool TContentsView::viewportEvent(QEvent *event)
{
    // Also when a scroll bar comes or goes.
    if (event->type() == QEvent::Resize)
        FitNameColumn();
    return QTreeView::viewportEvent(event);
}

void TContentsView::keyPressEvent(QKeyEvent *event)
{
    // Enter on the keypad carries KeypadModifier, so it is masked out; with Ctrl or Shift the keys
    // go on to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        if (currentIndex().isValid())
            Q_EMIT PreviewRequested(currentIndex());
        // Accepted even without a current row, so that Enter does not travel on to a dialog and
        // press its default button.
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TContentsView::SetEmptyText(const QString &text)
{
    if (text == FEmptyText)
        return;
    FEmptyText = text;
    viewport()->update();
}

void TContentsView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // The text also appears when a filter hides all the rows.
    if (FEmptyText.isEmpty() || (model() && model()->rowCount() > 0))
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, FEmptyText);
}

// Leaves out the base class, which would start a drag at once with the model's own data.
void TContentsView::startDrag(Qt::DropActions)
{
    // The files do not exist yet: the window extracts them, then drags.
    Q_EMIT DragRequested();
}
