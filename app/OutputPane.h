// The output pane: a framed panel with the paint box and both scroll bars,
// showing the window's entries one per row with their colour markers. It owns
// the view of those entries (widest width, rows, scroll positions) and its
// painting; the window only tells it when the entries changed.
#pragma once

#include "app/OutputPaneModel.h"

#include <QFont>
#include <QFrame>
#include <QStringList>

class QPainter;

// The colour a "<d>" marker selects on a pane of background `base` with
// text colour `text`: the classic table on a light background; on a dark
// one the same hues, lightened to stay readable, and the text colour for 0.
// An invalid colour for digits that select none (5 to 9).
QColor MarkerColour(int digit, const QColor &base, const QColor &text);
class QScrollBar;

class TOutputPane : public QFrame {
    Q_OBJECT
public:
    // `entries` belongs to the window and outlives the pane.
    TOutputPane(const QStringList &entries, QWidget *parent);

    QWidget *pbShowText;
    QScrollBar *sbVert;
    QScrollBar *sbHorz;

    // Pixels per row, whole rows shown, widest entry (marker-free), as of the
    // last refresh.
    int LineHeight = 16;
    int VisibleLines = 0;
    int TextWdt = 0;

    const QFont &PaneFont() const { return FFont; }
    const OutputPaneModel &Model() const { return FModel; }

    // Re-measures every entry, sets both bars, repaints; shows the last rows
    // with `scrollToEnd`, else the first.
    void Refresh(bool scrollToEnd);
    // The same after entries were only appended: measures just the new ones.
    void Appended(bool scrollToEnd);
    // After a change of size: bars adapt, positions stay within range.
    void AdaptToSize();
    // One wheel event at a screen position; false when not handled.
    bool Wheel(int delta, QPoint globalPos);
    void ScrollToTop();
    void ScrollToEnd();
    // Moves by the key's step (rows, pages, ends); false for any other key.
    bool ScrollKey(int key);
    void Paint(QPainter &painter);

Q_SIGNALS:
    // Ctrl+C while the pane has the focus: the window copies as its button does.
    void CopyRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Layout();
    void TakeBars();
    void GiveBars();
    int Measure(qsizetype from, int widest) const;

    const QStringList &FEntries;
    QFont FFont;
    OutputPaneModel FModel;
    qsizetype FMeasured = 0; // entries covered by TextWdt
};
