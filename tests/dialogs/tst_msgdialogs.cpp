/*
 * Checks the dialog helpers against worked figures and by running real modal boxes: scaling,
 * placement on a screen, pattern formatting, text measures and the standard message boxes. A modal
 * call blocks, so a test first queues an answer or a handler in MsgDialogs and then opens the box;
 * the handler runs while the box is open. What it saw comes back through captured locals, compared
 * after the call returns. The queue and the count of unanswered boxes outlive a single test, so
 * both are reset before each one and checked after it.
 */
#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "dialogs/MsgDialogs.h"
#include "i18n/Translate.h"

// Qt Test pairs a slot with its _data twin by name and runs the slot once per row, so the two must
// be renamed together.
class TestMsgDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void mulDiv_data();
    void mulDiv();
    void fitToWorkArea_data();
    void fitToWorkArea();
    void nearestRect();
    void placeForm();
    void belowPositions();
    void tryFormat_data();
    void tryFormat();
    void lineMeasures();
    void messageBoxes_data();
    void messageBoxes();
    void confirmAnswers();
    void captionsAndButtonsAreBuiltInTexts();
    void messageBoxPlacement();
    void unansweredDialogIsClosed();
};

// Runs before every test function and every data row, so answers left over by a failed row cannot
// reach the next box.
void TestMsgDialogs::init()
{
    MsgDialogs::clearAnswers();
    MsgDialogs::resetUnansweredCount();
}

// Runs after every row. A leftover answer means an expected box did not open; a count above zero
// means a box opened with nothing queued for it.
void TestMsgDialogs::cleanup()
{
    QCOMPARE(MsgDialogs::pendingAnswers(), 0);
    QCOMPARE(MsgDialogs::unansweredCount(), 0);
}

void TestMsgDialogs::mulDiv_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("result");
    QTest::newRow("identity at 96") << 20 << 96 << 96 << 20;
    QTest::newRow("150 percent") << 20 << 144 << 96 << 30;
    // 1 * 3 / 2 = 1.5 gives 2. Halves move away from zero whichever operand is negative: in the
    // next two rows -1.5 gives -2 and -2.5 gives -3.
    QTest::newRow("half rounds up") << 1 << 3 << 2 << 2;
    QTest::newRow("negative half away from zero") << -1 << 3 << 2 << -2;
    QTest::newRow("negative divisor") << 5 << 1 << -2 << -3;
    QTest::newRow("below half rounds down") << 10 << 1 << 3 << 3;
    // The product 6000000000 exceeds 32 bits while the quotient 1500000000 fits, so the
    // multiplication needs a wider type. In the next row the quotient itself no longer fits, which
    // is reported as -1.
    QTest::newRow("64-bit product") << 2000000000 << 3 << 4 << 1500000000;
    QTest::newRow("overflow") << 2000000000 << 3 << 1 << -1;
    QTest::newRow("zero divisor") << 5 << 5 << 0 << -1;
    // 11 * 24 / 10 = 26.4, rounded to 26.
    QTest::newRow("button height") << 11 << 24 << 10 << 26;
    QTest::newRow("row distance") << 26 << 30 << 26 << 30;
}

void TestMsgDialogs::mulDiv()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, result);
    QCOMPARE(MulDiv(a, b, c), result);
}

// The expected points imply margins at 96 ppi of 20 at the left, top and right and 30 at the
// bottom.
void TestMsgDialogs::fitToWorkArea_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<int>("ppi");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("result");
    const QRect main(0, 0, 1920, 1040); // task bar below
    const QRect second(1920, 40, 1280, 984);
    QTest::newRow("inside") << main << 96 << QPoint(100, 100) << QSize(400, 300) << QPoint(100, 100);
    // 1520 + 400 = 1920 and 740 + 300 = 1040: the form touches both edges without crossing them
    // and stays put. The margins on these sides come in only after an overflow.
    QTest::newRow("exactly at the right edge") << main << 96 << QPoint(1520, 740) << QSize(400, 300) << QPoint(1520, 740);
    // 1600 + 400 = 2000 passes 1920, so the form moves to 1920 - 400 - 20 = 1500. Likewise the
    // next row gives 1040 - 300 - 30 = 710.
    QTest::newRow("right overflow") << main << 96 << QPoint(1600, 100) << QSize(400, 300) << QPoint(1500, 100);
    QTest::newRow("bottom overflow") << main << 96 << QPoint(100, 900) << QSize(400, 300) << QPoint(100, 710);
    // At 144 ppi the margins grow to 30 and 45, giving 1920 - 400 - 30 = 1490 and 1040 - 300 - 45
    // = 695. The form's size is used unscaled.
    QTest::newRow("both, scaled at 144 dpi") << main << 144 << QPoint(1800, 1000) << QSize(400, 300) << QPoint(1490, 695);
    QTest::newRow("left of the area") << main << 96 << QPoint(-50, 100) << QSize(400, 300) << QPoint(20, 100);
    // Fitting the right edge alone would give 1920 - 2000 - 20 = -100, so the left limit must have
    // the last word. The next row is the same case for the top.
    QTest::newRow("wider than the area: left wins") << main << 96 << QPoint(300, 100) << QSize(2000, 300) << QPoint(20, 100);
    QTest::newRow("taller than the area: top wins") << main << 96 << QPoint(100, 100) << QSize(400, 1100) << QPoint(100, 20);
    // Limits count from the area's own origin, not from zero: the top is 40 + 20 = 60, and in the
    // next row the right gives 1920 + 1280 - 400 - 20 = 2780.
    QTest::newRow("second monitor top") << second << 96 << QPoint(2000, 0) << QSize(400, 300) << QPoint(2000, 60);
    QTest::newRow("second monitor right") << second << 96 << QPoint(3000, 100) << QSize(400, 300) << QPoint(2780, 100);
}

