/*
 * Lets the user pick a directory from a tree of folders, with an optional file list beside it, and
 * can create or delete folders on the way. Execute seeds the tree through SelectDir, which picks a
 * root with SetRoot and a node with SetTreePath; the resulting current change runs TreeChange,
 * which carries the path to the edit field, the volume hint and the file list. The field's text,
 * not the tree node, is what Execute hands back. Models load folders in the background, so
 * m_pendingPath holds the folder chosen by code until the user acts in the tree.
 */
#include "dialogs/ShellDirDlg.h"
#include "dialogs/TrashTexts.h"

#include "dialogs/InputString.h"
#include "dialogs/SelectDlg.h"
#include "i18n/Translate.h"
#include "util/NumberUtils.h"
#include "util/PathUtils.h"
#include "util/WinShell.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <unistd.h>

namespace {

// Caps DirList in AddDir and also the rows of the drop-down, so a full history shows without
// scrolling.
constexpr int HistorySize = 15;

QString SizeText(qint64 bytes)
{
    return FormatSize(false, false, QChar(), bytes);
}

QString DocumentsFolder()
{
    return PersonalFolder();
}

// A lone "/" survives because the loop stops at one character; "/a//" becomes "/a".
QString WithoutTrailingDelimiter(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Compares cleaned path text and is case-sensitive; links are not resolved. The appended slash
// keeps siblings apart: "/home/ab" is not inside "/home/a". For "/" nothing is appended, since
// "//" would match no ordinary path. A folder counts as inside itself.
bool IsInside(const QString &path, const QString &folder)
{
    // An empty folder would otherwise turn into the prefix "/" below and contain every absolute
    // path.
    if (folder.isEmpty())
        return false;
    const QString f = WithoutTrailingDelimiter(QDir::cleanPath(folder));
    const QString p = QDir::cleanPath(path);
    return p == f || p.startsWith(f == QLatin1String("/") ? f : f + u'/');
}

// One table for the whole process, created on first use, so an override applies to all instances
// of the dialog.
QHash<int, QString> &RootOverrides()
{
    static QHash<int, QString> overrides;
    return overrides;
}

// Resolves the path first, so that "/home/.." is recognised as "/". The canonical path is empty
// when the target does not exist; the path is then tested as given.
bool IsFileSystemRoot(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return false; // only the link would go
    const QString canonical = info.canonicalFilePath();
    return QDir(canonical.isEmpty() ? path : canonical).isRoot();
}

} // namespace

// Widths for four columns, counted in units of one letter width. With listWidth 800 and xWidth 8
// there are 100 units: the first column gets 52 (416 pixels), the others 12, 15 and 17 (96, 120
// and 136). With listWidth 390 there are 48 units, so the first column falls back to 20 (160
// pixels) and the sum of 512 exceeds the list.
std::array<int, 4> ListColumnWidths(int listWidth, int xWidth)
{
    // Keeps the division below from failing when the font reports no width.
    if (xWidth <= 0)
        xWidth = 1;
    const int units = listWidth / xWidth;
    // Wide fonts would leave no room for the name: it keeps 20 letters and
    // the list scrolls instead.
    return {qMax(20, units - 48) * xWidth, 12 * xWidth, 15 * xWidth, 17 * xWidth};
}

// ---- The dialog -----------------------------------------------------------

QString TShellDirDialog::RootFolderPath(TRootFolder root)
{
    // A missing key yields an empty string, which means no override. An override is returned as it
    // stands, without a check that it exists.
    const QString overridden = RootOverrides().value(root);
    if (!overridden.isEmpty())
        return overridden;
    // The standard location may be unset or not yet created; the home folder stands in, so that
    // the tree gets a real folder as its root.
    auto existingOrHome = [](const QString &path) {
        return !path.isEmpty() && QFileInfo(path).isDir() ? path : QDir::homePath();
    };
    switch (root) {
    case rfDesktop:
        return existingOrHome(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    case rfPersonal:
        return existingOrHome(DocumentsFolder());
    case rfMyComputer:
        return QDir::rootPath();
    case rfNetwork: {
        // The per-user directory where GVfs exposes network shares as folders; it exists only
        // while that service provides it, hence the check and the fallback.
        const QString gvfs = QStringLiteral("/run/user/%1/gvfs").arg(getuid());
        return QFileInfo(gvfs).isDir() ? gvfs : QStringLiteral("/mnt");
    }
    // Has no folder of its own: SetRoot takes the path from its caller for this value and does not
    // ask here.
    case rfPath:
        break;
    }
    return QString();
}

// An empty path removes the override. A dialog already showing this root keeps its m_rootPath
// until the next SetRoot.
void TShellDirDialog::SetRootFolderPath(TRootFolder root, const QString &path)
{
    if (path.isEmpty())
        RootOverrides().remove(root);
    else
        RootOverrides().insert(root, path);
}

// The order of construction matters: RebuildModels needs both views, and the event filters go in
// last because findChildren sees only widgets that already exist. No folder is selected here;
// Execute does that.
TShellDirDialog::TShellDirDialog(QWidget *parent)
    : TModalForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                             | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ShellDirDialog"));
    setWindowTitle(DGettext(DialogsDomain, N_("Select directory")));
    setFont(DialogFont(this));
    auto s = [this](int n) { return ScaleToMonitor(n, this); };
    auto tr = [](const char *text) { return DGettext(DialogsDomain, text); };
    auto icon = [this](const char *theme, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QString::fromLatin1(theme), style()->standardIcon(fallback));
    };

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    Splitter->setHandleWidth(s(3));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Splitter);

    PanelLeft = new QWidget(Splitter);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    PanelLeft->setMinimumWidth(1);
    auto *leftLayout = new QVBoxLayout(PanelLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    auto *treeRow = new QHBoxLayout;
    treeRow->setSpacing(0);
    leftLayout->addLayout(treeRow, 1);

    panRoot = new QFrame(PanelLeft);
    panRoot->setObjectName(QStringLiteral("panRoot"));
    static_cast<QFrame *>(panRoot)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panRoot->setAutoFillBackground(true);
    panRoot->setBackgroundRole(QPalette::Dark);
    panRoot->setFixedWidth(s(96));
    // Tops are 75 units apart and each button is 71 high, so the first ends at 73 and the next
    // starts at 77. Auto-exclusive makes the four act as one group.
    auto rootButton = [&](const char *name, const char *text, int top, QStyle::StandardPixmap pix) {
        auto *b = new QToolButton(panRoot);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(tr(text));
        b->setIcon(style()->standardIcon(pix));
        b->setIconSize(QSize(s(32), s(32)));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setGeometry(s(1), s(top), s(94), s(71));
        return b;
    };
    spbDesktop = rootButton("spbDesktop", N_("Desktop"), 2, QStyle::SP_DesktopIcon);
    spbMyFiles = rootButton("spbMyFiles", N_("Documents"), 77, QStyle::SP_DirHomeIcon);
    spbComputer = rootButton("spbComputer", N_("Computer"), 152, QStyle::SP_ComputerIcon);
    spbNetwork = rootButton("spbNetwork", N_("Network"), 227, QStyle::SP_DriveNetIcon);
    spbComputer->setChecked(true);
    // These react to clicked, which setChecked does not emit, so SetRoot can update the buttons
    // without calling itself again.
    connect(spbDesktop, &QToolButton::clicked, this, [this] { SetRoot(rfDesktop); });
    connect(spbMyFiles, &QToolButton::clicked, this, [this] { SetRoot(rfPersonal); });
    connect(spbComputer, &QToolButton::clicked, this, [this] { SetRoot(rfMyComputer); });
    connect(spbNetwork, &QToolButton::clicked, this, [this] { SetRoot(rfNetwork); });
    treeRow->addWidget(panRoot);

    ShellTreeView = new QTreeView(PanelLeft);
    ShellTreeView->setObjectName(QStringLiteral("ShellTreeView"));
    ShellTreeView->setHeaderHidden(true);
    ShellTreeView->setIndentation(s(19));
    ShellTreeView->setRootIsDecorated(true);
    ShellTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    ShellTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    treeRow->addWidget(ShellTreeView, 1);

    Panel1 = new QWidget(PanelLeft);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(s(91));
    leftLayout->addWidget(Panel1);
    Label1 = new QLabel(tr(N_("Directory:")), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(s(5), s(13));
    cbxFiles = new QCheckBox(tr(N_("Show files")), Panel1);
    cbxFiles->setObjectName(QStringLiteral("cbxFiles"));
    cbxFiles->move(s(95), s(4));
    cbxFiles->adjustSize();
    // Before the form is shown the click is ignored; Execute reads the check state itself and sets
    // up the panel.
    connect(cbxFiles, &QCheckBox::clicked, this, [this](bool checked) {
        if (isVisible())
            ShowFileView(checked);
    });
    auto toolButton = [&](const char *name, const char *hint, int left, QIcon glyph) {
        auto *b = new QToolButton(Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tr(hint));
        b->setIcon(glyph);
        b->setAutoRaise(true);
        b->setGeometry(s(left), s(3), s(21), s(21));
        return b;
    };
    spbHome = toolButton("spbHome", N_("Go to default folder"), 327, icon("go-home", QStyle::SP_DirHomeIcon));
    spbUp = toolButton("spbUp", N_("One folder up"), 352, icon("go-up", QStyle::SP_FileDialogToParent));
    spbNew = toolButton("spbNew", N_("Create new folder"), 377,
                        icon("folder-new", QStyle::SP_FileDialogNewFolder));
    connect(spbHome, &QToolButton::clicked, this, [this] { spbHomeClick(); });
    connect(spbUp, &QToolButton::clicked, this, [this] { spbUpClick(); });
    connect(spbNew, &QToolButton::clicked, this, [this] { spbNewClick(); });

    cbxSelectedDir = new QComboBox(Panel1);
    cbxSelectedDir->setObjectName(QStringLiteral("cbxSelectedDir"));
    cbxSelectedDir->setToolTip(tr(N_("Directory")));
    cbxSelectedDir->setEditable(true);
    cbxSelectedDir->setInsertPolicy(QComboBox::NoInsert);
    cbxSelectedDir->setMaxVisibleItems(HistorySize);
    cbxSelectedDir->setGeometry(s(5), s(30), s(393), cbxSelectedDir->sizeHint().height());
    // The textEdited signal comes from typing only, not from setEditText, so updates of the field
    // by TreeChange do not come back here.
    connect(cbxSelectedDir->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        // Typing selects the folder once it exists, without rewriting the text.
        m_userEditing = true;
        if (QFileInfo(text).isDir())
            SelectDir(text);
        // Must be reset before returning, or TreeChange would stop writing tree selections into
        // the field.
        m_userEditing = false;
        btbOK->setEnabled(QFileInfo(text).isDir());
        laVolHint->setText(QFileInfo(text).isDir() ? VolumeHint(text) : QString());
    });
    // Emitted for a choice by the user only; refilling the list in FillHistory does not move the
    // tree.
    connect(cbxSelectedDir, &QComboBox::activated, this, [this](int index) {
        SelectDir(cbxSelectedDir->itemText(index));
    });

    btbOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr(N_("OK")), Panel1);
    btbOK->setObjectName(QStringLiteral("btbOK"));
    btbOK->setGeometry(s(222), s(55), s(71), s(31));
    btbOK->setDefault(true);
    connect(btbOK, &QPushButton::clicked, this, [this] { ConfirmAndClose(); });
    btbCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                tr(N_("Cancel")), Panel1);
    btbCancel->setObjectName(QStringLiteral("btbCancel"));
    btbCancel->setGeometry(s(297), s(55), s(101), s(31));
    btbCancel->setAutoDefault(false);
    connect(btbCancel, &QPushButton::clicked, this, &TShellDirDialog::reject);
    laVolHint = new QLabel(Panel1);
    laVolHint->setObjectName(QStringLiteral("laVolHint"));
    laVolHint->setGeometry(s(10), s(60), s(205), s(20));

    PanelRight = new QWidget(Splitter);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    PanelRight->setMinimumWidth(1);
    auto *rightLayout = new QVBoxLayout(PanelRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    ShellListView = new QTreeView(PanelRight);
    ShellListView->setObjectName(QStringLiteral("ShellListView"));
    ShellListView->setRootIsDecorated(false);
    ShellListView->setItemsExpandable(false);
    ShellListView->setSortingEnabled(true);
    ShellListView->sortByColumn(0, Qt::AscendingOrder);
    ShellListView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    ShellListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rightLayout->addWidget(ShellListView);
    connect(Splitter, &QSplitter::splitterMoved, this, [this] {
        TrackPanelWidths();
        UpdateColumns();
    });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    itmCreate = PopupMenu->addAction(tr(N_("Create folder")));
    itmCreate->setObjectName(QStringLiteral("itmCreate"));
    itmDelete = PopupMenu->addAction(tr(N_("Delete folder")));
    itmDelete->setObjectName(QStringLiteral("itmDelete"));
    PopupMenu->addSeparator();
    itmUpdate = PopupMenu->addAction(tr(N_("Update")));
    itmUpdate->setObjectName(QStringLiteral("itmUpdate"));
    cancel1 = PopupMenu->addAction(tr(N_("Cancel")));
    cancel1->setObjectName(QStringLiteral("cancel1"));
    connect(itmCreate, &QAction::triggered, this, [this] { spbNewClick(); });
    connect(itmDelete, &QAction::triggered, this, [this] { itmDeleteClick(); });
    connect(itmUpdate, &QAction::triggered, this, [this] { RefreshTree(); });
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] { RefreshTree(); });
    connect(ShellTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The node has to become current before the popup: aboutToShow rebuilds the models, which
        // invalidates this index, and RefreshTree finds the folder again by its path. The menu
        // actions then work on that current folder.
        const QModelIndex index = ShellTreeView->indexAt(pos);
        if (index.isValid())
            ShellTreeView->setCurrentIndex(index); // right click selects
        PopupMenu->popup(ShellTreeView->viewport()->mapToGlobal(pos));
    });

    Splitter->addWidget(PanelLeft);
    Splitter->addWidget(PanelRight);
    // Extra width goes to the tree; the file list keeps its size when the form grows.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    resize(s(801), s(406));
    Splitter->setSizes({s(801) - s(390) - Splitter->handleWidth(), s(390)});
    // Stored by hand because TrackPanelWidths ignores a splitter that is not visible yet.
    // Unscaled, with a handle of 3, this is 801 - 390 - 3 = 408.
    m_leftWidth = s(801) - s(390) - Splitter->handleWidth();
    m_rightWidth = s(390);

    RebuildModels();

    // Enter and F5 reach the form before its controls, whichever has the
    // focus (the root buttons too); the popup menu is a window of its own.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus && w->window() == this)
            w->installEventFilter(this);
    // Panel1 is watched for its resize, and the viewport because mouse presses in the tree arrive
    // there and not at the view. Installing the same filter twice on a widget does not make it run
    // twice.
    Panel1->installEventFilter(this);
    ShellTreeView->viewport()->installEventFilter(this);

    FDefaultDir.clear();
    DirList.clear();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
}

