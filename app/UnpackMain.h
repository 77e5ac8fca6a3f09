// The main window: the setup file, destination and filter boxes with their
// histories, the action buttons, the extraction panel, and the output pane
// that shows what the unpack tool printed.
#pragma once

#include "app/CommandLine.h"
#include "app/OutputPane.h"
#include "contents/ContentsSettings.h"
#include "driver/CommandLines.h"
#include "driver/RunResult.h"
#include "settings/IniFileUtils.h"

#include <QComboBox>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QDialog;
class QProgressBar;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class TShellDirDialog;
class TSelectFromListDialog;

// A history box: with at most one entry it offers no drop-down list.
class THistoryComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit THistoryComboBox(QWidget *parent = nullptr);
    int DropDownCount() const { return maxVisibleItems(); }
    // The entries by their exact names: a name that is not UTF-8 is shown
    // with U+FFFD but kept and handed out byte for byte.
    QStringList Items() const;
    QString ExactText() const { return Exact(currentText()); }
    void SetExactEditText(const QString &name);
    void SetItems(const QStringList &items);
    // The list form of the history on the box's items; the edit text stays.
    void PushToTop(const QString &text, int maxCount);
    // Entry 0 selected, which puts its text into the edit field.
    void SelectFirst();
    bool IsSimpleStyle() const { return FSimple; }
    void SetSimpleStyle(bool simple);
    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

Q_SIGNALS:
    // The drop-down list closed (after a choice or not). Only a list that
    // was shown closes up: hiding the box (the window closes, the panel
    // goes) is no choice.
    void CloseUp();

private:
    void Remember(const QString &name);
    QString Exact(const QString &shown) const { return FExact.value(shown, shown); }

    bool FSimple = false;
    bool FPopupShown = false;
    QHash<QString, QString> FExact; // shown text -> exact name, for names that are not UTF-8
};

// The combo-box form of the history: the text goes to the top of the box's
// items (at most its drop-down count), entry 0 is selected, and the box's
// style follows its length.
void AddToHistory(THistoryComboBox *box, const QString &text);

// A window's frame rectangle moved, and shrunk where needed, so that it lies
// wholly inside the work area.
QRect FitIntoWorkArea(const QRect &frame, const QRect &workArea);

// Design-time placement of a child at 96 dpi, kept on resize by its anchors.
enum class TAnchors { None, Right, Stretch };

class TMainForm : public QWidget {
    Q_OBJECT
public:
    // `args` are the program's arguments without the program name.
    explicit TMainForm(const QStringList &args, TShellDirDialog *dirDialog = nullptr,
                       TSelectFromListDialog *listDialog = nullptr, QWidget *parent = nullptr);
    ~TMainForm() override;
    // The two long-lived dialogs are made after the main window.
    void SetDialogs(TShellDirDialog *dirDialog, TSelectFromListDialog *listDialog);
    // How long the runner waits before it asks whether to go on waiting.
    static int WaitStepMs;

    // Fields
    QString AppPath;
    QString UserPath;
    QString IniName;
    QString ProgPath;
    QString ProgVersName;
    QString ProgVersDate;
    QString UnpProg;
    QStringList ConsoleText;
    bool NewUnp = false;
    // What the tool takes beyond NewUnp: the password on standard input,
    // embedded files. Read from its version with NewUnp.
    TToolAbilities UnpAbilities;

