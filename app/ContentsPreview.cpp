/*
 * Shows one extracted entry in a window of its own, as read-only text or as a picture. The
 * constructor builds both views hidden; ShowText or ShowImage then fills one, reveals it and puts
 * a line of facts below it. ShowContentsPreview runs the whole sequence: it hands the folder over
 * first, reads the file by the kind its name implies, and shows the window once the content is in
 * place. Since the folder belongs to the viewer from the start, deleting the viewer after a
 * failure also removes the extracted file.
 */
#include "app/ContentsPreview.h"

#include "app/PascalHighlighter.h"
#include "contents/PreviewText.h"
#include "i18n/Translate.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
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
    // Closing has to delete the viewer, because the destructor is what removes the folder. Without
    // this a closed viewer would stay hidden, with its files on disk, until its parent went.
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

// The check for an empty name matters: QDir takes an empty path for the current directory, and
// removeRecursively would then delete that.
TContentsPreview::~TContentsPreview()
{
    if (!FFolder.isEmpty())
        QDir(FFolder).removeRecursively();
}

void TContentsPreview::ShowText(const QString &text, const QString &encodingName, bool pascal)
{
    // Made once and kept, since it hangs on the document, which setPlainText refills and does not
    // replace.
    if (pascal && !Highlighter)
        Highlighter = new TPascalHighlighter(edText->document(), edText->palette());
    edText->setPlainText(text);
    edText->show();
    saImage->hide();
    // Blocks are counted, so a final line break adds one: "a", "b" and a closing break give 3, and
    // an empty text gives 1.
    laInfo->setText(QString(_("Read-only, %1, %2 lines")).arg(encodingName).arg(edText->blockCount()));
    edText->setFocus();
}

void TContentsPreview::ShowImage(const QImage &image, const QString &format)
{
    laImage->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget here, so the label must take the picture's size
    // itself.
    laImage->adjustSize();
    saImage->show();
    edText->hide();
    laInfo->setText(QString(_("%1 × %2 pixels, %3")).arg(image.width()).arg(image.height()).arg(format.toUpper()));
    // Small pictures (the wizard images) get a window that fits them.
    const QSize wanted = image.size() + QSize(60, 90);
    // Shrinks only when both sides fit. A picture of 164 × 314 wants 224 × 404, less than 760 ×
    // 560, and the lower limits turn that into 360 × 404.
    if (wanted.width() < width() && wanted.height() < height())
        resize(qMax(wanted.width(), 360), qMax(wanted.height(), 240));
    saImage->setFocus();
}

void TContentsPreview::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The viewer's palette: its text field takes it over only afterwards.
    if (Highlighter && event->type() == QEvent::PaletteChange)
        Highlighter->SetPalette(palette());
}

QString ShowContentsPreview(QWidget *parent, const QString &file, const QString &folder, const QString &name,
                            bool unicodeInstaller)
{
    auto *preview = new TContentsPreview(name, parent);
    preview->SetFolder(folder);
    if (PreviewKindOf(name) == TPreviewKind::Image) {
        QImageReader reader(file);
        const QString format = QString::fromLatin1(reader.format());
        const QImage image = reader.read();
        if (image.isNull()) {
            // The folder goes with the viewer. The reader is a local object, so its error text can
            // still be read afterwards.
            delete preview;
            return QString(_("%1 is no image Crateview can show: %2")).arg(name, reader.errorString());
        }
        preview->ShowImage(image, format);
    } else {
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly)) {
            delete preview;
            return input.errorString();
        }
        const QByteArray bytes = input.readAll();
        const TTextEncoding encoding = DecideTextEncoding(bytes, unicodeInstaller);
        preview->ShowText(DecodeText(bytes, encoding), TextEncodingName(encoding),
                          name.endsWith(QLatin1String(".pas"), Qt::CaseInsensitive));
    }
    preview->show();
    preview->raise();
    preview->activateWindow();
    return QString();
}

void TContentsPreview::keyPressEvent(QKeyEvent *event)
{
    // Escape with a modifier held, like any other key, goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
