// The Contents window: an installer as a browsable tree, with its details,
// previews, drags, and extraction of exactly the chosen entries with a
// progress bar and Stop. It wires widgets to the jobs of contents/; the
// decisions live there.
#pragma once

#include "app/ContentsModel.h"
#include "contents/ContentsJobs.h"
#include "contents/ContentsListing.h"

#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTimer;
class TShellDirDialog;

class TContentsWindow : public QWidget {
    Q_OBJECT
public:
    // `tool` is the unpack tool; `dirDialog` the program's directory dialog
    // (without it extractions go to the default folder unasked).
    TContentsWindow(const QString &setupFile, const QString &tool, TShellDirDialog *dirDialog,
                    QWidget *parent = nullptr);
    ~TContentsWindow() override;

    // Where extractions go unless the user picks another folder: a folder
    // named after the setup file, beside it.
    static QString DefaultDestination(const QString &setupFile);

    QString SetupFile;
    QString UnpProg;

    // Components
    QWidget *pnTools;
    QPushButton *bbExtractSelected, *bbExtractAll, *bbReload;
    QPushButton *bbMainWindow; // shown when the window was opened without the main window
    QCheckBox *cxStrip, *cxOverwrite;
    QLineEdit *edFilter;
    TContentsModel *Model;
    TContentsProxyModel *Proxy;
    TContentsView *tvContents;
    QTabWidget *tabDetails;
    QTextBrowser *tbEntry, *tbSetup;
    QWidget *pnProgress;
    QProgressBar *pbProgress;
    QLabel *laProgress;
    QPushButton *bbStop;
    QWidget *pnResult;
    QLabel *laResult;
    QPushButton *bbOpenFolder;
    QLabel *laStatus;
    QAction *actExtractSelected, *actExtractAll, *actStop, *actReload, *actPreview, *actOpenWith, *actFilter;

    // A window opened alone (from the desktop) offers the main window on the
    // same setup file through this.
    void SetMainWindowHandler(std::function<void()> handler);

    // Handlers
    void Reload();
    void ExtractSelectedClick();
    void ExtractAll();
    void StopClick();
    void OpenFolderClick();
    void PreviewIndex(const QModelIndex &proxyIndex);
    void OpenWithCurrent();
    void FilterChanged();
    void ApplyFilter();
    void DragSelection();

    bool IsRunning() const { return FJob != nullptr; }
    // The entries the selection stands for (indexes into the listing).
    std::vector<int> SelectedEntries() const;
    QString ResultFolder() const { return FResultFolder; }
    // Whether the last result was a success (green).
    bool ResultOk() const { return FResultOk; }
    const TSetupInformation &Information() const { return FInformation; }
    // The private folder for previews, "Open with" and drags; empty until used.
    QString TemporaryFolder() const { return FTemp ? FTemp->path() : QString(); }

Q_SIGNALS:
    // A run of the tool ended (for tests and the screenshots).
    void RunFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class TRun { None, List, Check, Extract, Preview, OpenWith, Drag };
    using TExtractDone = std::function<void(const TExtractResult &result, const QString &folder)>;

    void CreateComponents();
    void StartListing(bool checkOnly);
    void ListingDone(bool checkOnly);
    bool AskPassword(bool wrong);
    bool NeedsPassword(const std::vector<int> &entries) const;
    // Runs `action` now, or once a password was given and found right.
    void WithPassword(const std::vector<int> &entries, std::function<void()> action);
    void Extract(const std::vector<int> &entries);
    bool ChooseDestination(QString &folder);
    void StartExtraction(TRun kind, const std::vector<int> &entries, const QString &folder, bool strip,
                         bool overwrite, TExtractDone done);
    void ExtractionDone(const TExtractResult &result, const QString &folder, int files, qint64 bytes);
    void PreviewDone(const TExtractResult &result, const QString &folder, int node, bool openWith);
    void ShowProgress(const TToolProgress &progress, qint64 elapsedMs);
    void SetRunning(TRun kind, const QString &what);
    void RunEnded();
    void ShowResult(bool ok, const QString &text, const QString &folder = QString());
    void ClearResult();
    void UpdateActions();
    void UpdateStatus();
    void UpdateEntryDetails();
    void UpdateSetupDetails();
    QString PrivateFolder(const QString &prefix);
    std::vector<int> SelectedNodes() const;
    bool StartDragOf(const QString &folder, const QStringList &paths);

    TShellDirDialog *FDirDialog;
    std::optional<QString> FPassword; // for the window's life only, never stored
    TSetupInformation FInformation;
    QString FDestination;
    QString FResultFolder;
    bool FResultOk = false;
    int FCounter = 0;
    QTimer *FFilterTimer;
    QTimer *FStatusTimer;
    std::function<void()> FAfterCheck;
    QHash<QByteArray, QString> FDragFolders; // entry list -> folder already extracted for a drag
    // Declared before the job: the job (and the tool) ends first.
    std::unique_ptr<QTemporaryDir> FTemp;
    std::unique_ptr<TToolJob> FJob;
    TRun FRun = TRun::None;
};
