// The Contents window's item model, sort-and-filter proxy and tree view: the
// installer's tree (folders and entries) with the columns Name, Size,
// Modified, Components, Tasks and Languages; folders first in every order;
// a filter that narrows as you type; a view that starts previews and drags.
#pragma once

#include "contents/ContentsListing.h"
#include "contents/ContentsTree.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include <vector>

class TContentsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum TColumn { colName, colSize, colModified, colComponents, colTasks, colLanguages, colCount };

    explicit TContentsModel(QObject *parent = nullptr);

    // Builds the tree of the listing and shows it (a reset).
    void SetListing(TContentsListing listing);
    void Clear();

    const TContentsListing &Listing() const { return FListing; }
    const std::vector<TContentsEntry> &Entries() const { return FListing.Entries; }
    const TContentsTree &Tree() const { return FTree; }

    // The tree node behind an index of this model; 0 (the root) for none.
    int NodeOf(const QModelIndex &index) const;
    QModelIndex IndexOfNode(int node, int column = colName) const;
    const TContentsEntry *EntryOf(int node) const;
    // A column's text for a node, as shown and as sorted.
    QString ColumnText(int node, int column) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QIcon IconOf(int node) const;

    TContentsListing FListing;
    TContentsTree FTree;
    // Per entry: components, tasks and languages joined for the columns.
    std::vector<QString> FConditionTexts[3];
    mutable QHash<QString, QIcon> FIcons; // by extension
};

// Sorting (folders first, then by the column; ties by name) and the filter:
// every word must be found, in any letter case, in the node's path or in one
// of its components, tasks or languages; a folder is shown when it or
// anything below it matches.
class TContentsProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TContentsProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;
    void SetFilterText(const QString &text);
    QString FilterText() const { return FFilterText; }
    // Indexed by node; empty while there is no filter (everything shown).
    const std::vector<char> &Shown() const { return FShown; }
    bool IsShown(int node) const { return FShown.empty() || FShown[size_t(node)]; }
    // The entries shown, files only.
    int ShownFiles() const { return FShownFiles; }
    qint64 ShownBytes() const { return FShownBytes; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void Recompute();
    // Each node's place in the order of a column (ties broken by name, then
    // by listing order), worked out once per listing and column: sorting
    // then compares two integers.
    const std::vector<int> &RankOf(int column) const;

    TContentsModel *FModel = nullptr;
    mutable std::vector<int> FRanks[TContentsModel::colCount];
    QString FFilterText;
    std::vector<char> FShown;
    int FShownFiles = 0;
    qint64 FShownBytes = 0;
};

// The tree view: Enter and Space ask for a preview of the current entry; a
// drag asks the window to extract the selection first.
class TContentsView : public QTreeView {
    Q_OBJECT
public:
    explicit TContentsView(QWidget *parent = nullptr);

    // Shown in the middle of the view while it has no rows ("No entry
    // matches ..."); empty for none.
    void SetEmptyText(const QString &text);
    QString EmptyText() const { return FEmptyText; }
    // The first column takes the width the others leave, never less than this.
    static constexpr int MinNameWidth = 220;
    void FitNameColumn();

Q_SIGNALS:
    void PreviewRequested(const QModelIndex &index);
    void DragRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QString FEmptyText;
};
