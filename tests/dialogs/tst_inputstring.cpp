/*
 * Drives the input dialog without a user: each test queues a handler through MsgDialogs, and the
 * dialog call then runs it on the open dialog, where it reads or operates the widgets found by
 * object name. What a handler sees is kept in local variables and compared after the dialog has
 * closed. The handler queue and its counters are shared by all tests, so init() clears them and
 * cleanup() checks that every handler was used and no dialog went without one.
 */
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "dialogs/InputString.h"

class TestInputString : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void captionAndDescription();
    void width_data();
    void width();
    void answers_data();
    void answers();
};

void TestInputString::init()
{
    MsgDialogs::clearAnswers();
    MsgDialogs::resetUnansweredCount();
}

void TestInputString::cleanup()
{
    QCOMPARE(MsgDialogs::pendingAnswers(), 0);
    QCOMPARE(MsgDialogs::unansweredCount(), 0);
}

void TestInputString::captionAndDescription()
{
    QStringList titles;
    QString desc;
    QString text;
    bool focused = false;
    // Ends with reject(), so both calls below must return false. The titles are collected, while
    // the other variables are overwritten and hold what the second dialog showed.
    auto look = [&](QDialog *d) {
        titles << d->windowTitle();
        desc = d->findChild<QLabel *>("Descriptor")->text();
        auto *edit = d->findChild<QLineEdit *>("TextFeld");
        text = edit->text();
        focused = d->focusWidget() == edit;
        d->reject();
    };
    // Queued twice because each handler answers one dialog and two are opened.
    MsgDialogs::setNextHandler(look);
    MsgDialogs::setNextHandler(look);
    QString value = QStringLiteral("*.iss");
    QVERIFY(!ShowInputStringDialog(CenterPos, QString(), QStringLiteral("Extract files matching:"), value));
    QVERIFY(!ShowInputStringDialog(CenterPos, QStringLiteral("Add item"), QString(), value));
    // An empty caption gives the default title; a given one is used as it is.
    QCOMPARE(titles, (QStringList{"Edit text", "Add item"}));
    QCOMPARE(desc, QString());
    QCOMPARE(text, QStringLiteral("*.iss"));
    QVERIFY(focused);
}

void TestInputString::width_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("widened");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("short") << QStringLiteral("*.exe") << false;
    // 120 wide letters need far more room than the designed width in any usual font.
    QTest::newRow("long") << QString(120, u'M') << true;
}

void TestInputString::width()
{
    QFETCH(QString, text);
    QFETCH(bool, widened);
    TInputStringDialog dialog;
    // Read before Execute, which may widen the dialog; 311 is the designed width before scaling to
    // the monitor.
    const int designed = dialog.defWidth;
    QCOMPARE(designed, ScaleToMonitor(311, &dialog));
    QRect edit;
    QRect cancel;
    int clientWidth = 0;
    // The sizes are taken while the dialog is open, as that is when the widening has been applied.
    MsgDialogs::setNextHandler([&](QDialog *d) {
        clientWidth = d->width();
        edit = d->findChild<QLineEdit *>("TextFeld")->geometry();
        cancel = d->findChild<QPushButton *>("CancelBtn")->geometry();
        d->reject();
    });
    QString value = text;
    dialog.Execute(CenterPos, QString(), QStringLiteral("Name:"), value);
    const int s10 = ScaleToMonitor(10, &dialog);
    // the text plus 20 pixels, plus what the edit field keeps around its text
    const int wanted = TextWidthInFont(text, dialog.findChild<QLineEdit *>("TextFeld")->font())
                     + ScaleToMonitor(20, &dialog) + dialog.EditPadding();
    // With a padding of zero, the check of the width could not tell whether the padding was added
    // at all.
    QVERIFY(dialog.EditPadding() > 0);
    QCOMPARE(clientWidth, widened ? wanted : designed);
    // Checks the row itself: the long text must really need more than the designed width here, and
    // the short ones must not, whatever the font and scaling.
    QVERIFY(widened == (wanted > designed));
    // edit field and buttons follow the right edge
    QCOMPARE(edit.right() + 1, clientWidth - s10);
    // QRect::right() is left + width - 1, hence the 1. Unscaled, a width of 311 with a margin of
    // 10 puts the edge at 301, so right() is 300.
    QCOMPARE(cancel.right() + 1, clientWidth - s10);
}

void TestInputString::answers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key"); // Qt::Key_Escape, Key_Return or 0 for the Cancel button
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("text");
    QTest::newRow("escape after edits") << "changed" << int(Qt::Key_Escape) << false << "before";
    QTest::newRow("cancel button") << "changed" << 0 << false << "before";
    QTest::newRow("enter confirms") << "changed" << int(Qt::Key_Return) << true << "changed";
    // Key_Enter is the key on the number pad, so this row covers the second confirming key too. An
    // empty text is a valid answer, not a cancel.
    QTest::newRow("emptied field") << "" << int(Qt::Key_Enter) << true << "";
}

void TestInputString::answers()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(bool, result);
    QFETCH(QString, text);
    MsgDialogs::setNextHandler([&](QDialog *d) {
        auto *edit = d->findChild<QLineEdit *>("TextFeld");
        // The field opens with the text "before"; without clearing it, the typed letters would be
        // mixed with that.
        edit->clear();
        QTest::keyClicks(edit, typed);
        if (key)
            QTest::keyClick(edit, Qt::Key(key));
        else
            QTest::mouseClick(d->findChild<QPushButton *>("CancelBtn"), Qt::LeftButton);
    });
    // Passed by reference: only a confirmed dialog may change it, so after Escape or Cancel it
    // must still be "before" although the field was edited.
    QString value = QStringLiteral("before");
    const QPoint pos(30, 40);
    QCOMPARE(ShowInputStringDialog(pos, QString(), QStringLiteral("Name:"), value), result);
    QCOMPARE(value, text);
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestInputString)
#include "tst_inputstring.moc"