void TestMsgDialogs::fitToWorkArea()
{
    QFETCH(QRect, workArea);
    QFETCH(int, ppi);
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    QFETCH(QPoint, result);
    QCOMPARE(FitToWorkArea(workArea, ppi, pos, size), result);
}

// The result is an index into the list. A point outside all rectangles gets the closest one, and
// an empty list gives -1.
void TestMsgDialogs::nearestRect()
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    QCOMPARE(NearestRect(screens, {100, 100}), 0);
    // The first rectangle covers x from 0 to 1919, so 1920 already belongs to the second.
    QCOMPARE(NearestRect(screens, {1920, 10}), 1);
    QCOMPARE(NearestRect(screens, {2500, 1060}), 1); // just below the shorter second screen
    QCOMPARE(NearestRect(screens, {1900, 1060}), 0);
    QCOMPARE(NearestRect(screens, {4000, 500}), 1);
    QCOMPARE(NearestRect(screens, {-500, -500}), 0);
    QCOMPARE(NearestRect({}, {0, 0}), -1);
}

// Expected positions are derived from the screen found at run time, so the test does not depend on
// one resolution.
void TestMsgDialogs::placeForm()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const int ppi = ScreenPpi(screen);

    QWidget form;
    form.resize(300, 200);
    form.move(area.left() + 40, area.top() + 50);
    // A coordinate of -1 keeps the form's current one, here top + 50, while the other coordinate
    // is applied.
    PlaceForm(&form, {area.left() + 100, -1});
    QCOMPARE(form.pos(), QPoint(area.left() + 100, area.top() + 50));

    // An explicit position still goes through the work area check, so a form that would leave the
    // screen is pulled back.
    PlaceForm(&form, {area.right() - 10, area.bottom() - 10});
    QCOMPARE(form.pos(), FitToWorkArea(area, ppi, {area.right() - 10, area.bottom() - 10}, {300, 200}));

    // no position and no main window: centred on the screen
    PlaceForm(&form, CenterPos);
    QCOMPARE(form.pos(), CenterIn(area, {300, 200}));

    // with a visible owner: centred over it
    QWidget owner;
    owner.setGeometry(area.left() + 10, area.top() + 10, 500, 400);
    owner.show();
    // Centring uses the owner's frame, whose geometry is settled only once the window system has
    // shown the window.
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QWidget child(&owner, Qt::Dialog);
    child.resize(100, 80);
    PlaceForm(&child, CenterPos);
    QCOMPARE(child.pos(), CenterIn(owner.frameGeometry(), {100, 80}));
}

void TestMsgDialogs::belowPositions()
{
    QWidget top;
    top.move(100, 200);
    QWidget button(&top);
    button.setGeometry(10, 20, 30, 40);
    const QPoint origin = top.mapToGlobal(QPoint(0, 0));
    // The button spans x 10 to 40 and y 20 to 60 inside its parent, so its lower left corner is at
    // (10, 60). The optional offset is added to that, and may be negative. From the right corner
    // it gives 10 + 30 + 5 = 45 and 20 + 40 + 5 = 65.
    QCOMPARE(BelowLeftPos(&button), origin + QPoint(10, 60));
    QCOMPARE(BelowLeftPos(&button, {-100, 10}), origin + QPoint(-90, 70));
    QCOMPARE(BelowRightPos(&button, 5, 5), origin + QPoint(45, 65));
    // a control without parent keeps its own coordinates
    QCOMPARE(BelowRightPos(&top), QPoint(100 + top.width(), 200 + top.height()));
}

