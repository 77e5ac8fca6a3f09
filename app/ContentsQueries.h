// What the Contents window asks while a job waits: the installer's password
// and, for a file that exists, whether to replace it. Each dialog is a child
// of the window, opened over it.
#pragma once

#include "contents/ExtractRun.h"
#include "dialogs/MsgDialogs.h"

#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class TShellDirDialog;

// The program's directory dialog, lent to `window` while it asks: its child,
// opened over it, and its owner's again afterwards. True when a folder was
// confirmed (`folder` then holds it).
bool AskDestination(TShellDirDialog *dialog, QWidget *window, QString &folder);

// The password, masked; nothing when the user cancels. `wrong`: the last
// one was wrong.
std::optional<QString> AskContentsPassword(QWidget *window, bool wrong);

// The question as file managers ask it: the file by name, size and time on
// both sides; Replace, Skip, Replace all, Skip all (only while more files
// follow) and Cancel. A test answers it with mrYes (Replace), mrNo (Skip),
// mrYesToAll, mrNoToAll or mrCancel.
class TOverwriteDialog : public TModalForm {
    Q_OBJECT
public:
    TOverwriteDialog(const TOverwriteQuestion &question, QWidget *parent);
    TOverwriteAnswer Answer() const { return FAnswer; }
    void applyAnswer(int answer) override;

    QLabel *laQuestion;
    QLabel *laExisting;
    QLabel *laNew;
    QPushButton *bbReplace, *bbSkip, *bbReplaceAll, *bbSkipAll, *bbCancel;

private:
    void Choose(TOverwriteAnswer answer);

    TOverwriteAnswer FAnswer = TOverwriteAnswer::Cancel;
};

// The window's answerer of the run's questions.
class TOverwriteDialogQuery : public TOverwriteQuery {
public:
    explicit TOverwriteDialogQuery(QWidget *window) : FWindow(window) { }
    TOverwriteAnswer Ask(const TOverwriteQuestion &question) override;

private:
    QWidget *FWindow;
};
