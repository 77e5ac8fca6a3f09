// "Extract here" from the file manager: each setup file into a new folder
// beside it, named after the file without its extension ("name (2)" when
// that name is taken), in a small window with progress and Stop. The
// password is asked for when an installer needs one. A folder whose
// extraction failed or was stopped is removed again, so only complete
// results stay. The window closes by itself after a success.
#pragma once

#include "contents/ContentsJobs.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TExtractHereWindow : public QWidget {
    Q_OBJECT
public:
    TExtractHereWindow(const QStringList &setupFiles, const QString &tool, QWidget *parent = nullptr);
    ~TExtractHereWindow() override;

    // Asks for the setup files when none were given; false when cancelled.
    bool ChooseSetupFiles();
    void Start();

    // Makes the empty folder for `setupFile` beside it: its name without the
    // extension, or "name (2)", "name (3)", ... when that exists. Never an
    // existing folder. Empty, with `error` set, when none can be made.
    static QString MakeTargetFolder(const QString &setupFile, QString *error);

    struct TOutcome {
        QString SetupFile;
        QString Folder;     // the finished folder; empty when nothing was kept
        bool Ok = false;
        qint64 Files = 0;
        qint64 Bytes = 0;
        QString Problem;    // why it failed
    };
    const std::vector<TOutcome> &Outcomes() const { return FOutcomes; }
    bool IsRunning() const { return FJob != nullptr; }
    bool IsFinished() const { return FFinished; }
    QStringList SetupFiles() const { return FSetupFiles; }

    // How long a window whose extractions all succeeded stays open.
    static int CloseDelayMs;

    // Components
    QLabel *laSetup;
    QProgressBar *pbProgress;
    QLabel *laProgress;
    QPushButton *bbStop;
    QLabel *laResult;
    QPushButton *bbOpenFolder;
    QPushButton *bbClose;

    // Handlers
    void StopClick();
    void OpenFolderClick();

Q_SIGNALS:
    // Every setup file has had its turn (or Stop ended the run).
    void AllDone();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateComponents();
    void NextSetup();
    void StartListing();
    void ListingDone();
    bool AskPassword(bool wrong);
    void StartExtraction(const TContentsListing &listing);
    void ExtractionDone();
    void ShowProgress(const TToolProgress &progress, qint64 elapsedMs);
    void Failed(const QString &problem);
    void ShowResults();
    QString CurrentFile() const { return FSetupFiles.at(FCurrent); }

    QStringList FSetupFiles;
    QString FTool;
    int FCurrent = -1;
    std::optional<QString> FPassword; // for the current setup only
    QString FFolder;                  // being filled
    bool FStopRequested = false;
    bool FFinished = false;
    std::vector<TOutcome> FOutcomes;
    QTimer *FCloseTimer;
    std::unique_ptr<TToolJob> FJob;
};