// Replaces both models, for a changed hidden-files setting or to read the disk anew. Root, current
// node and expanded nodes are lost with the old tree model, so Execute and RefreshTree call
// SetRoot afterwards.
void TShellDirDialog::RebuildModels()
{
    QFileSystemModel *oldTree = m_treeModel;
    QFileSystemModel *oldList = m_listModel;
    // A view given a new model creates a new selection model but does not delete the old one. Both
    // old ones must be fetched before setModel, while the views still know them.
    QItemSelectionModel *oldTreeSelection = ShellTreeView->selectionModel();
    QItemSelectionModel *oldListSelection = ShellListView->selectionModel();
    const QDir::Filters extra = m_hidden ? QDir::Hidden | QDir::System : QDir::Filters();

    m_treeModel = new QFileSystemModel(this);
    m_treeModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot | extra);
    m_treeModel->setReadOnly(true);
    m_treeModel->setRootPath(m_rootPath.isEmpty() ? QDir::rootPath() : m_rootPath);
    ShellTreeView->setModel(m_treeModel);
    for (int column = 1; column < m_treeModel->columnCount(); ++column)
        ShellTreeView->hideColumn(column);
    // Belongs to the selection model, which is new after each setModel, so it has to be connected
    // again here.
    connect(ShellTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { TreeChange(); });
    // Queued, so that the slot runs after the model has finished its change; moving the current
    // node in the middle of a row change would work on unsettled indexes.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_treeModel, signal, this, &TShellDirDialog::KeepPendingSelection, Qt::QueuedConnection);
    connect(m_treeModel, &QAbstractItemModel::layoutChanged, this,
            &TShellDirDialog::KeepPendingSelection, Qt::QueuedConnection);
    connect(m_treeModel, &QFileSystemModel::directoryLoaded, this,
            &TShellDirDialog::KeepPendingSelection, Qt::QueuedConnection);

    m_listModel = new QFileSystemModel(this);
    m_listModel->setFilter(QDir::Files | QDir::NoDotAndDotDot | extra);
    m_listModel->setReadOnly(false); // names can be edited in place
    ShellListView->setModel(m_listModel);
    ShellListView->setRootIndex(QModelIndex());

    // Deleted only now that the views hold the new models and no longer refer to these.
    delete oldTree;
    delete oldList;
    delete oldTreeSelection;
    delete oldListSelection;
}

