#include "app/ContentsPreview.h"

#include "i18n/Translate.h"

#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TContentsPreview::TContentsPreview(const QString &name, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ContentsPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString(_("%1 – Preview")).arg(name));

    edText = new QPlainTextEdit(this);
    edText->setObjectName(QStringLiteral("edText"));
    edText->setReadOnly(true);
    edText->setLineWrapMode(QPlainTextEdit::NoWrap);
    edText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    saImage = new QScrollArea(this);
    saImage->setObjectName(QStringLiteral("saImage"));
    saImage->setAlignment(Qt::AlignCenter);
    laImage = new QLabel(saImage);
    laImage->setObjectName(QStringLiteral("laImage"));
    saImage->setWidget(laImage);
    laInfo = new QLabel(this);
    laInfo->setObjectName(QStringLiteral("laInfo"));
    bbClose = new QPushButton(_("Close"), this);
    bbClose->setObjectName(QStringLiteral("bbClose"));
    connect(bbClose, &QPushButton::clicked, this, &QWidget::close);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(laInfo, 1);
    bottom->addWidget(bbClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edText, 1);
    layout->addWidget(saImage, 1);
    layout->addLayout(bottom);
    edText->hide();
    saImage->hide();
    resize(760, 560);
}

TContentsPreview::~TContentsPreview()
{
    if (!FFolder.isEmpty())
        QDir(FFolder).removeRecursively();
}

void TContentsPreview::ShowText(const QString &text, const QString &encodingName)
{
    edText->setPlainText(text);
    edText->show();
    saImage->hide();
    laInfo->setText(QString(_("Read-only, %1, %2 lines")).arg(encodingName).arg(edText->blockCount()));
    edText->setFocus();
}

void TContentsPreview::ShowImage(const QImage &image, const QString &format)
{
    laImage->setPixmap(QPixmap::fromImage(image));
    laImage->adjustSize();
    saImage->show();
    edText->hide();
    laInfo->setText(QString(_("%1 × %2 pixels, %3")).arg(image.width()).arg(image.height()).arg(format.toUpper()));
    // Small pictures (the wizard images) get a window that fits them.
    const QSize wanted = image.size() + QSize(60, 90);
    if (wanted.width() < width() && wanted.height() < height())
        resize(qMax(wanted.width(), 360), qMax(wanted.height(), 240));
    saImage->setFocus();
}

void TContentsPreview::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
