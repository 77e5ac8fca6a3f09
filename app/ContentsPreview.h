// A read-only viewer for one entry of an installer: its text in the encoding
// it was read in, or its picture. The private folder the entry was extracted
// to goes with the viewer.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class TPascalHighlighter;

class TContentsPreview : public QWidget {
    Q_OBJECT
public:
    // `name` is the entry's name, for the caption.
    explicit TContentsPreview(const QString &name, QWidget *parent = nullptr);
    ~TContentsPreview() override;

    // `pascal`: coloured as Pascal (the decompiled [Code]).
    void ShowText(const QString &text, const QString &encodingName, bool pascal = false);
    // `format` as the image reader names it ("bmp", "png").
    void ShowImage(const QImage &image, const QString &format);
    // Removed with the viewer.
    void SetFolder(const QString &folder) { FFolder = folder; }

    QPlainTextEdit *edText;
    QScrollArea *saImage;
    QLabel *laImage;
    QLabel *laInfo;
    QPushButton *bbClose;
    TPascalHighlighter *Highlighter = nullptr; // with Pascal only

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString FFolder;
};

// Opens a viewer over `parent` for `file`, the entry `name` extracted into
// its own `folder` (which goes with the viewer): a picture, or a text read
// in its encoding (`unicodeInstaller` decides without a byte order mark).
// Empty when shown, else what went wrong (the folder is removed then).
QString ShowContentsPreview(QWidget *parent, const QString &file, const QString &folder, const QString &name,
                            bool unicodeInstaller);
