// The program's own directory chooser: a folder tree with four root buttons,
// an optional file list, a directory field with an in-memory history, the
// volume's free space and tools to go up, go home, create, delete (definitely
// or to the trash) and refresh folders.
#pragma once

#include "dialogs/MsgDialogs.h"

#include <QStringList>

#include <array>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QMenu;
class QModelIndex;
class QAction;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeView;
class QWidget;

// Roots of the folder tree. On Linux: rfDesktop the XDG desktop folder,
// rfPersonal the XDG documents folder, rfMyComputer "/", rfNetwork the gvfs
// mount folder of the user (/run/user/<uid>/gvfs) or else /mnt; rfPath a
// directory given as root.
enum TRootFolder { rfDesktop, rfPersonal, rfMyComputer, rfNetwork, rfPath };

// Widths of the file list's name, size, type and modified columns for a
// list `listWidth` wide, in units of the letter "X" (`xWidth` pixels); the
// name gets what the others leave, but never less than 20 units.
std::array<int, 4> ListColumnWidths(int listWidth, int xWidth);

class TShellDirDialog : public TModalForm {
    Q_OBJECT
public:
    explicit TShellDirDialog(QWidget *parent = nullptr);

    // True when a directory was confirmed; Dir then holds it with a trailing
    // delimiter (empty when the field was empty).
    bool Execute(const QString &ATitle, bool Hidden, bool FileView, bool ZipAsFiles,
                 const QString &HomeDir, QString &Dir);

    void SelectDir(const QString &text);
    void AddDir(const QString &text);
    void RemoveFromHistory(const QString &text);
    static QString VolumeHint(const QString &directory);

    // The folder behind a root; tests point the roots at scratch folders.
    static QString RootFolderPath(TRootFolder root);
    static void SetRootFolderPath(TRootFolder root, const QString &path);

    QString TreePath() const;
    TRootFolder Root() const { return m_root; }
    QString RootPath() const { return m_rootPath; }

    QStringList DirList; // most recent first, at most 15
    QString FDefaultDir;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetRoot(TRootFolder root, const QString &path = QString());
    bool SetTreePath(const QString &path);
    void ShowFileView(bool show);
    void UpdateColumns();
    void TrackPanelWidths();
    void KeepPendingSelection();
    int NodeLevel(const QModelIndex &index) const;
    void FillHistory();
    void TreeChange();
    void RefreshTree();
    void RebuildModels();
    void ConfirmAndClose();
    void spbUpClick();
    void spbHomeClick();
    void spbNewClick();
    void itmDeleteClick();

    QSplitter *Splitter;
    QWidget *PanelLeft;
    QWidget *panRoot;
    QToolButton *spbDesktop;
    QToolButton *spbMyFiles;
    QToolButton *spbComputer;
    QToolButton *spbNetwork;
    QTreeView *ShellTreeView;
    QWidget *Panel1;
    QLabel *Label1;
    QCheckBox *cbxFiles;
    QToolButton *spbHome;
    QToolButton *spbUp;
    QToolButton *spbNew;
    QComboBox *cbxSelectedDir;
    QPushButton *btbOK;
    QPushButton *btbCancel;
    QLabel *laVolHint;
    QWidget *PanelRight;
    QTreeView *ShellListView;
    QMenu *PopupMenu;
    QAction *itmCreate;
    QAction *itmDelete;
    QAction *itmUpdate;
    QAction *cancel1;

    QFileSystemModel *m_treeModel = nullptr;
    QFileSystemModel *m_listModel = nullptr;
    TRootFolder m_root = rfMyComputer;
    QString m_rootPath;
    bool m_hidden = false;
    bool m_zipAsFiles = false;
    bool m_userEditing = false;
    QString m_pendingPath; // chosen by the program, kept while the model loads
    int m_leftWidth = 0;
    int m_rightWidth = 0;
};