// A pattern that does not suit its arguments yields the error prefix and the untouched pattern,
// never a partly filled text.
void TestMsgDialogs::tryFormat_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("result");
    QTest::newRow("text") << "Invalid entry: \"%s\"" << QVariantList{QStringLiteral("a b")}
                          << "Invalid entry: \"a b\"";
    QTest::newRow("counters") << "%u directories with %u files deleted!" << QVariantList{3, 12}
                              << "3 directories with 12 files deleted!";
    // The 32 bits of -1 are read as unsigned: 4294967296 - 1.
    QTest::newRow("unsigned of negative") << "%u" << QVariantList{-1} << "4294967295";
    // A width pads on the left, a minus sign moves the padding to the right, a precision fills
    // integers with zeros, and hexadecimal digits are upper case. The doubled percent sign takes
    // no argument.
    QTest::newRow("width, left, precision") << "[%5d|%-4s|%.3d|%x|%%]"
                                            << QVariantList{42, QStringLiteral("ab"), 7, 255}
                                            << "[   42|ab  |007|FF|%]";
    QTest::newRow("float") << "%.1f" << QVariantList{2.26} << "2.3";
    // The number before the colon picks the argument, counted from zero.
    QTest::newRow("indexed") << "%1:s %0:s" << QVariantList{QStringLiteral("a"), QStringLiteral("b")} << "b a";
    QTest::newRow("number expected, text given") << "%d files" << QVariantList{QStringLiteral("x")}
                                                 << "Format error: %d files";
    QTest::newRow("text expected, number given") << "%s" << QVariantList{5} << "Format error: %s";
    QTest::newRow("missing argument") << "%s and %s" << QVariantList{QStringLiteral("x")}
                                      << "Format error: %s and %s";
    QTest::newRow("unknown type") << "%q" << QVariantList{1} << "Format error: %q";
    QTest::newRow("lone percent at end") << "100%" << QVariantList{} << "Format error: 100%";
}

void TestMsgDialogs::tryFormat()
{
    QFETCH(QString, pattern);
    QFETCH(QVariantList, args);
    QFETCH(QString, result);
    QCOMPARE(TryFormat(pattern, args), result);
}

void TestMsgDialogs::lineMeasures()
{
    // The count is the number of breaks plus one, so an empty text has one line and a trailing
    // break opens another.
    QCOMPARE(LineCount(QString()), 1);
    QCOMPARE(LineCount(QStringLiteral("a\r\nb")), 2);
    QCOMPARE(LineCount(QStringLiteral("a\r\nb\r\n")), 3);
    QCOMPARE(LineCount(QStringLiteral("a\nb")), 1); // only CR LF breaks lines

    const QFont font = DialogFont();
    const QString wide = QStringLiteral("a much wider last line");
    // Makes sure the longer text really is wider in this font, or the two comparisons below would
    // prove nothing. They put it last and then first, so a maximum taken from one end only would
    // fail.
    QVERIFY(TextWidthInFont(wide, font) > TextWidthInFont(QStringLiteral("short"), font));
    QCOMPARE(MaxLineWidth(QStringLiteral("short\r\n") + wide, font), TextWidthInFont(wide, font));
    QCOMPARE(MaxLineWidth(wide + QStringLiteral("\r\nshort"), font), TextWidthInFont(wide, font));
}

// Caption, buttons, default and Escape of the standard boxes.
void TestMsgDialogs::messageBoxes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<int>("escapeResult");
    QTest::newRow("confirm") << 0 << "Confirm" << QStringList{"Yes", "No"} << "Yes" << int(mrNo);
    QTest::newRow("info") << 1 << "Information" << QStringList{"OK"} << "OK" << int(mrOk);
    QTest::newRow("error") << 2 << "Error" << QStringList{"OK"} << "OK" << int(mrOk);
    // Escape gives Cancel where there is one; the rows above fall back to No, and to OK when it is
    // the only button.
    QTest::newRow("warning with cancel") << 3 << "Warning" << QStringList{"Yes", "No", "Cancel"}
                                         << "No" << int(mrCancel);
}