// Switches the tree to another root and leaves nothing selected; the caller follows with
// SetTreePath if it wants a folder. The path argument counts for rfPath only.
void TShellDirDialog::SetRoot(TRootFolder root, const QString &path)
{
    m_root = root;
    m_rootPath = root == rfPath ? path : RootFolderPath(root);
    m_treeModel->setRootPath(m_rootPath);
    // The computer shows "/" itself as its top node; other roots show their contents.
    ShellTreeView->setRootIndex(root == rfMyComputer && QDir(m_rootPath).isRoot()
                                    ? QModelIndex()
                                    : m_treeModel->index(m_rootPath));
    // Cleared before the current node: resetting the node runs TreeChange, which would otherwise
    // see a mismatch with the old pending folder and queue a return to it.
    m_pendingPath.clear();
    ShellTreeView->setCurrentIndex(QModelIndex());
    ShellTreeView->clearSelection();
    // In an auto-exclusive group, unchecking the checked button has no effect; it goes out when
    // another one is checked. That is why rfPath, which has no button, lights Computer.
    spbDesktop->setChecked(root == rfDesktop);
    spbMyFiles->setChecked(root == rfPersonal);
    spbComputer->setChecked(root == rfMyComputer || root == rfPath);
    spbNetwork->setChecked(root == rfNetwork);
}

