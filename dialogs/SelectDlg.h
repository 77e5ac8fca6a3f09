// A message window with a caller-defined row of choice buttons, a closing
// button and an optional check box (e.g. "Definitely" / "To recycle bin").
#pragma once

#include "dialogs/MsgDialogs.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int; // or-ed TFontStyle values

// Added to the choice when the check box is shown and checked.
inline constexpr int SelectOptionChecked = 256;

class TSelectDialog : public TModalForm {
    Q_OBJECT
public:
    explicit TSelectDialog(QWidget *parent = nullptr);

    // -1 when closed without a choice, else the index in AButtons (+256 when
    // the check box is shown and checked). PreSelection: the button to focus
    // (its low byte; negative or too large: the closing button) and, when
    // above 0, bit 256 checks the box. ButtonWidth 0 means 105 at 96 dpi;
    // an empty DefaultButton means "Cancel".
    int Execute(QPoint APos, const QString &ATitle, const QString &ACaption, TMsgDlgType DlgType,
                TFontStyles ACaptionFormat, const QStringList &AButtons,
                const QString &AOption = QString(), int ButtonWidth = 0, int PreSelection = 0,
                const QString &DefaultButton = QString());

    // The buttons of the running Execute; the last one is the closing button.
    QList<QPushButton *> Buttons;
    int Selection = -1;
    bool ActiveScreenReader = false;

    // Test answer: the choice as Execute returns it (-1: closing button).
    void applyAnswer(int answer) override;
    void reject() override;

private:
    void ButtonClick(int tag);

    QLabel *imgIcon;
    QCheckBox *cbOption;
    QLabel *stCaption;
    bool m_optionShown = false;
};

int ShowSelectDialog(const QString &ATitle, const QString &ACaption, TMsgDlgType DlgType,
                     TFontStyles ACaptionFormat, const QStringList &AButtons,
                     const QString &AOption = QString(), int ButtonWidth = 0,
                     int PreSelection = 0, const QString &DefaultButton = QString());