    // Components
    QWidget *pnTop;
    QWidget *pnExtract;
    QWidget *pnBottom;
    QLabel *Label2;
    THistoryComboBox *cbFile;
    QPushButton *bbFile, *bbList, *bbLang, *bbVerify, *bbExtract, *bbVersion, *bbOptions, *bbInfo,
        *bbExit, *bbSetupInfo;
    QCheckBox *cxEmbedded, *cxEncrypted;
    QLabel *laPassword;
    QLineEdit *edPassword;
    QLabel *Label1, *Label3;
    THistoryComboBox *cbDir, *cbFilter;
    QPushButton *bbDir, *bbCopyPath, *bbStart, *bbScript, *bbFilter;
    QCheckBox *cxStrip, *cxDupl, *cxOverwrite;
    QWidget *pnTools;
    QPushButton *bbCopyResult, *bbUp, *bbDown;
    // Shown while the tool runs: its progress (or a busy bar) and Stop, the
    // one control that takes input then.
    QWidget *pnRun;
    QProgressBar *pbProgress;
    QPushButton *bbStop;
    // Opens the Contents window for the setup file.
    QPushButton *bbContents;
    // Owns the pane's metrics (LineHeight, VisibleLines, TextWdt) and painting.
    TOutputPane *paShowText;
    QWidget *pbShowText;
    QScrollBar *sbVert, *sbHorz;

    // Handlers
    void FormShow();
    bool FormClose();
    void DropFiles(const QStringList &fileNames);
    bool SelectUnpacker();
    bool IsNewUnpacker();
    void bbOptionsClick();
    void bbExitClick();
    void bbFileClick();
    void cbFileCloseUp();
    void cbFilterCloseUp();
    void cbDirCloseUp();
    void cbDirExit();
    void bbCopyPathClick();
    void bbDirClick();
    void bbFilterClick();
    void bbInfoClick();
    QString AboutText() const;

    void bbListClick();
    void bbVerifyClick();
    void bbSetupInfoClick();
    void bbLangClick();
    void bbVersionClick();
    void bbStartClick();
    void bbExtractClick();
    void bbScriptClick();
    void cxEncryptedClick();
    void bbContentsClick();

    void bbStopClick();
    bool IsRunning() const { return FRunning; }
    TRunResult RunUnpackTool(const TToolRun &run);
    void ShowProgress(const TToolProgress &progress);
    void RefreshOutputPane(bool scrollToEnd);
    void FormResize();
    bool FormMouseWheel(int delta, QPoint globalPos);
    void bbUpClick();
    void bbDownClick();
    void bbCopyResultClick();
    QString StripMarkers(const QString &text) const;
    // The text the copy button puts on the clipboard.
    QString OutputClipboardText() const;
    // The designed client size at 96 dpi.
    static constexpr QSize DesignedClientSize{671, 461};

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate(const QStringList &args);
    void SetDamagedSettingsAside();
    void CreateComponents();
    QPushButton *MakeButton(QWidget *parent, const char *objectName, const QString &icon,
                            const QString &caption, const QString &hint);
    void Place(QWidget *w, int left, int top, int width, int height, TAnchors anchors);
    void ApplyAnchors(QWidget *panel);
    TActionInput ActionInput() const;
    // The check boxes and the password, as the command-line passes see them.
    CommandLineState ControlState() const;
    void SetControlState(const CommandLineState &state);
    void Run(TUnpackAction action);
    // The destination box's grey hint and bbCopyPath's tooltip follow the setup file.
    void UpdateDestinationHints();
    void UpdateIcons();
    void FitPlacement();
    bool AskPassword(QString &password);
    QStringList ChooseFiles(const QString &title, const QString &startDir, const QString &fileName,
                            const QString &filter, int filterIndex);

    QStringList FArgs;
    TShellDirDialog *FDirDialog;
    TSelectFromListDialog *FListDialog;
    // The settings file as read at start; written back at close.
    std::unique_ptr<TUnicodeIniFile> FSettings;
    QString FSettingsNote;          // shown once the window is up
    bool FKeepSettingsFile = false; // unreadable and could not be kept aside
    bool FShown = false;
    bool FRunning = false;
    bool FStopRequested = false;
    bool FCloseRequested = false; // a close came during a run: close after it
    QPointer<QDialog> FQuestion;  // the open "continue anyway?" question
    bool FCloseWritten = false;
    bool FOpenContents = false; // /contents on the command line
    // The Contents window's section of the settings file, as its windows left it.
    TContentsSettings FContentsSettings;
};
