/*
 * Builds and runs a modal question window whose choice buttons are made anew for each run. The
 * constructor creates just the lasting parts: icon, caption and check box. Execute sizes the
 * window around the caption, adds the buttons, runs it through ExecModal and turns the outcome
 * into a number. Clicks, Escape and queued test answers all leave their result in Selection, which
 * Execute reads after the window has closed.
 */
#include "dialogs/SelectDlg.h"

#include "i18n/Translate.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

TSelectDialog::TSelectDialog(QWidget *parent)
    : TModalForm(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                             | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                             | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SelectDialog"));
    setWindowTitle(DGettext(DialogsDomain, N_("Dialog")));
    setFont(DialogFont(this));
    auto s = [this](int n) { return ScaleToMonitor(n, this); };
    setFixedSize(s(385), s(145));

    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(s(5), s(15), s(32), s(32));

    stCaption = new QLabel(this);
    stCaption->setObjectName(QStringLiteral("stCaption"));
    stCaption->setTextFormat(Qt::PlainText);
    stCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stCaption->move(s(50), s(10));

    cbOption = new QCheckBox(this);
    cbOption->setObjectName(QStringLiteral("cbOption"));
    cbOption->setGeometry(s(50), s(50), s(97), s(26));
    ActiveScreenReader = false;
}