// Selects a folder and opens the nodes above it. Returns false, with the selection untouched, when
// the path is empty, lies outside the current root or is unknown to the model.
bool TShellDirDialog::SetTreePath(const QString &path)
{
    // The model can also index folders outside the shown root; making one current would select a
    // node the user cannot see.
    if (path.isEmpty() || !IsInside(path, m_rootPath))
        return false;
    const QModelIndex index = m_treeModel->index(WithoutTrailingDelimiter(QDir::cleanPath(path)));
    if (!index.isValid())
        return false;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ShellTreeView->expand(parent);
    // Set before setCurrentIndex, because TreeChange runs inside that call and compares against
    // it. Taking the text from the model gives it the same form as TreePath.
    m_pendingPath = m_treeModel->filePath(index);
    ShellTreeView->setCurrentIndex(index);
    ShellTreeView->scrollTo(index);
    return true;
}

void TShellDirDialog::KeepPendingSelection()
{
    // The model lists folders in the background; rows it shuffles meanwhile
    // may carry the current node away from the folder the program chose.
    if (m_pendingPath.isEmpty())
        return;
    // The right folder is still current, but rows added above it may have pushed it out of view.
    if (TreePath() == m_pendingPath) {
        ShellTreeView->scrollTo(ShellTreeView->currentIndex());
        return;
    }
    const QModelIndex index = m_treeModel->index(m_pendingPath);
    // The folder may be gone or not known to the model; the wish is kept and tried again on the
    // next model signal.
    if (!index.isValid())
        return;
    ShellTreeView->setCurrentIndex(index);
    ShellTreeView->scrollTo(index);
}

