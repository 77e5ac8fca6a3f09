// The output list's markup: "<d>" colour markers and hidden "<...>" spans
// inside entries (among them the tool's words for programs), the information
// entries the runner adds, and the one scan
// that both the pane's painting and StripMarkers walk, so that what is
// measured is what is drawn.
#pragma once

#include <QString>
#include <QStringView>

// What the scan yields, in order: `colour` is the digit of a "<d>" marker
// (0..9) that comes right before `text`, or -1 when none does. A marker with
// no visible text after it (at the end, or before another marker) still
// comes as a piece with empty text: a colour stays in force across rows.
struct TMarkupPiece {
    QStringView text;
    int colour = -1;
};

// A marker is '<', one character, '>'. Any other '<' hides everything up to
// the next '>'; a '<' without a later '>' hides only itself.
template <typename PieceFn>
void ScanMarkup(QStringView text, PieceFn &&yield)
{
    const qsizetype n = text.size();
    qsizetype p = 0;
    int pending = -1;
    while (p < n) {
        const qsizetype open = text.indexOf(u'<', p);
        if (open < 0)
            break;
        if (open > p) {
            yield(TMarkupPiece{text.mid(p, open - p), pending});
            pending = -1;
        }
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0) {
            p = open + 1;
            continue;
        }
        const QChar c = text.at(open + 1);
        if (close == open + 2 && c >= u'0' && c <= u'9') {
            if (pending >= 0)
                yield(TMarkupPiece{QStringView(), pending});
            pending = c.unicode() - u'0';
        }
        p = close + 1;
    }
    if (p < n)
        yield(TMarkupPiece{text.mid(p), pending});
    else if (pending >= 0)
        yield(TMarkupPiece{QStringView(), pending});
}

QString StripMarkers(QStringView text);

// What our tool says for programs, in words it never translates (its "<m>"
// lines), travels in the list as a hidden span "<m:words>" at the end of
// the line it is about, so that lines in any language can be told apart.
QString MachineSpan(QStringView words);
// The words after `key` and a blank in the line's span ("selected=7 ..."
// for "summary"), the empty string for a span of `key` alone; a null string
// when the line carries none.
QString MachineWords(QStringView line, QStringView key);
// The line without its spans.
QString WithoutMachineSpans(QStringView line);
// "name=value" words as a number, -1 when absent.
qint64 MachineCount(QStringView words, QStringView name);

inline constexpr int InfoCaptionWidth = 30;

// "<0>" + caption padded to 30 characters + "<2>" + value.
QString FormatInfoLine(const QString &caption, const QString &value);
