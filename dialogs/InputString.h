// Asks for one line of text: a description above an edit field.
#pragma once

#include "dialogs/MsgDialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TInputStringDialog : public TModalForm {
    Q_OBJECT
public:
    explicit TInputStringDialog(QWidget *parent = nullptr);

    // True when confirmed; only then AText takes the edited text. An empty
    // Titel keeps the caption "Edit text".
    bool Execute(QPoint APos, const QString &Titel, const QString &Desc, QString &AText);

    void reject() override;
    // The text shows as dots (a password).
    void SetMasked(bool masked);

    int defWidth; // the smallest client width of every run
    // Pixels of the edit field around its text (frame and margins).
    int EditPadding() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *Descriptor;
    QLineEdit *TextFeld;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
};

bool ShowInputStringDialog(QPoint APos, const QString &Titel, const QString &Desc, QString &AText,
                           bool masked = false);
