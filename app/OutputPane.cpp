/*
 * Draws a list of marked-up text lines in a scrollable frame and keeps two scroll bars in step
 * with it. New entries, size changes, wheel turns and scroll keys follow one path: TakeBars copies
 * the widgets' state into the arithmetic model, the model computes, GiveBars writes the result
 * back and lays out the children, and a repaint reads the bars again. Measuring is incremental,
 * because FMeasured counts the entries whose width is already part of TextWdt. The entry list is
 * held by reference, so its owner has to call Refresh or Appended after changing it.
 */
#include "app/OutputPane.h"

#include "driver/OutputText.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const QColor OutputColors[] = {
    QColor(0x00, 0x00, 0x00), // 0 black
    QColor(0xFF, 0x00, 0x00), // 1 red
    QColor(0x00, 0x80, 0x00), // 2 green
    QColor(0x00, 0x00, 0xFF), // 3 blue
    QColor(0x80, 0x00, 0x00), // 4 maroon
    QColor(0x80, 0x00, 0x80), // 5 purple, never selected
};

// The same hues for a dark background.
const QColor DarkOutputColors[] = {
    QColor(),                 // 0: the pane's text colour
    QColor(0xFF, 0x7A, 0x7A), // 1 red
    QColor(0x5F, 0xD3, 0x5F), // 2 green
    QColor(0x80, 0xAA, 0xFF), // 3 blue
    QColor(0xE8, 0x9A, 0x8A), // 4 maroon
};

// The paint box: paints through the pane, and hands the focus to it on a click.
class TPaintBox : public QWidget {
public:
    // The focus proxy passes the focus from a click on to the pane, whose keyPressEvent handles
    // copying and scrolling. The explicit arrow keeps the box from inheriting another cursor from
    // its parent.
    explicit TPaintBox(TOutputPane *pane)
        : QWidget(pane)
        , m_pane(pane)
    {
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::ClickFocus);
        setFocusProxy(pane);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_pane->Paint(painter);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        // An ignored wheel event travels on to the parent widget, so turns that the pane has no
        // use for are not swallowed here.
        if (m_pane->Wheel(event->angleDelta().y(), event->globalPosition().toPoint()))
            event->accept();
        else
            event->ignore();
    }

private:
    TOutputPane *m_pane;
};

} // namespace

QColor MarkerColour(int digit, const QColor &base, const QColor &text)
{
    if (digit < 0 || digit > 4)
        return {};
    // The lightness of the background picks the table: white has 1.0 and takes the classic
    // colours, a base of 0x20 in all three channels has about 0.13 and takes the lightened ones.
    if (base.lightnessF() >= 0.5)
        return OutputColors[digit];
    // Entry 0 of the dark table is an invalid colour, so digit 0 has to be answered with the text
    // colour before the table is read; Paint would otherwise leave the previous pen in place.
    return digit == 0 ? text : DarkOutputColors[digit];
}