void TestMsgDialogs::messageBoxes()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QStringList, buttons);
    QFETCH(QString, defaultButton);
    QFETCH(int, escapeResult);

    // Shows that the handler ran at all. A failed check inside it leaves only the lambda, not the
    // test function.
    bool seen = false;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        seen = true;
        QCOMPARE(d->windowTitle(), caption);
        QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
        // The label receives plain LF breaks although the message was passed with CR LF.
        QCOMPARE(d->findChild<QLabel *>("Message")->text(), QStringLiteral("line 1\nline 2"));
        QStringList shown;
        // Children are listed in the order they were added, so this compares the order of the
        // buttons too.
        for (QPushButton *b : d->findChildren<QPushButton *>())
            shown << b->objectName();
        QCOMPARE(shown, buttons);
        auto *def = d->findChild<QPushButton *>(defaultButton);
        QVERIFY(def->isDefault());
        QCOMPARE(d->focusWidget(), def);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    const QString msg = QStringLiteral("line 1\r\nline 2");
    int result = -1;
    switch (kind) {
    case 0:
        result = ConfirmDialog(msg) ? mrYes : mrNo;
        break;
    case 1:
        result = InfoDialog(msg);
        break;
    case 2:
        result = ErrorDialog(msg);
        break;
    default:
        // The buttons are named in reverse here, yet the table expects Yes, No, Cancel: the order
        // of the argument does not set the order shown.
        result = MessageDialogAt(msg, mtWarning, {mbCancel, mbNo, mbYes}, mbNo);
    }
    QVERIFY(seen);
    QCOMPARE(result, escapeResult);
}

void TestMsgDialogs::confirmAnswers()
{
    // Answers are used up in the order queued, one per box.
    MsgDialogs::setNextAnswer(mrYes);
    MsgDialogs::setNextAnswer(mrNo);
    QVERIFY(ConfirmDialog(QStringLiteral("first?")));
    QVERIFY(!ConfirmDialog(QStringLiteral("second?")));

    // Enter presses the focused default button
    MsgDialogs::setNextHandler([](QDialog *d) { QTest::keyClick(d->focusWidget(), Qt::Key_Return); });
    QVERIFY(ConfirmDialog(QStringLiteral("third?")));
    MsgDialogs::setNextHandler([](QDialog *d) { d->findChild<QPushButton *>("No")->click(); });
    QVERIFY(!ConfirmDialog(QStringLiteral("fourth?")));
}

void TestMsgDialogs::captionsAndButtonsAreBuiltInTexts()
{
    // Looked up as built-in message texts: default, then toolkit10 (here the
    // only catalog that translates them), then units.
    ResetTranslation();
    // A failing check returns early from the function; the guard still resets the translation, so
    // later tests find the English texts.
    const auto reset = qScopeGuard([] { ResetTranslation(); });
    SetCatalogFolders({QStringLiteral(CRATEVIEW_BUILTIN_CATALOGS)});
    AddDomainForResourceString(QStringLiteral("toolkit10"));
    AddDomainForResourceString(QStringLiteral("units"));
    UseLanguage(QStringLiteral("de"));
    QString caption;
    QStringList texts;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        caption = d->windowTitle();
        // Buttons are looked up by object name, which stays English while the visible text is
        // translated.
        for (const char *name : {"Yes", "No"})
            texts << d->findChild<QPushButton *>(QString::fromLatin1(name))->text();
        d->reject();
    });
    QVERIFY(!ConfirmDialog(QStringLiteral("sure?")));
    QCOMPARE(caption, QStringLiteral("Rückfrage"));
    QCOMPARE(texts, (QStringList{"&Jawohl", "&Keineswegs"}));
    MsgDialogs::setNextHandler([&](QDialog *d) {
        caption = d->windowTitle();
        d->accept();
    });
    ErrorDialog(QStringLiteral("failed"));
    QCOMPARE(caption, QStringLiteral("Fehlschlag"));
}

void TestMsgDialogs::messageBoxPlacement()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    QPoint centred;
    QSize size;
    // Position and size are taken while the box is open; the expected centre can only be worked
    // out from its actual size.
    MsgDialogs::setNextHandler([&](QDialog *d) {
        centred = d->pos();
        size = d->size();
        d->accept();
    });
    InfoDialog(QStringLiteral("centred"));
    QCOMPARE(centred, CenterIn(area, size));

    // Five pixels from the corner no box fits, so the position has to be corrected.
    const QPoint nearCorner(area.right() - 5, area.bottom() - 5);
    QPoint placed;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        placed = d->pos();
        size = d->size();
        d->accept();
    });
    ErrorDialog(nearCorner, QStringLiteral("in the corner"));
    QCOMPARE(placed, FitToWorkArea(area, ScreenPpi(screen), nearCorner, size));
    QVERIFY(area.contains(QRect(placed, size)));
}

void TestMsgDialogs::unansweredDialogIsClosed()
{
    // Must be registered before the box opens. It also makes the test fail if the warning does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unanswered modal dialog"));
    QVERIFY(MsgDialogs::testMode()); // offscreen
    QVERIFY(!ConfirmDialog(QStringLiteral("nobody answers")));
    QCOMPARE(MsgDialogs::unansweredCount(), 1);
    // The count of 1 is intended here and would otherwise fail the check in cleanup().
    MsgDialogs::resetUnansweredCount();
}

QTEST_MAIN(TestMsgDialogs)
#include "tst_msgdialogs.moc"
