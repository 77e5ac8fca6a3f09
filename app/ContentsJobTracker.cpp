/*
 * Shows a tool run in three stacked areas that start out hidden: progress, result and note. Start
 * drops the old result and opens the progress area, ShowProgress feeds it, Finish hides it and
 * ShowResult fills the result area; the last two do not call each other, so both have to be
 * called. FResult and FShown hold the result on display, which the accessors report and
 * PaintResult colours. The two buttons are passed on as signals, and acting on them is left to the
 * owner.
 */
#include "app/ContentsJobTracker.h"

#include "i18n/Translate.h"
#include "util/NumberUtils.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString SizeText(qint64 bytes)
{
    return FormatSize(false, false, QChar(), bytes);
}

// Green and red that read well on the palette's base, light or dark.
QColor ResultColor(TResultView::TTone tone, const QPalette &palette)
{
    // Lightness runs from 0 to 255, so a window colour of grey 32 counts as dark and gets the
    // paler tones.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    switch (tone) {
    case TResultView::Success:
        return dark ? QColor(0x6c, 0xd6, 0x7e) : QColor(0x1a, 0x7f, 0x37);
    case TResultView::Failure:
        return dark ? QColor(0xff, 0x7b, 0x72) : QColor(0xc0, 0x1c, 0x28);
    case TResultView::Neutral:
        break;
    }
    return palette.color(QPalette::WindowText);
}

} // namespace

TContentsJobTracker::TContentsJobTracker(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("JobTracker"));
    auto named = [](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    pnProgress = named(new QWidget(this), "pnProgress");
    pbProgress = named(new QProgressBar(pnProgress), "pbProgress");
    // The scale is per mille to match ProgressPerMille: 425 fills the bar to 42.5 percent.
    pbProgress->setRange(0, 1000);
    pbProgress->setTextVisible(true);
    laProgress = named(new QLabel(pnProgress), "laProgress");
    // The label takes the width it is given; otherwise a long progress text would ask for a wider
    // window.
    laProgress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bbStop = named(new QPushButton(_("Stop"), pnProgress), "bbStop");
    bbStop->setIcon(QIcon(QStringLiteral(":/icons/quit.svg")));
    // In a dialog a push button is auto-default, and Enter could press it by accident.
    bbStop->setAutoDefault(false);
    bbStop->setToolTip(_("Stop the unpack tool (Esc)"));
    auto *progress = new QHBoxLayout(pnProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(pbProgress, 2);
    progress->addWidget(laProgress, 3);
    progress->addWidget(bbStop);
    pnProgress->hide();

    pnResult = named(new QWidget(this), "pnResult");
    laResult = named(new QLabel(pnResult), "laResult");
    laResult->setWordWrap(true);
    laResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // File names can hold "<" or "&", which must not be read as markup.
    laResult->setTextFormat(Qt::PlainText);
    bbOpenFolder = named(new QPushButton(_("Open folder"), pnResult), "bbOpenFolder");
    bbOpenFolder->setIcon(QIcon(QStringLiteral(":/icons/select-dir.svg")));
    bbOpenFolder->setAutoDefault(false);
    edResultDetails = named(new QPlainTextEdit(pnResult), "edResultDetails");
    edResultDetails->setReadOnly(true);
    edResultDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Six lines and a small margin, so 114 pixels at a line spacing of 17; longer lists scroll.
    edResultDetails->setMaximumHeight(fontMetrics().lineSpacing() * 6 + 12);
    edResultDetails->hide();
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(laResult, 1);
    line->addWidget(bbOpenFolder, 0, Qt::AlignTop);
    auto *result = new QVBoxLayout(pnResult);
    result->setContentsMargins(0, 0, 0, 0);
    result->addLayout(line);
    result->addWidget(edResultDetails);
    pnResult->hide();

    laNote = named(new QLabel(this), "laNote");
    laNote->setWordWrap(true);
    laNote->setTextFormat(Qt::PlainText);
    laNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    laNote->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnProgress);
    layout->addWidget(pnResult);
    layout->addWidget(laNote);

    connect(bbStop, &QPushButton::clicked, this, &TContentsJobTracker::StopClicked);
    connect(bbOpenFolder, &QPushButton::clicked, this, &TContentsJobTracker::OpenFolderClicked);
}

void TContentsJobTracker::Start(const QString &what, bool busy)
{
    ClearResult();
    pnProgress->show();
    // No totals before the first progress line: a busy bar.
    pbProgress->setRange(0, busy ? 0 : 1000);
    pbProgress->setValue(0);
    laProgress->setText(what);
    bbStop->setEnabled(true);
}

// The note lasts until the next ShowProgress or Start, which replace the whole text.
void TContentsJobTracker::AddNote(const QString &note)
{
    laProgress->setText(laProgress->text() + u' ' + note);
}

void TContentsJobTracker::ShowProgress(const TToolProgress &progress, qint64 elapsedMs)
{
    pbProgress->setRange(0, 1000);
    pbProgress->setValue(ProgressPerMille(progress));
    QString text = QString(_("%1 of %2 files, %3 of %4"))
                       .arg(progress.DoneFiles)
                       .arg(progress.TotalFiles)
                       .arg(SizeText(progress.DoneBytes), SizeText(progress.TotalBytes));
    const qint64 left = SecondsLeft(progress, elapsedMs);
    // A negative value means no estimate, and the text then ends with the sizes.
    if (left >= 0)
        text += QStringLiteral(" – ") + QString(_("%1 left")).arg(DurationText(left));
    laProgress->setText(text);
}

void TContentsJobTracker::Finish()
{
    pnProgress->hide();
    bbStop->setEnabled(false);
}

void TContentsJobTracker::ShowResult(const TResultView &result)
{
    ShowNote(QString());
    // Stored before PaintResult, which takes the tone from FResult.
    FResult = result;
    FShown = true;
    PaintResult();
    laResult->setText(result.Text);
    edResultDetails->setPlainText(result.Details.join(u'\n'));
    edResultDetails->setVisible(!result.Details.isEmpty());
    // Hides the button when the folder is gone; ResultFolder still returns its name.
    bbOpenFolder->setVisible(!result.Folder.isEmpty() && QFileInfo(result.Folder).isDir());
    pnResult->show();
}

void TContentsJobTracker::ShowNote(const QString &note)
{
    laNote->setText(note);
    laNote->setVisible(!note.isEmpty());
}

void TContentsJobTracker::ClearResult()
{
    ShowNote(QString());
    FShown = false;
    FResult = TResultView();
    pnResult->hide();
    laResult->clear();
    edResultDetails->clear();
    edResultDetails->hide();
}

void TContentsJobTracker::PaintResult()
{
    QPalette palette = laResult->palette();
    // The colour is worked out from the tracker's own palette, because the label's WindowText
    // still holds the tone of the last result and a neutral one would inherit it.
    palette.setColor(QPalette::WindowText, ResultColor(FResult.Tone, this->palette()));
    laResult->setPalette(palette);
    QFont font = laResult->font();
    font.setBold(FResult.Tone != TResultView::Neutral);
    laResult->setFont(font);
}

void TContentsJobTracker::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A switch between light and dark needs the other shade. PaintResult changes the label's
    // palette and not the tracker's, so it does not set this off again.
    if (event->type() == QEvent::PaletteChange && FShown)
        PaintResult();
}
