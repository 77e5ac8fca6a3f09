/*
 * Turns the spans that the Pascal scanner finds in a line into four text formats. The scanner's
 * state is stored with each block and handed to the next, so a construct that runs over a line end
 * keeps its colour.
 */
#include "app/PascalHighlighter.h"

#include "contents/PascalSyntax.h"

TPascalHighlighter::TPascalHighlighter(QTextDocument *document, const QPalette &palette)
    : QSyntaxHighlighter(document)
{
    SetPalette(palette);
}

void TPascalHighlighter::SetPalette(const QPalette &palette)
{
    // Colours with a contrast of at least 4.5:1 against either base.
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    FKeyword = QTextCharFormat();
    FKeyword.setForeground(dark ? QColor(0x79, 0xb8, 0xff) : QColor(0x00, 0x3d, 0xa5));
    FKeyword.setFontWeight(QFont::Bold);
    FString = QTextCharFormat();
    FString.setForeground(dark ? QColor(0xf0, 0xb0, 0x6b) : QColor(0xa3, 0x15, 0x15));
    FComment = QTextCharFormat();
    FComment.setForeground(dark ? QColor(0x8b, 0xc3, 0x8b) : QColor(0x2d, 0x6a, 0x2d));
    FComment.setFontItalic(true);
    FNumber = QTextCharFormat();
    FNumber.setForeground(dark ? QColor(0xd2, 0xa8, 0xff) : QColor(0x6f, 0x2d, 0xa8));
    // The formats already applied are copies, so the text has to be run through again to show the
    // new ones.
    rehighlight();
}

void TPascalHighlighter::highlightBlock(const QString &text)
{
    // Qt reports -1 before the first block; this becomes state 0, the start state.
    auto state = TPascalState(qMax(0, previousBlockState()));
    for (const TPascalSpan &span : PascalSpans(text, state)) {
        switch (span.Kind) {
        case TPascalToken::Keyword: setFormat(span.Start, span.Length, FKeyword); break;
        case TPascalToken::String: setFormat(span.Start, span.Length, FString); break;
        case TPascalToken::Comment: setFormat(span.Start, span.Length, FComment); break;
        case TPascalToken::Number: setFormat(span.Start, span.Length, FNumber); break;
        }
    }
    // A changed state makes Qt highlight the following block too.
    setCurrentBlockState(int(state));
}