int TSelectDialog::Execute(QPoint APos, const QString &ATitle, const QString &ACaption,
                           TMsgDlgType DlgType, TFontStyles ACaptionFormat,
                           const QStringList &AButtons, const QString &AOption, int ButtonWidth,
                           int PreSelection, const QString &DefaultButton)
{
    auto s = [this](int n) { return ScaleToMonitor(n, this); };
    setWindowTitle(ATitle);
    const int BW = s(ButtonWidth != 0 ? ButtonWidth : 105);
    int CW = s(70) + 3 * BW;
    const int L = s(50);
    const int M = s(10);

    QFont captionFont = font();
    captionFont.setBold(ACaptionFormat & fsBold);
    captionFont.setItalic(ACaptionFormat & fsItalic);
    captionFont.setUnderline(ACaptionFormat & fsUnderline);
    captionFont.setStrikeOut(ACaptionFormat & fsStrikeOut);
    int TW = MaxLineWidth(ACaption, font());
    if (ACaptionFormat & fsBold)
        TW = MulDiv(TW, 5, 4);
    const int N = LineCount(ACaption);
    const int fontHeight = qAbs(captionFont.pixelSize());

    stCaption->setFont(captionFont);
    stCaption->setText(QString(ACaption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const int captionHeight = MulDiv(fontHeight, 12, 10) * N + M;

    // Either the label fills the window or the window grows to the label. At 96 dpi with default
    // buttons 325 pixels are free: a caption of 200 gets a label of 325, one of 400 widens the
    // window to 460.
    if (CW - L - M > TW)
        TW = CW - L - M;
    else
        CW = TW + L + M;
    stCaption->setGeometry(L, stCaption->y(), TW, captionHeight);
    int Y = stCaption->y() + captionHeight + M;
    const int BH = MulDiv(fontHeight, 24, 10);
    stCaption->setFocusPolicy(Qt::NoFocus);

    cbOption->setChecked(false);
    m_optionShown = !AOption.isEmpty();
    if (!m_optionShown) {
        cbOption->hide();
    } else {
        cbOption->setGeometry(L, Y - 5, CW - L - 10, cbOption->height());
        Y += cbOption->height();
        cbOption->setText(AOption);
        // The guard matters because a negative PreSelection such as -1 also has bit 256 set and
        // would tick the box.
        if (PreSelection > 0)
            cbOption->setChecked(PreSelection & SelectOptionChecked);
        cbOption->show();
    }

    if (DlgType == mtCustom) {
        imgIcon->hide();
    } else {
        imgIcon->clear();
        imgIcon->setPixmap(MessageIcon(DlgType, imgIcon->width()));
        imgIcon->show();
    }

    const int K = int(AButtons.size());
    // Choices fill rows of three, and the closing button ends the last row, which is aligned
    // right. Four choices give R = 1 and Q = 2: buttons 0 to 2 in the first row, then button 3 in
    // column 1 and the closing button in column 2.
    const int R = K / 3;
    const int Q = K % 3 + 1;
    const int X0 = CW - 3 * (BW + 5) - 5;
    Buttons.clear();
    auto makeButton = [&](int i, int column) {
        auto *b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Button%1").arg(i));
        b->setGeometry(X0 + column * (BW + 5), Y, BW, BH);
        // The closing button has index K but tag -1, the value Execute returns for no choice.
        const int tag = i < K ? i : -1;
        b->setText(i < K ? AButtons.at(i)
                         : DefaultButton.isEmpty() ? DGettext(DialogsDomain, N_("Cancel"))
                                                   : DefaultButton);
        b->setProperty("Tag", tag);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setAutoDefault(true); // Enter presses the focused button
        connect(b, &QPushButton::clicked, this, [this, tag] { ButtonClick(tag); });
        b->show();
        Buttons.append(b);
    };
    for (int r = 0; r < R; ++r) {
        for (int c = 0; c < 3; ++c)
            makeButton(3 * r + c, c);
        Y += MulDiv(BH, 30, 26);
    }
    for (int c = 0; c < Q; ++c)
        makeButton(3 * R + c, 3 - Q + c);
    setFixedSize(CW, Y + MulDiv(BH, 30, 26) + 5);
    Selection = -1;

    // Tab order: the choices, the check box, then the closing button.
    QWidget *previous = nullptr;
    for (int i = 0; i < K; ++i) {
        if (previous)
            setTabOrder(previous, Buttons.at(i));
        previous = Buttons.at(i);
    }
    if (m_optionShown) {
        if (previous)
            setTabOrder(previous, cbOption);
        previous = cbOption;
    }
    if (previous)
        setTabOrder(previous, Buttons.at(K));

    // 257 focuses button 1, as bit 256 concerns the check box alone. Negative values and those
    // beyond K end at the closing button, which sits at index K.
    int focus = PreSelection;
    if (focus > 0)
        focus &= 255;
    if (focus > K)
        focus = -1;
    Buttons.at(focus < 0 ? K : focus)->setFocus();

    // Must follow setFixedSize, as centring and fitting depend on the final size.
    PlaceForm(this, APos);
    ExecModal(this);

    int result = Selection;
    // Button 2 with the box checked gives 258; -1 stays -1 whatever the box says.
    if (result >= 0 && m_optionShown && cbOption->isChecked())
        result += SelectOptionChecked;
    // The buttons can go now that the modal loop is over; left in place, they would still be there
    // beneath those of the next run.
    const QList<QPushButton *> generated = findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
    for (auto it = generated.crbegin(); it != generated.crend(); ++it)
        delete *it;
    Buttons.clear();
    return result;
}

void TSelectDialog::ButtonClick(int tag)
{
    Selection = tag;
    done(mrOk);
}

// Escape and the title bar's close button come here, so no earlier choice survives in Selection.
void TSelectDialog::reject()
{
    Selection = -1;
    done(mrCancel);
}

// Clicks the real button, so a test answer takes the user's path: 257 checks the box, if shown,
// and presses button 1. An index with no choice behind it presses the closing button. Without
// buttons no Execute is running, and the dialog is just cancelled.
void TSelectDialog::applyAnswer(int answer)
{
    if (Buttons.isEmpty())
        return reject();
    if (answer < 0)
        return Buttons.last()->click();
    if (m_optionShown)
        cbOption->setChecked(answer & SelectOptionChecked);
    const int index = answer & 255;
    (index < Buttons.size() - 1 ? Buttons.at(index) : Buttons.last())->click();
}

static QPointer<TSelectDialog> SelectDialog;

int ShowSelectDialog(const QString &ATitle, const QString &ACaption, TMsgDlgType DlgType,
                     TFontStyles ACaptionFormat, const QStringList &AButtons,
                     const QString &AOption, int ButtonWidth, int PreSelection,
                     const QString &DefaultButton)
{
    TSelectDialog dialog;
    SelectDialog = &dialog;
    const int choice = dialog.Execute(CenterPos, ATitle, ACaption, DlgType, ACaptionFormat,
                                      AButtons, AOption, ButtonWidth, PreSelection, DefaultButton);
    SelectDialog = nullptr;
    return choice;
}
