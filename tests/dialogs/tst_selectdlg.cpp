/*
 * Runs TSelectDialog with queued handlers and checks its button grid, caption size, initial focus
 * and result. Handlers read the geometry while the dialog is open, because the buttons exist only
 * during Execute. The result combines the index of the pressed choice with 256 for a ticked check
 * box, or is -1 for closing; the preselection uses the same coding.
 */
#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "dialogs/SelectDlg.h"

class TestSelectDlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void wideCaption();
    void results_data();
    void results();
    void enterPressesFocusedButton();
    void buttonsFreedAfterwards();
    void showSelectDialog();
};

// The layout figures are pixels at 96 ppi. A skip here skips every test of the class, including
// those that check no figures.
void TestSelectDlg::initTestCase()
{
    if (ScreenPpi(QGuiApplication::primaryScreen()) != 96)
        QSKIP("layout figures are for a 96 dpi screen");
}

// Also runs before each data row, so a row never inherits queued answers.
void TestSelectDlg::init()
{
    MsgDialogs::clearAnswers();
    MsgDialogs::resetUnansweredCount();
}

// Fails the row if a queued answer was not used or a dialog had to do without one.
void TestSelectDlg::cleanup()
{
    QCOMPARE(MsgDialogs::pendingAnswers(), 0);
    QCOMPARE(MsgDialogs::unansweredCount(), 0);
}

// Button rectangles as "x,y,w,h" in creation order, and the client size.
void TestSelectDlg::layout_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("buttonWidth");
    QTest::addColumn<QList<QRect>>("rects");
    QTest::addColumn<QSize>("client");
    // caption line: top 10, height 13 + 10, so the first row starts at 43;
    // 26 high buttons, rows 30 apart
    QTest::newRow("two choices, one right-aligned row")
        << QStringList{"A", "B"} << QString() << 0
        << QList<QRect>{{50, 43, 105, 26}, {160, 43, 105, 26}, {270, 43, 105, 26}}
        << QSize(385, 78);
    // The closing button counts as one more button after the choices. An incomplete row is moved
    // to the right, so two buttons take the columns at 160 and 270.
    QTest::newRow("one choice: the last two columns")
        << QStringList{"A"} << QString() << 0
        << QList<QRect>{{160, 43, 105, 26}, {270, 43, 105, 26}} << QSize(385, 78);
    QTest::newRow("three choices: closing button alone below at the right")
        << QStringList{"A", "B", "C"} << QString() << 0
        << QList<QRect>{{50, 43, 105, 26}, {160, 43, 105, 26}, {270, 43, 105, 26},
                        {270, 73, 105, 26}}
        << QSize(385, 108);
    // The check box takes one height of 26: the buttons move from 43 to 69 and the client height
    // from 78 to 104.
    QTest::newRow("check box pushes the buttons down")
        << QStringList{"A", "B"} << QString("Remember") << 0
        << QList<QRect>{{50, 69, 105, 26}, {160, 69, 105, 26}, {270, 69, 105, 26}}
        << QSize(385, 104);
    // With a width of 80 the columns start at 50, 135 and 220, and the client width shrinks to 220
    // + 80 + 10 = 310. The five buttons fill one row and leave two for the next.
    QTest::newRow("narrow buttons")
        << QStringList{"A", "B", "C", "D"} << QString() << 80
        << QList<QRect>{{50, 43, 80, 26}, {135, 43, 80, 26}, {220, 43, 80, 26},
                        {135, 73, 80, 26}, {220, 73, 80, 26}}
        << QSize(310, 108);
}

