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

class TContentsPreview : public QWidget {
    Q_OBJECT
public:
    // `name` is the entry's name, for the caption.
    explicit TContentsPreview(const QString &name, QWidget *parent = nullptr);
    ~TContentsPreview() override;

    void ShowText(const QString &text, const QString &encodingName);
    // `format` as the image reader names it ("bmp", "png").
    void ShowImage(const QImage &image, const QString &format);
    // Removed with the viewer.
    void SetFolder(const QString &folder) { FFolder = folder; }

    QPlainTextEdit *edText;
    QScrollArea *saImage;
    QLabel *laImage;
    QLabel *laInfo;
    QPushButton *bbClose;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString FFolder;
};