QString TShellDirDialog::TreePath() const
{
    const QModelIndex index = ShellTreeView->currentIndex();
    return index.isValid() ? m_treeModel->filePath(index) : QString();
}

// Falls back in steps. Empty text means FDefaultDir; if that is empty too, the desktop is shown
// with nothing selected. A path that is no folder is replaced by the documents folder, or by the
// working directory if there is none. With the network root at "/mnt", "/mnt/share" opens under
// Network, while "/usr" opens under Computer.
void TShellDirDialog::SelectDir(const QString &text)
{
    QString D = text.isEmpty() ? FDefaultDir : text;
    TRootFolder root = rfMyComputer;
    if (D.isEmpty()) {
        root = rfDesktop;
    } else if (!QFileInfo(D).isDir()) {
        D = DocumentsFolder();
        if (D.isEmpty())
            D = QDir::currentPath();
    } else if (D.startsWith(QLatin1String("//")) || IsInside(D, RootFolderPath(rfNetwork))) {
        root = rfNetwork;
    }
    SetRoot(root);
    if (!D.isEmpty() && SetTreePath(D))
        ShellTreeView->expand(ShellTreeView->currentIndex());
    else if (D.isEmpty())
        ShellTreeView->setCurrentIndex(QModelIndex());
}

// Runs synchronously on each change of the current node, whether made by the user, by SetTreePath
// or by the model.
void TShellDirDialog::TreeChange()
{
    const QString path = TreePath();
    if (!m_pendingPath.isEmpty() && path != m_pendingPath) {
        // Not the user's doing: the model moved rows under the current node.
        QMetaObject::invokeMethod(this, &TShellDirDialog::KeepPendingSelection, Qt::QueuedConnection);
        return;
    }
    if (path.isEmpty()) {
        laVolHint->clear();
        return;
    }
    btbOK->setEnabled(true); // every folder of this tree is a file-system folder
    // While the user types, the field is the source of this change; rewriting it would move the
    // cursor and alter the text under their hands.
    if (!m_userEditing)
        cbxSelectedDir->setEditText(QDir::toNativeSeparators(path));
    laVolHint->setText(VolumeHint(cbxSelectedDir->currentText()));
    // Tests isHidden and not isVisible, because before the form is shown its children are not
    // visible although the panel has not been hidden.
    if (!PanelRight->isHidden()) {
        m_listModel->setRootPath(path);
        ShellListView->setRootIndex(m_listModel->index(path));
    }
}

// Empty when the volume is unknown, not ready or reports no size, as virtual file systems do. The
// free amount is what the current user may use, which can be less than all free blocks.
QString TShellDirDialog::VolumeHint(const QString &directory)
{
    if (directory.isEmpty())
        return QString();
    const QStorageInfo storage(directory);
    if (!storage.isValid() || !storage.isReady() || storage.bytesTotal() <= 0)
        return QString();
    return SizeText(storage.bytesAvailable()) + DGettext(DialogsDomain, N_(" free of "))
         + SizeText(storage.bytesTotal());
}

