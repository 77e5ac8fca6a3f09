// What every dialog shares: where it opens and how it stays on a monitor,
// 96-dpi lengths scaled to the monitor, the modal message boxes, a tolerant
// formatter and text measuring. Also the hook that lets tests answer modal
// windows before they open.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariantList>

#include <functional>

class QScreen;
class QWidget;

// ---- Placement ------------------------------------------------------------

// A dialog position with both coordinates negative means "no position: centre".
inline constexpr QPoint CenterPos{-1, -1};

// 64-bit a * b / c rounded to the nearest integer, halves away from zero;
// -1 when c is 0.
int MulDiv(int a, int b, int c);

// Pure forms of the placement rules, for a monitor given by its work area and
// pixel density.
int ScaleLength(int length, int ppi);
QPoint FitToWorkArea(const QRect &workArea, int ppi, QPoint pos, QSize size);
// Index of the rectangle nearest to the point (0 distance when inside); -1 for none.
int NearestRect(const QList<QRect> &rects, QPoint point);
// Top-left corner of a window of `size` centred over `area`.
QPoint CenterIn(const QRect &area, QSize size);

int ScreenPpi(const QScreen *screen);
QScreen *NearestScreen(QPoint point);
int ScaleToMonitor(int length, const QScreen *monitor);
// The monitor that currently shows the form (its nearest when not shown yet).
int ScaleToMonitor(int length, const QWidget *form);

// Moves (X, Y) so that a window of Width x Height lies in the work area of
// the monitor nearest to (X, Y).
void FitToWorkArea(int &X, int &Y, int Width, int Height);
void FitFormToWorkArea(QWidget *form);
// Before showing: centred over the main window when both coordinates are
// negative, else at the position (a negative coordinate keeps the form's own)
// fitted to the work area.
void PlaceForm(QWidget *form, QPoint pos);

QPoint CursorPos(QPoint offset = QPoint());
QPoint BelowLeftPos(const QWidget *control, QPoint offset = QPoint());
QPoint BelowRightPos(const QWidget *control, QPoint offset = QPoint());
QPoint BelowRightPos(const QWidget *control, int dx, int dy);

// ---- Message boxes --------------------------------------------------------

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore,
    mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};
using TMsgDlgButtons = QList<TMsgDlgBtn>;

// Modal results of the program's forms.
enum TModalResult {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13,
    mrYesToAll = 14
};

// Which monitor a centred message box uses.
enum TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };

int ModalResultOf(TMsgDlgBtn button);
// The picture of a message type (none for mtCustom), `size` pixels square.
QPixmap MessageIcon(TMsgDlgType type, int size);

// `opened` gets the box just before it runs, for a caller that may have to
// close it itself (rejected: the answer is No, Cancel or OK as Escape gives).
using TDialogOpened = std::function<void(QDialog *)>;
int MessageDialogAt(const QString &msg, TMsgDlgType dlgType, const TMsgDlgButtons &buttons,
                    TMsgDlgBtn defaultButton, QPoint pos = CenterPos,
                    TDefaultMonitor defaultMonitor = dmActiveForm, const TDialogOpened &opened = {});
bool ConfirmDialog(QPoint pos, const QString &msg, TMsgDlgBtn defaultButton = mbYes,
                   TDefaultMonitor defaultMonitor = dmActiveForm, const TDialogOpened &opened = {});
bool ConfirmDialog(const QString &msg, TMsgDlgBtn defaultButton = mbYes,
                   TDefaultMonitor defaultMonitor = dmActiveForm);
int InfoDialog(QPoint pos, const QString &msg, TDefaultMonitor defaultMonitor = dmActiveForm);
int InfoDialog(const QString &msg, TDefaultMonitor defaultMonitor = dmActiveForm);
int ErrorDialog(QPoint pos, const QString &msg, TDefaultMonitor defaultMonitor = dmActiveForm);
int ErrorDialog(const QString &msg, TDefaultMonitor defaultMonitor = dmActiveForm);

// ---- Text helpers ---------------------------------------------------------

// Formats like the classic printf-style "Format": %s, %d, %u, %x, %f, %g and
// %% with optional flags, width and precision. A wrong or missing argument
// gives "Format error: " followed by the pattern instead of failing.
QString TryFormat(const QString &pattern, const QVariantList &args);
int MaxLineWidth(const QString &text, const QFont &font);
int LineCount(const QString &text);
int TextWidthInFont(const QString &text, const QFont &font);

// The dialogs' designed font (11 pixels at 96 dpi), scaled for `form`.
QFont DialogFont(const QWidget *form = nullptr);

// ---- Modal forms and the test hook ----------------------------------------

// Base of the program's modal forms. A queued test answer is handed to
// applyAnswer, which acts on it as the user would.
class TModalForm : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // Default: closes with the answer as modal result.
    virtual void applyAnswer(int answer) { done(answer); }
};

// Every modal window of the program opens through ExecModal, so tests (and
// the main window's tests later) answer them without a user:
//
//   MsgDialogs::setNextAnswer(mrYes);         // next dialog closes with Yes
//   MsgDialogs::setNextHandler([](QDialog *d) { ... QTest::keyClick(d, ...) ... });
//
// Answers are queued and taken in the order the dialogs open, nested ones
// included. A handler runs once the dialog is shown and its event loop runs;
// it may inspect and drive the widgets. A dialog still open after its handler
// returns is closed as by Escape. An int answer goes to
// TModalForm::applyAnswer (message boxes: the modal result; TSelectDialog:
// the choice, as Execute returns it; other forms: their modal result) or,
// for any other QDialog, to done().
//
// In test mode (switched on by default on the offscreen and minimal
// platforms) a dialog without a queued answer is closed at once as by Escape
// and counted, so a forgotten answer fails a test instead of hanging it.
namespace MsgDialogs {
using Handler = std::function<void(QDialog *)>;
void setNextAnswer(int answer);
void setNextHandler(Handler handler);
void clearAnswers();
int pendingAnswers();
void setTestMode(bool on);
bool testMode();
// Dialogs closed in test mode for want of an answer, since the last reset.
int unansweredCount();
void resetUnansweredCount();
}

// Runs the dialog modally, or answers it through the hook above.
int ExecModal(QDialog *dialog);
