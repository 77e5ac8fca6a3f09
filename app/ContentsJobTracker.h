// The Contents window's job tracker: while the tool runs, a progress bar with
// what is done and the time left, and Stop; afterwards the result line
// (green, red or plain), the names behind it in a details area, and "Open
// folder" when the run left a folder to open.
#pragma once

#include "contents/ExtractSummary.h"
#include "driver/ToolProgress.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TContentsJobTracker : public QWidget {
    Q_OBJECT
public:
    explicit TContentsJobTracker(QWidget *parent = nullptr);

    // A run starts: `busy` while no totals are known.
    void Start(const QString &what, bool busy);
    void AddNote(const QString &note);
    void ShowProgress(const TToolProgress &progress, qint64 elapsedMs);
    void Finish();

    void ShowResult(const TResultView &result);
    void ClearResult();
    // A plain line below the result (what "Open folder" did); empty hides it.
    void ShowNote(const QString &note);
    bool ResultOk() const { return FShown && FResult.Tone == TResultView::Success; }
    const TResultView &Result() const { return FResult; }
    QString ResultFolder() const { return FShown ? FResult.Folder : QString(); }

    QWidget *pnProgress;
    QProgressBar *pbProgress;
    QLabel *laProgress;
    QPushButton *bbStop;
    QWidget *pnResult;
    QLabel *laResult;
    QPushButton *bbOpenFolder;
    QPlainTextEdit *edResultDetails;
    QLabel *laNote;

Q_SIGNALS:
    void StopClicked();
    void OpenFolderClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void PaintResult();

    TResultView FResult;
    bool FShown = false;
};