TOutputPane::TOutputPane(const QStringList &entries, QWidget *parent)
    : QFrame(parent)
    , FEntries(entries)
{
    setObjectName(QStringLiteral("paShowText"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);

    pbShowText = new TPaintBox(this);
    pbShowText->setObjectName(QStringLiteral("pbShowText"));
    FFont.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                       QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    FFont.setStyleHint(QFont::TypeWriter);
    FFont.setPixelSize(13);
    FFont.setBold(true);
    pbShowText->setFont(FFont);
    // The row height follows from the pixel size, not from the font's metrics: 13 pixels give 16.
    // The model gets the same value, because its row count and the drawing in Paint must agree.
    LineHeight = LineHeightForFont(FFont.pixelSize());
    FModel.lineHeight = LineHeight;

    sbVert = new QScrollBar(Qt::Vertical, this);
    sbVert->setObjectName(QStringLiteral("sbVert"));
    sbHorz = new QScrollBar(Qt::Horizontal, this);
    sbHorz->setObjectName(QStringLiteral("sbHorz"));
    // The range of 0 to 100 holds until the first refresh. One step is a row on the vertical bar
    // but a pixel on the horizontal one.
    for (QScrollBar *bar : {sbVert, sbHorz}) {
        bar->setRange(0, 100);
        bar->setSingleStep(1);
        bar->setPageStep(1);
        // The bars are moved with the mouse; the keys belong to the pane.
        bar->setFocusPolicy(Qt::NoFocus);
    }
    // A vertical move needs just a repaint, since Paint reads the bar's value. A horizontal move
    // goes through AdaptToSize, which repaints when the window is visible and there are entries.
    connect(sbVert, &QScrollBar::valueChanged, pbShowText, qOverload<>(&QWidget::update));
    connect(sbHorz, &QScrollBar::valueChanged, this, &TOutputPane::AdaptToSize);
}

// In a fixed-pitch font every printable ASCII character has the same advance,
// so most tool output is measured by counting.
int TOutputPane::Measure(qsizetype from, int widest) const
{
    const QFontMetrics metrics(FFont);
    const bool fixed = QFontInfo(FFont).fixedPitch();
    const int advance = metrics.horizontalAdvance(u'X');
    for (qsizetype i = from; i < FEntries.size(); ++i) {
        int width = 0;
        // Widths are summed over the pieces between the markers, so the markers themselves take no
        // room. With an advance of 8, a plain piece of 80 characters counts as 640 pixels.
        ScanMarkup(FEntries.at(i), [&](const TMarkupPiece &piece) {
            bool ascii = fixed;
            // The first character outside 32 to 126 ends the count, and the whole piece is then
            // measured by the font metrics, as another character may have another width.
            for (qsizetype k = 0; ascii && k < piece.text.size(); ++k) {
                const char16_t c = piece.text[k].unicode();
                ascii = c >= 32 && c < 127;
            }
            width += ascii ? int(piece.text.size()) * advance : metrics.horizontalAdvance(piece.text.toString());
        });
        widest = qMax(widest, width);
    }
    return widest;
}

// Asks isHidden, not isVisible: before the window is shown isVisible is false for both bars, and
// the model would then take their space for text.
void TOutputPane::TakeBars()
{
    FModel.areaWidth = contentsRect().width();
    FModel.areaHeight = contentsRect().height();
    FModel.vert.visible = !sbVert->isHidden();
    FModel.vert.maximum = sbVert->maximum();
    FModel.vert.position = sbVert->value();
    FModel.horz.visible = !sbHorz->isHidden();
    FModel.horz.maximum = sbHorz->maximum();
    FModel.horz.position = sbHorz->value();
}

// The signals are blocked because a change of the horizontal bar calls AdaptToSize, which would
// come back here halfway through. For the same reason callers repaint themselves. The maximum is
// set before the value, which the bar would otherwise clamp to the old range.
void TOutputPane::GiveBars()
{
    {
        const QSignalBlocker blockVert(sbVert);
        const QSignalBlocker blockHorz(sbHorz);
        sbVert->setVisible(FModel.vert.visible);
        sbVert->setMaximum(FModel.vert.maximum);
        sbVert->setValue(FModel.vert.position);
        sbHorz->setVisible(FModel.horz.visible);
        sbHorz->setMaximum(FModel.horz.maximum);
        sbHorz->setValue(FModel.horz.position);
    }
    VisibleLines = FModel.visibleLines;
    TextWdt = FModel.textWdt;
    Layout();
}

// With an area of 400 by 200 and both bars shown, the paint box gets 384 by 184, the horizontal
// bar the full width of 400 below it, and the vertical bar a height of 184. An area smaller than a
// bar gives the paint box size 0, not a negative one.
void TOutputPane::Layout()
{
    const QRect area = contentsRect();
    const int bar = OutputPaneModel::BarSize;
    const bool vert = !sbVert->isHidden();
    const bool horz = !sbHorz->isHidden();
    const int paneHeight = area.height() - (horz ? bar : 0);
    const int paneWidth = area.width() - (vert ? bar : 0);
    if (horz)
        sbHorz->setGeometry(area.left(), area.top() + paneHeight, area.width(), bar);
    if (vert)
        sbVert->setGeometry(area.left() + paneWidth, area.top(), bar, paneHeight);
    pbShowText->setGeometry(area.left(), area.top(), qMax(0, paneWidth), qMax(0, paneHeight));
}

void TOutputPane::Refresh(bool scrollToEnd)
{
    // Forgetting what was measured lets the widest width shrink again; Appended alone can keep or
    // raise it while the list grows.
    FMeasured = 0;
    Appended(scrollToEnd);
}

// With 10 entries measured and 12 in the list, just the last two are measured, starting from the
// old TextWdt. The first FMeasured entries must therefore be unchanged; replaced content needs
// Refresh.
void TOutputPane::Appended(bool scrollToEnd)
{
    // A list that shrank was emptied and refilled: measure it afresh.
    const int widest = FMeasured <= FEntries.size() ? Measure(FMeasured, FMeasured > 0 ? TextWdt : 0)
                                                      : Measure(0, 0);
    FMeasured = FEntries.size();
    TakeBars();
    FModel.refresh(int(FEntries.size()), widest, scrollToEnd);
    GiveBars();
    pbShowText->update();
}

void TOutputPane::AdaptToSize()
{
    TakeBars();
    const bool repaint = FModel.resize(int(FEntries.size()), window()->isVisible());
    GiveBars();
    if (repaint)
        pbShowText->update();
}

void TOutputPane::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    Layout();
    AdaptToSize();
}

