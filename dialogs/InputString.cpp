#include "dialogs/InputString.h"

#include "i18n/Translate.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

TInputStringDialog::TInputStringDialog(QWidget *parent)
    : TModalForm(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                             | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("InputStringDialog"));
    setWindowTitle(DGettext(DialogsDomain, N_("Edit text")));
    setFont(DialogFont(this));
    auto s = [this](int n) { return ScaleToMonitor(n, this); };

    Descriptor = new QLabel(this);
    Descriptor->setObjectName(QStringLiteral("Descriptor"));
    Descriptor->setTextFormat(Qt::PlainText);
    Descriptor->move(s(10), s(10));

    TextFeld = new QLineEdit(this);
    TextFeld->setObjectName(QStringLiteral("TextFeld"));
    TextFeld->setGeometry(s(10), s(30), s(291), s(21));

    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                            DGettext(DialogsDomain, N_("OK")), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(s(135), s(65), s(66), s(31));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });

    CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                DGettext(DialogsDomain, N_("Cancel")), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(s(205), s(65), s(96), s(31));
    connect(CancelBtn, &QPushButton::clicked, this, &TInputStringDialog::reject);

    setTabOrder(TextFeld, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setFixedSize(s(311), s(106));
    defWidth = width();
}

void TInputStringDialog::resizeEvent(QResizeEvent *event)
{
    // The edit field stretches, the buttons keep their distance to the right edge.
    auto s = [this](int n) { return ScaleToMonitor(n, this); };
    const int w = width();
    TextFeld->resize(w - s(20), TextFeld->height());
    OKBtn->move(w - s(311 - 135), OKBtn->y());
    CancelBtn->move(w - s(311 - 205), CancelBtn->y());
    TModalForm::resizeEvent(event);
}

int TInputStringDialog::EditPadding() const
{
    QStyleOptionFrame option;
    option.initFrom(TextFeld);
    option.lineWidth = TextFeld->hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, TextFeld) : 0;
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, TextFeld);
    const QMargins margins = TextFeld->textMargins();
    // QLineEdit keeps 2 pixels on either side of the text and one for the cursor
    return TextFeld->width() - contents.width() + margins.left() + margins.right() + 2 * 2 + 1;
}

void TInputStringDialog::SetMasked(bool masked)
{
    TextFeld->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void TInputStringDialog::reject()
{
    done(mrCancel);
}

bool TInputStringDialog::Execute(QPoint APos, const QString &Titel, const QString &Desc,
                                 QString &AText)
{
    PlaceForm(this, APos);
    if (!Titel.isEmpty())
        setWindowTitle(Titel);
    Descriptor->setText(Desc);
    Descriptor->adjustSize();
    TextFeld->setText(AText);
    TextFeld->selectAll();
    TextFeld->setFocus();
    // Widened after the placement: a wide form is not fitted again. The
    // edit's own frame and margins are added so the whole text shows.
    const int W = TextWidthInFont(AText, TextFeld->font()) + ScaleToMonitor(20, this)
                + EditPadding();
    setFixedSize(W > defWidth ? W : defWidth, height());
    if (ExecModal(this) != mrOk)
        return false;
    AText = TextFeld->text();
    return true;
}

// The running form, for whoever needs to reach it while it is open.
static QPointer<TInputStringDialog> InputStringDialog;

bool ShowInputStringDialog(QPoint APos, const QString &Titel, const QString &Desc, QString &AText, bool masked)
{
    // Always a fresh form: one still running (a nested call) cannot run twice.
    TInputStringDialog dialog;
    dialog.SetMasked(masked);
    InputStringDialog = &dialog;
    const bool ok = dialog.Execute(APos, Titel, Desc, AText);
    InputStringDialog = nullptr;
    return ok;
}