// Records the widths only while both panels are on screen. A hidden panel counts as 0 in sizes(),
// and storing that would lose the width needed to show it again.
void TShellDirDialog::TrackPanelWidths()
{
    if (Splitter->isVisible() && !PanelRight->isHidden()) {
        const QList<int> sizes = Splitter->sizes();
        m_leftWidth = sizes.value(0, m_leftWidth);
        m_rightWidth = sizes.value(1, m_rightWidth);
    }
}

// Shows or hides the file list by changing the width of the form. With 408 for the tree, 3 for the
// handle and 390 for the list, the form is 801 wide with the list and 408 without. In both cases
// the field, the hint and the OK button are then set from the tree, also when the panel needs no
// change.
void TShellDirDialog::ShowFileView(bool show)
{
    if (show) {
        if (PanelRight->isHidden()) {
            // The form may have been resized while the list was hidden, a state that
            // TrackPanelWidths skips.
            if (Splitter->isVisible())
                m_leftWidth = PanelLeft->width();
            PanelRight->show();
            resize(m_leftWidth + Splitter->handleWidth() + m_rightWidth, height());
            Splitter->setSizes({m_leftWidth, m_rightWidth});
        }
        const QString text = cbxSelectedDir->currentText();
        // A folder named in the field takes precedence over the tree node, provided it lies inside
        // the current root.
        if (QFileInfo(text).isDir())
            SetTreePath(text);
        const QString path = TreePath();
        m_listModel->setRootPath(path);
        ShellListView->setRootIndex(path.isEmpty() ? QModelIndex() : m_listModel->index(path));
        UpdateColumns();
    } else if (!PanelRight->isHidden()) {
        // Has to come before hide(), after which the width of the list can no longer be read.
        TrackPanelWidths();
        PanelRight->hide();
        resize(m_leftWidth, height());
    }
    cbxSelectedDir->setEditText(QDir::toNativeSeparators(TreePath()));
    laVolHint->setText(VolumeHint(cbxSelectedDir->currentText()));
    btbOK->setEnabled(QFileInfo(cbxSelectedDir->currentText()).isDir());
}

void TShellDirDialog::UpdateColumns()
{
    // Does nothing before the form is shown; showEvent calls it again once the list has its real
    // width.
    if (!isVisible() || !cbxFiles->isChecked() || PanelRight->isHidden())
        return;
    const std::array<int, 4> widths =
        ListColumnWidths(ShellListView->width(), fontMetrics().horizontalAdvance(u'X'));
    for (int column = 0; column < 4; ++column)
        ShellListView->setColumnWidth(column, widths[column]);
}

void TShellDirDialog::resizeEvent(QResizeEvent *event)
{
    TModalForm::resizeEvent(event);
    TrackPanelWidths();
    UpdateColumns();
}

// Clearing the combo box and adding items both change the edit text, so it is saved first and put
// back afterwards.
void TShellDirDialog::FillHistory()
{
    const QString text = cbxSelectedDir->currentText();
    cbxSelectedDir->clear();
    cbxSelectedDir->addItems(DirList);
    cbxSelectedDir->setEditText(text);
    // Without entries it is a plain edit field.
    cbxSelectedDir->setStyleSheet(DirList.isEmpty()
        ? QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }"
                         " QComboBox::down-arrow { image: none; }")
        : QString());
}