void TestSelectDlg::layout()
{
    QFETCH(QStringList, captions);
    QFETCH(QString, option);
    QFETCH(int, buttonWidth);
    QFETCH(QList<QRect>, rects);
    QFETCH(QSize, client);

    TSelectDialog dialog;
    QList<QRect> seen;
    QSize size;
    QRect checkBox;
    // The handler has to reject the dialog itself; Execute returns only then, and the captured
    // values are compared afterwards.
    MsgDialogs::setNextHandler([&](QDialog *) {
        for (QPushButton *b : dialog.Buttons)
            seen << b->geometry();
        size = dialog.size();
        checkBox = dialog.findChild<QCheckBox *>("cbOption")->geometry();
        dialog.reject();
    });
    QCOMPARE(dialog.Execute(CenterPos, "Title", "Short text", mtConfirmation, 0, captions, option,
                            buttonWidth),
             -1);
    QCOMPARE(seen, rects);
    QCOMPARE(size, client);
    // The box starts at the caption's left edge, 50, and leaves 10 free at the right, hence the
    // client width less 60.
    if (!option.isEmpty())
        QCOMPARE(checkBox, QRect(50, 38, client.width() - 60, 26));
}

// Here the caption, not the button grid, decides the width of the dialog.
void TestSelectDlg::wideCaption()
{
    const QString longLine = QString(80, u'W');
    const QString caption = QStringLiteral("first\r\n") + longLine;
    for (TFontStyles style : {0, int(fsBold)}) {
        TSelectDialog dialog;
        int textWidth = MaxLineWidth(caption, dialog.font());
        // Bold text is allowed a quarter more than its measured plain width, so 400 would become
        // 500.
        if (style & fsBold)
            textWidth = MulDiv(textWidth, 5, 4);
        // 325 is the text width of the smallest standard dialog, 385 - 60. A narrower caption
        // would not widen anything and the figures below would not apply.
        QVERIFY(textWidth > 325);
        QRect label;
        int width = 0;
        int closeRight = 0;
        int closeTop = 0;
        MsgDialogs::setNextHandler([&](QDialog *) {
            label = dialog.findChild<QLabel *>("stCaption")->geometry();
            width = dialog.width();
            // QRect::right() is the last pixel inside, one less than left plus width.
            closeRight = dialog.Buttons.last()->geometry().right() + 1;
            closeTop = dialog.Buttons.last()->y();
            dialog.reject();
        });
        dialog.Execute(CenterPos, "T", caption, mtWarning, style, {"A"});
        QCOMPARE(width, textWidth + 60);
        // Two lines of 13 plus 10 give a height of 36, so the buttons start at 10 + 36 + 10 = 56.
        QCOMPARE(label, QRect(50, 10, textWidth, 13 * 2 + 10));
        QCOMPARE(closeRight, width - 10);
        QCOMPARE(closeTop, 10 + 36 + 10);
    }
}

void TestSelectDlg::results_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("preSelection");
    QTest::addColumn<QString>("focused");  // objectName of the focused button
    QTest::addColumn<bool>("checked");     // initial check box state
    QTest::addColumn<int>("press");        // button index to click, -1 Escape
    QTest::addColumn<int>("result");
    QTest::newRow("escape") << QString() << 0 << "Button0" << false << -1 << -1;
    QTest::newRow("closing button focused by -1") << QString() << -1 << "Button2" << false << 2 << -1;
    QTest::newRow("second choice") << QString() << 1 << "Button1" << false << 1 << 1;
    // 257 is 256 + 1: the box starts ticked and the button with index 1 has the focus. Pressing
    // index 0 then returns 0 + 256.
    QTest::newRow("257 focuses the second and checks") << QString("Opt") << 257 << "Button1" << true << 0 << 256;
    QTest::newRow("checked box ignored on closing") << QString("Opt") << 257 << "Button1" << true << 2 << -1;
    // Without an option text the 256 bit is dropped, both from the initial state and from the
    // result.
    QTest::newRow("256 without option: nothing checked") << QString() << 256 << "Button0" << false << 0 << 0;
    // The indices are 0 and 1 for the choices and 2 for closing, so 7 puts the focus on the
    // closing button.
    QTest::newRow("too large becomes closing") << QString("Opt") << 7 << "Button2" << false << 1 << 1;
    QTest::newRow("box unchecked without bit") << QString("Opt") << 1 << "Button1" << false << 1 << 1;
}