bool TOutputPane::Wheel(int delta, QPoint globalPos)
{
    if (sbVert->isHidden())
        return false;
    // The main window passes on wheel events from its whole area, so the position decides whether
    // the text is meant.
    if (!pbShowText->rect().contains(pbShowText->mapFromGlobal(globalPos)))
        return false;
    TakeBars();
    FModel.wheel(delta);
    GiveBars();
    pbShowText->update();
    return true;
}

void TOutputPane::ScrollToTop()
{
    sbVert->setValue(sbVert->minimum());
    pbShowText->update();
}

void TOutputPane::ScrollToEnd()
{
    sbVert->setValue(sbVert->maximum());
    pbShowText->update();
}

bool TOutputPane::ScrollKey(int key)
{
    TPaneKey which;
    switch (key) {
    case Qt::Key_Up: which = TPaneKey::LineUp; break;
    case Qt::Key_Down: which = TPaneKey::LineDown; break;
    case Qt::Key_PageUp: which = TPaneKey::PageUp; break;
    case Qt::Key_PageDown: which = TPaneKey::PageDown; break;
    case Qt::Key_Home: which = TPaneKey::Home; break;
    case Qt::Key_End: which = TPaneKey::End; break;
    default: return false;
    }
    TakeBars();
    // The model's answer is not used: a scroll key counts as handled even when the rows all fit,
    // and so does not reach the base class.
    FModel.key(which);
    GiveBars();
    pbShowText->update();
    return true;
}

void TOutputPane::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        Q_EMIT CopyRequested();
        event->accept();
        return;
    }
    // Without the keypad flag the arrows of the numeric keypad work like the others. Ctrl is let
    // through, Shift and Alt combinations go to the base class.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((mods == Qt::NoModifier || mods == Qt::ControlModifier) && ScrollKey(event->key())) {
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TOutputPane::Paint(QPainter &painter)
{
    const int width = pbShowText->width();
    const int height = pbShowText->height();
    // The palette's base and text, so a dark desktop gets a dark pane.
    const QColor base = palette().color(QPalette::Base);
    const QColor text = palette().color(QPalette::Text);
    painter.fillRect(QRect(0, 0, width - 1, height - 1), base);
    const int count = int(FEntries.size());
    const int rows = qMin(count, VisibleLines);
    if (rows <= 0)
        return;
    painter.setFont(FFont);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(base);
    painter.setPen(text);
    const QFontMetrics metrics(FFont);
    const int first = sbVert->value();
    for (int r = 0; r < rows; ++r) {
        const int i = first + r;
        const QString line = i < count ? FEntries.at(i) : QString();
        // The text starts 5 pixels in; scrolled right by 30 it starts at -25, and the painter
        // clips what lies outside.
        int x = 5 - sbHorz->value();
        const int y = LineHeight * r + 5;
        ScanMarkup(line, [&](const TMarkupPiece &piece) {
            // Digits 5 to 9 select no colour.
            const QColor colour = MarkerColour(piece.colour, base, text);
            // The pen changes on a valid colour and is not reset at the start of a row, so a
            // colour also holds for the rows below until the next marker. It is set before the
            // test for empty text, as a piece may carry nothing but a colour.
            if (colour.isValid())
                painter.setPen(colour);
            if (piece.text.isEmpty())
                return;
            const QString part = piece.text.toString();
            // drawText takes the baseline, hence the ascent. Pieces that start beyond the right
            // edge are skipped.
            if (x < width)
                painter.drawText(x, y + metrics.ascent(), part);
            x += metrics.horizontalAdvance(part);
        });
    }
}