// Moves the entry to the front, newest first. Case is ignored in the comparison, and the new
// spelling replaces the old one. A new text added to 15 entries drops the last, leaving 14 before
// the prepend, so the limit holds; a known text leaves the count unchanged.
void TShellDirDialog::AddDir(const QString &text)
{
    if (text.isEmpty())
        return;
    qsizetype index = -1;
    for (qsizetype i = 0; i < DirList.size(); ++i)
        if (DirList.at(i).compare(text, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    if (index < 0) {
        if (DirList.size() >= HistorySize)
            DirList.removeLast();
    } else {
        DirList.removeAt(index);
    }
    DirList.prepend(text);
    FillHistory();
}

// Afterwards the field shows the newest remaining entry. The tree does not follow, since
// setCurrentIndex does not emit activated.
void TShellDirDialog::RemoveFromHistory(const QString &text)
{
    for (qsizetype i = 0; i < DirList.size(); ++i)
        if (DirList.at(i).compare(text, Qt::CaseInsensitive) == 0) {
            DirList.removeAt(i);
            break;
        }
    FillHistory();
    if (cbxSelectedDir->count() > 0)
        cbxSelectedDir->setCurrentIndex(0);
}

void TShellDirDialog::showEvent(QShowEvent *event)
{
    TModalForm::showEvent(event);
    FitFormToWorkArea(this);
    spbHome->setVisible(!FDefaultDir.isEmpty());
    spbHome->setToolTip(DGettext(DialogsDomain, N_("Default: ")) + FDefaultDir);
    FillHistory();
    const QString text = cbxSelectedDir->currentText();
    if (QFileInfo(text).isDir())
        SetTreePath(text);
    // Scrolling done before the form was shown had no final view size to work with, so it is
    // repeated here.
    if (ShellTreeView->currentIndex().isValid())
        ShellTreeView->scrollTo(ShellTreeView->currentIndex());
    ShellTreeView->setFocus();
    UpdateColumns();
}

// Dir is the start folder on entry and receives the choice, with a trailing delimiter, only when
// the result is true; on cancel it is left alone.
bool TShellDirDialog::Execute(const QString &ATitle, bool Hidden, bool FileView, bool ZipAsFiles,
                              const QString &HomeDir, QString &Dir)
{
    setWindowTitle(ATitle);
    FDefaultDir = HomeDir;
    // The filter is fixed when the models are built, so a change of Hidden needs new ones, and
    // they must be in place before SelectDir picks a node.
    if (Hidden != m_hidden) {
        m_hidden = Hidden;
        RebuildModels();
        SetRoot(m_root, m_rootPath);
    }
    // Archives are never browsed as folders here; the choice is kept for the caller.
    m_zipAsFiles = ZipAsFiles;
    SelectDir(Dir);
    // Also overwrites text left from an earlier run, even with an empty string when nothing is
    // selected.
    cbxSelectedDir->setEditText(QDir::toNativeSeparators(TreePath()));
    laVolHint->setText(VolumeHint(cbxSelectedDir->currentText()));
    cbxFiles->setVisible(FileView);
    ShowFileView(FileView && cbxFiles->isChecked());
    if (ExecModal(this) != mrOk)
        return false;
    Dir = DirWithDelimiter(cbxSelectedDir->currentText());
    return true;
}

// The history grows only here, so a cancelled dialog adds nothing to it.
void TShellDirDialog::ConfirmAndClose()
{
    AddDir(cbxSelectedDir->currentText());
    done(mrOk);
}

bool TShellDirDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel1 && event->type() == QEvent::Resize) {
        // the directory field stretches with the panel
        const int margin = ScaleToMonitor(10, this);
        // Unscaled, a panel 408 wide gives 408 - 5 - 10 = 393, the width set in the constructor;
        // the field never gets narrower than 50.
        cbxSelectedDir->resize(qMax(ScaleToMonitor(50, this), Panel1->width() - cbxSelectedDir->x() - margin),
                               cbxSelectedDir->height());
        return false;
    }
    // The filter sees the event before the tree does, so the selection that follows is accepted by
    // TreeChange and not undone as a row shuffle.
    if ((watched == ShellTreeView || watched == ShellTreeView->viewport())
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress))
        m_pendingPath.clear(); // the user picks from here on
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ConfirmAndClose();
            // Consumed here, so the focused button or field does not act on the same key press as
            // well.
            return true;
        }
        if (key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier) {
            if (ShellTreeView->currentIndex().isValid())
                RefreshTree();
            return true;
        }
    }
    return TModalForm::eventFilter(watched, event);
}

// The path and root are copied first because rebuilding drops the current node. A folder that has
// vanished meanwhile makes SetTreePath fail and leaves nothing selected.
void TShellDirDialog::RefreshTree()
{
    // The file-system model has no refresh of one node: build it anew and
    // return to the same root and folder.
    const QString path = TreePath();
    const TRootFolder root = m_root;
    const QString rootPath = m_rootPath;
    RebuildModels();
    SetRoot(root, rootPath);
    if (!path.isEmpty())
        SetTreePath(path);
    // The list model is new as well and has no folder yet; this gives it the current one.
    if (!PanelRight->isHidden())
        ShowFileView(true);
}

// With the computer's invalid root index the loop also counts "/" itself, so one is taken off: "/"
// gives 0 and "/home" gives 1. With the root at "/home/u", the loop stops there, and "/home/u/a"
// gives 1.
int TShellDirDialog::NodeLevel(const QModelIndex &index) const
{
    // The root is level 0: "/" shown as the computer's top node, or the
    // hidden root folder above the top nodes of the other roots.
    const QModelIndex root = ShellTreeView->rootIndex();
    int level = 0;
    for (QModelIndex i = index; i.isValid() && i != root; i = i.parent())
        ++level;
    return root.isValid() ? level : level - 1;
}

