// The Contents window: an installer as a browsable tree, with its details,
// previews, drags, and extraction of exactly the chosen entries with a
// progress bar, Stop and the overwrite question. It only wires: the view
// (ContentsModel), the detail panel (ContentsInfoPanel), the job tracker
// (ContentsJobTracker), the queries (ContentsQueries), drags (ContentsDrag)
// and previews (ContentsPreview) to the jobs of contents/, where the
// decisions and the wording live.
#pragma once

#include "app/ContentsModel.h"
#include "contents/ContentsJobs.h"
#include "contents/ContentsListing.h"
#include "contents/ContentsSettings.h"
#include "contents/ExtractRun.h"
#include "contents/ExtractSummary.h"

#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QTimer;
class QToolBar;
class TContentsDrag;
class TContentsInfoPanel;
class TContentsJobTracker;
class TShellDirDialog;

class TContentsWindow : public QWidget {
    Q_OBJECT
public:
    // `tool` is the unpack tool; `dirDialog` the program's directory dialog,
    // lent to this window while it asks (without it extractions go to the
    // default folder unasked).
    TContentsWindow(const QString &setupFile, const QString &tool, TShellDirDialog *dirDialog,
                    QWidget *parent = nullptr);
    ~TContentsWindow() override;

    // Where extractions go unless the user picks another folder: a folder
    // named after the setup file, beside it.
    static QString DefaultDestination(const QString &setupFile);

    // What the settings file remembers: applied before the window is shown;
    // handed back by SettingsChanged when it closes.
    void ApplySettings(const TContentsSettings &settings);
    TContentsSettings CurrentSettings() const;

    QString SetupFile;
    QString UnpProg;

    // Components
    QWidget *pnTools;
    QHBoxLayout *loTools; // the tool row: the tool bar, then the filter
    QToolBar *tbTools;    // for further buttons
    QPushButton *bbExtractSelected, *bbExtractAll, *bbReload;
    QPushButton *bbMainWindow; // shown when the window was opened without the main window
    QCheckBox *cxStrip, *cxOverwrite;
    QLineEdit *edFilter;
    TContentsModel *Model;
    TContentsProxyModel *Proxy;
    TContentsView *tvContents;
    QSplitter *spContents;
    TContentsInfoPanel *pnInfo;
    QTabWidget *tabDetails; // the panel's pages
    QTextBrowser *tbEntry, *tbSetup;
    TContentsJobTracker *JobTracker;
    QWidget *pnProgress;
    QProgressBar *pbProgress;
    QLabel *laProgress;
    QPushButton *bbStop;
    QWidget *pnResult;
    QLabel *laResult;
    QPlainTextEdit *edResultDetails;
    QPushButton *bbOpenFolder;
    QLabel *laNote;
    QLabel *laStatus;
    QAction *actExtractSelected, *actExtractAll, *actStop, *actReload, *actPreview, *actOpenWith, *actOpenWithChoice,
        *actFilter;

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
    void OpenWithChoiceCurrent();
    void FilterChanged();
    void ApplyFilter();
    void DragSelection();

    bool IsRunning() const { return FJob != nullptr || FExtractRun != nullptr; }
    // The entries the selection stands for (indexes into the listing).
    std::vector<int> SelectedEntries() const;
    QString ResultFolder() const;
    // Whether the last result was a success (green).
    bool ResultOk() const;
    TResultView Result() const;
    const TSetupInformation &Information() const { return FInformation; }
    // The private folder for previews, "Open with" and drags; empty until used.
    QString TemporaryFolder() const { return FTemp ? FTemp->path() : QString(); }

Q_SIGNALS:
    // A run of the tool ended (for tests and the screenshots).
    void RunFinished();
    // The window closes: what it would have the settings file remember.
    void SettingsChanged(const TContentsSettings &settings);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class TRun { None, List, Check, Extract, Preview, OpenWith, OpenWithChoice, Drag };
    using TExtractDone = std::function<void(const TExtractResult &result, const QString &folder)>;

    void CreateComponents();
    void FitIntoScreen();
    void StartListing(bool checkOnly);
    void ListingDone(bool checkOnly);
    bool AskPassword(bool wrong);
    bool NeedsPassword(const std::vector<int> &entries) const;
    // Runs `action` now, or once a password was given and found right.
    void WithPassword(const std::vector<int> &entries, std::function<void()> action);
    void Extract(const std::vector<int> &entries);
    bool ChooseDestination(QString &folder);
    void StartExtractRun(const std::vector<int> &entries, const QString &folder, bool strip, bool overwrite);
    void StartExtraction(TRun kind, const std::vector<int> &entries, const QString &folder, TExtractDone done);
    void ExtractionDone(const std::vector<int> &entries, const QString &folder, const TExtractRunResult &result);
    void OpenCurrent(TRun kind);
    void PreviewDone(const TExtractResult &result, const QString &folder, int node, TRun kind);
    void SetRunning(TRun kind, const QString &what);
    void RunEnded();
    void ShowResult(TResultView::TTone tone, const QString &text, const QString &folder = QString());
    void ClearResult();
    void UpdateActions();
    void UpdateStatus();
    void UpdateEntryDetails();
    void UpdateSetupDetails();
    void SelectionChanged();
    QString PrivateFolder(const QString &prefix);
    std::vector<int> SelectedNodes() const;
    std::vector<int> ExpandedFolders() const;

    TShellDirDialog *FDirDialog;
    std::optional<QString> FPassword; // for the window's life only, never stored
    TSetupInformation FInformation;
    TContentsSettings FSettings;
    QString FDestination;
    int FCounter = 0;
    bool FFitted = false;
    bool FHint = false; // the result line is a hint about the selection
    QTimer *FFilterTimer;
    QTimer *FStatusTimer;
    std::function<void()> FAfterCheck;
    std::vector<int> FExpandedBeforeFilter; // folder nodes the user had open
    std::unique_ptr<TContentsDrag> FDrag;
    std::unique_ptr<TOverwriteQuery> FOverwriteQuery;
    // Declared before the jobs: the jobs (and the tool) end first.
    std::unique_ptr<QTemporaryDir> FTemp;
    std::unique_ptr<TToolJob> FJob;
    std::unique_ptr<TExtractRun> FExtractRun;
    TRun FRun = TRun::None;
};