void TestSelectDlg::results()
{
    QFETCH(QString, option);
    QFETCH(int, preSelection);
    QFETCH(QString, focused);
    QFETCH(bool, checked);
    QFETCH(int, press);
    QFETCH(int, result);

    TSelectDialog dialog;
    QString focus;
    // Starts as the opposite of the expected state, so a handler that never ran cannot pass.
    bool box = !checked;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        box = dialog.findChild<QCheckBox *>("cbOption")->isChecked();
        if (press < 0)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.Buttons.at(press), Qt::LeftButton);
    });
    QCOMPARE(dialog.Execute(CenterPos, "T", "Text", mtConfirmation, fsBold,
                            {"Definitely", "To recycle bin"}, option, 0, preSelection),
             result);
    QCOMPARE(focus, focused);
    QCOMPARE(box, checked);
    // Selection holds the bare index without the check box bit: 256 gives 0, while -1 stays -1.
    QCOMPARE(dialog.Selection, result < 0 ? -1 : result & 255);
}

void TestSelectDlg::enterPressesFocusedButton()
{
    TSelectDialog dialog;
    MsgDialogs::setNextHandler([](QDialog *d) { QTest::keyClick(d->focusWidget(), Qt::Key_Return); });
    // The preselection 2 focuses the third choice, so Enter returns 2 and not the first button.
    QCOMPARE(dialog.Execute(CenterPos, "T", "Text", mtInformation, 0, {"A", "B", "C"}, {}, 0, 2), 2);
}

void TestSelectDlg::buttonsFreedAfterwards()
{
    TSelectDialog dialog;
    bool iconShown = true;
    MsgDialogs::setNextAnswer(1);
    QCOMPARE(dialog.Execute(CenterPos, "T", "Text", mtCustom, 0, {"A", "B"}), 1);
    // The dialog is closed by now and isVisible() would be false for every child; isHidden() tells
    // whether the icon itself was hidden.
    iconShown = !dialog.findChild<QLabel *>("imgIcon")->isHidden();
    QVERIFY(!iconShown);
    // The buttons must be gone as soon as Execute returns, as one dialog object may be run again
    // with other captions.
    QVERIFY(dialog.findChildren<QPushButton *>().isEmpty());
    QVERIFY(dialog.Buttons.isEmpty());
    // a second run lays out anew
    MsgDialogs::setNextAnswer(-1);
    QCOMPARE(dialog.Execute(CenterPos, "T", "Text", mtWarning, 0, {"A"}), -1);
    QVERIFY(!dialog.findChild<QLabel *>("imgIcon")->isHidden());
}

void TestSelectDlg::showSelectDialog()
{
    QString title;
    QString cancel;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        title = d->windowTitle();
        // ShowSelectDialog takes no dialog from the caller, so the handler's argument is the way
        // to reach it.
        cancel = static_cast<TSelectDialog *>(d)->Buttons.last()->text();
        // Answers with index 1 and a ticked box, which the function returns as 257.
        static_cast<TSelectDialog *>(d)->applyAnswer(1 + 256);
    });
    QCOMPARE(ShowSelectDialog("Delete directory", "Delete \"x\"", mtConfirmation, fsBold,
                              {"Definitely", "To recycle bin"}, "Also files"),
             257);
    QCOMPARE(title, QStringLiteral("Delete directory"));
    QCOMPARE(cancel, QStringLiteral("Cancel"));

    MsgDialogs::setNextHandler([&](QDialog *d) {
        cancel = static_cast<TSelectDialog *>(d)->Buttons.last()->text();
        d->close(); // the window's close box
    });
    QCOMPARE(ShowSelectDialog("T", "x", mtError, 0, {"A"}, {}, 0, 0, "Close it"), -1);
    QCOMPARE(cancel, QStringLiteral("Close it"));
}

QTEST_MAIN(TestSelectDlg)
#include "tst_selectdlg.moc"
