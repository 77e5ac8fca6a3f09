// Colours Pascal in a text document (the preview of the decompiled [Code]):
// keywords, strings, comments and numbers, in colours chosen for the
// palette's base, light or dark.
#pragma once

#include <QPalette>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class TPascalHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    TPascalHighlighter(QTextDocument *document, const QPalette &palette);
    // Another palette (the desktop switched to dark): new colours, painted again.
    void SetPalette(const QPalette &palette);

    const QTextCharFormat &KeywordFormat() const { return FKeyword; }
    const QTextCharFormat &StringFormat() const { return FString; }
    const QTextCharFormat &CommentFormat() const { return FComment; }
    const QTextCharFormat &NumberFormat() const { return FNumber; }

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat FKeyword, FString, FComment, FNumber;
};