// Without a current node, or at a node with no parent, the tree goes back to Computer with nothing
// selected. From Documents it continues in the full tree, so the user can climb above that root.
// Elsewhere it moves only to a parent below level 0: "/home/u" under Computer goes to "/home".
void TShellDirDialog::spbUpClick()
{
    const QModelIndex current = ShellTreeView->currentIndex();
    const QModelIndex parent = current.parent();
    if (!current.isValid() || !parent.isValid()) {
        SetRoot(rfMyComputer);
    } else if (m_root == rfPersonal) {
        // Taken before SetRoot, which clears the selection that TreePath reads.
        const QString P = ParentDir(TreePath());
        SetRoot(rfMyComputer);
        SetTreePath(P);
    } else if (NodeLevel(parent) > 0) {
        SetTreePath(m_treeModel->filePath(parent));
    }
    if (ShellTreeView->currentIndex().isValid())
        ShellTreeView->scrollTo(ShellTreeView->currentIndex());
    ShellTreeView->setFocus();
}

void TShellDirDialog::spbHomeClick()
{
    const QFileInfo home(FDefaultDir);
    // For a directory, isExecutable means the right to enter it.
    if (FDefaultDir.isEmpty() || !home.isDir() || !home.isExecutable()) {
        ErrorDialog(TryFormat(DGettext(DialogsDomain, N_("Directory not found:\r\n%s!")), {FDefaultDir}));
        RemoveFromHistory(FDefaultDir);
    } else if (m_root == rfNetwork || QDir(FDefaultDir).isRoot()) {
        SetRoot(rfPath, FDefaultDir);
    } else {
        SetRoot(rfMyComputer);
        SetTreePath(FDefaultDir);
    }
    ShellTreeView->setFocus();
}

void TShellDirDialog::spbNewClick()
{
    QString folder = TreePath();
    if (folder.isEmpty())
        folder = m_rootPath; // nothing selected: below the root, never the working folder
    QString name;
    if (ShowInputStringDialog(CenterPos, folder, DGettext(DialogsDomain, N_("New subdirectory:")), name)) {
        // An empty name names the folder itself, which exists: nothing to
        // create, and no error either.
        const QString N = DirWithDelimiter(folder) + name;
        // mkpath creates missing folders in between and also succeeds when the folder already
        // exists, so a name such as "a/b" makes both levels.
        if (QDir().mkpath(N)) {
            // Under Computer the new folder can be selected even if it lies outside the root shown
            // before.
            SetRoot(rfMyComputer);
            SetTreePath(N);
        } else {
            ErrorDialog(TryFormat(DGettext(DialogsDomain, N_("Could not create directory:\r\n%s!")), {N}));
        }
    }
    ShellTreeView->setFocus();
}

// Deletes the current folder for good or moves it to the trash, after asking. A file-system root
// is refused before the question is put.
void TShellDirDialog::itmDeleteClick()
{
    const QString P = TreePath();
    if (P.isEmpty())
        return;
    const QString failed = DGettext(DialogsDomain, N_("Error deleting directory:\r\n%s!"));
    if (IsFileSystemRoot(P)) {
        ErrorDialog(TryFormat(failed, {P}));
        return;
    }
    // The result is the index of the chosen button: 0 deletes for good, 1 uses the trash, and a
    // negative value means the user backed out.
    const int choice = ShowSelectDialog(
        DGettext(DialogsDomain, N_("Delete directory")),
        TryFormat(DGettext(DialogsDomain, N_("Delete \"%s\"")), {P}), mtConfirmation, fsBold,
        {DGettext(DialogsDomain, N_("Definitely")), DGettext(DialogsDomain, ToTrashCaption())},
        QString(), 0, -1);
    if (choice < 0)
        return;
    // Moves the selection up before the folder disappears. P was copied above because this changes
    // what TreePath returns.
    spbUpClick();
    bool ok;
    if (choice == 0) {
        TDeleteCounters counters;
        DeleteTree(P, QString(), true, counters);
        // A single failed item makes the whole deletion count as failed, and the error message
        // replaces the summary.
        ok = counters.failures == 0;
        if (ok)
            InfoDialog(TryFormat(DGettext(DialogsDomain, N_("%u directories with %u files deleted!")),
                                 {counters.directories, counters.files}));
    } else {
        // Without a trailing delimiter: a link is trashed as the link.
        ok = DeleteDir(this, P, QString(), true, false) == 0;
        if (ok)
            InfoDialog(TryFormat(DGettext(DialogsDomain, MovedToTrashText()), {P}));
    }
    if (!ok)
        ErrorDialog(TryFormat(failed, {P}));
    // Done after a failure too, since part of the tree may already be gone from the disk.
    RefreshTree();
}
