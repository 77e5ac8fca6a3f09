/*
 * Drives one TSelectFromListDialog through its buttons, keys and double-clicks and checks what
 * Execute hands back in the caller's list and text. Most actions open a further box, such as a
 * text input or a question, and the click does not return until that box is closed. Its handler
 * must therefore be queued inside the outer handler, just before the click. The list is returned
 * only with soEdit and OK, and letter case is converted on the way out, not while the dialog is
 * open.
 */
#include <QtTest>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include "dialogs/SelectFromListDlg.h"

// Lets TSelectOptions be used as a column type of the data tables.
Q_DECLARE_METATYPE(TSelectOptions)

namespace {

// Finds the list by its object name, so that name is part of what these tests rely on. The result
// is used without a null check.
QListWidget *List(QDialog *d)
{
    return d->findChild<QListWidget *>("lbxStringList");
}

QPushButton *Button(QDialog *d, const char *name)
{
    return d->findChild<QPushButton *>(name);
}

QStringList Entries(QDialog *d)
{
    QStringList entries;
    for (int i = 0; i < List(d)->count(); ++i)
        entries << List(d)->item(i)->text();
    return entries;
}

// Answers the next text input dialog with `text` (or cancels it).
void AnswerInput(const QString &text, bool confirm = true, QString *shownText = nullptr)
{
    // Captures by value because the handler runs after this function has returned. Of shownText
    // only the pointer is copied, so its target must live until the dialog has been answered.
    MsgDialogs::setNextHandler([=](QDialog *d) {
        auto *edit = d->findChild<QLineEdit *>("TextFeld");
        // Read before the text is replaced, to catch what the dialog offered at the start.
        if (shownText)
            *shownText = edit->text();
        edit->setText(text);
        QTest::keyClick(edit, confirm ? Qt::Key_Return : Qt::Key_Escape);
    });
}

} // namespace

class TestSelectFromList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void initialSelectionAndResult_data();
    void initialSelectionAndResult();
    void cancelLeavesCallerData();
    void addAndChange();
    void checkEntryRejects();
    void remove_data();
    void remove();
    void removeMulti();
    void defaultAndClear_data();
    void defaultAndClear();
    void move_data();
    void move();
    void doubleClick();
    void promptAndEscape();

private:
    TSelectFromListDialog *dialog = nullptr;
};

void TestSelectFromList::init()
{
    MsgDialogs::clearAnswers();
    MsgDialogs::resetUnansweredCount();
    // one instance for all runs, as in the program
    if (!dialog)
        dialog = new TSelectFromListDialog;
}

// Nested boxes are covered too: an input or question that was queued but never opened leaves its
// handler behind and fails here.
void TestSelectFromList::cleanup()
{
    QCOMPARE(MsgDialogs::pendingAnswers(), 0);
    QCOMPARE(MsgDialogs::unansweredCount(), 0);
}

void TestSelectFromList::layout_data()
{
    QTest::addColumn<TSelectOptions>("options");
    QTest::addColumn<QString>("defaults");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("hidden");
    // Without a default text the height drops by 35 to 315, and a button for removing all or for
    // the prompt adds 41 to reach 391.
    QTest::newRow("main window's filter") << TSelectOptions{soEdit, soOrder} << "*.*" << 350
        << QStringList{"gbxEdit", "btnDefault", "gbxMove", "CancelBtn"}
        << QStringList{"btnDelAll", "btnPrompt"};
    QTest::newRow("no default") << TSelectOptions{soEdit, soOrder} << "" << 315
        << QStringList{"gbxEdit", "gbxMove"} << QStringList{"btnDefault", "btnDelAll"};
    QTest::newRow("remove all") << TSelectOptions{soEdit, soOrder, soDelAll} << "*.*" << 391
        << QStringList{"btnDelAll", "btnDefault"} << QStringList{"btnPrompt"};
    QTest::newRow("prompt") << TSelectOptions{soEdit, soOrder, soPrompt} << "*.*" << 391
        << QStringList{"btnPrompt"} << QStringList{"btnDelAll"};
    QTest::newRow("plain pick list keeps the edit space") << TSelectOptions{} << "" << 244
        << QStringList{"OKBtn"} << QStringList{"gbxEdit", "gbxMove", "btnPrompt"};
}

void TestSelectFromList::layout()
{
    if (ScreenPpi(QGuiApplication::primaryScreen()) != 96)
        QSKIP("layout figures are for a 96 dpi screen");
    QFETCH(TSelectOptions, options);
    QFETCH(QString, defaults);
    QFETCH(int, height);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, hidden);

    int clientHeight = 0;
    QStringList shown;
    QStringList notShown;
    QRect ok;
    QRect hint;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        clientHeight = d->height();
        // Visibility has to be read while the dialog is open, since after closing every child
        // counts as not visible.
        for (QWidget *w : d->findChildren<QWidget *>())
            (w->isVisible() ? shown : notShown) << w->objectName();
        ok = Button(d, "OKBtn")->geometry();
        hint = d->findChild<QLabel *>("lbHint")->geometry();
        d->reject();
    });
    QStringList list{"*.exe"};
    QString text;
    dialog->Execute(CenterPos, "Filter", "Extract files matching:", QString(), options, 0, tcLower,
                    defaults, list, text);
    QCOMPARE(clientHeight, height);
    for (const QString &name : visible)
        QVERIFY2(shown.contains(name), qPrintable(name));
    for (const QString &name : hidden)
        QVERIFY2(notShown.contains(name), qPrintable(name));
    // The OK button keeps its distance from the bottom whatever the height: 350 gives 279 and 244
    // gives 173.
    QCOMPARE(ok.top(), height - 71); // designed 71 above the bottom edge
    QCOMPARE(hint.height(), 31);
}

void TestSelectFromList::initialSelectionAndResult_data()
{
    QTest::addColumn<TSelectOptions>("options");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("select"); // rows selected by the user, empty: none changed
    QTest::addColumn<QString>("result");
    // The initial text is matched without regard to case, and the result is the spelling of the
    // list entry.
    QTest::newRow("other letter case") << TSelectOptions{} << "*.EXE" << 1 << QList<int>{} << "*.exe";
    // The text passed in does not survive: with nothing selected OK returns an empty text, not
    // "*.zip".
    QTest::newRow("no match, nothing selected") << TSelectOptions{} << "*.zip" << -1 << QList<int>{} << "";
    QTest::newRow("user picks another") << TSelectOptions{} << "*.exe" << 1 << QList<int>{2} << "*.dll";
    // With soMulti the selected entries come back in one text, joined by a vertical bar.
    QTest::newRow("multi: first and third") << TSelectOptions{soMulti} << "" << -1 << QList<int>{0, 2}
                                            << "*.iss|*.dll";
    QTest::newRow("multi: one") << TSelectOptions{soMulti} << "*.dll" << 2 << QList<int>{} << "*.dll";
}

void TestSelectFromList::initialSelectionAndResult()
{
    QFETCH(TSelectOptions, options);
    QFETCH(QString, initial);
    QFETCH(int, selected);
    QFETCH(QList<int>, select);
    QFETCH(QString, result);

    // -2 stands for a handler that never ran, as -1 already means that nothing is selected.
    int selectedAtStart = -2;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        const QList<QListWidgetItem *> items = List(d)->selectedItems();
        selectedAtStart = items.isEmpty() ? -1 : List(d)->row(items.first());
        if (!select.isEmpty()) {
            List(d)->clearSelection();
            for (int row : select)
                List(d)->item(row)->setSelected(true);
            // NoUpdate moves the current row without touching the selection; otherwise the rows
            // selected just above could be lost.
            List(d)->setCurrentRow(select.first(), QItemSelectionModel::NoUpdate);
        }
        Button(d, "OKBtn")->click();
    });
    QStringList list{"*.iss", "*.exe", "*.dll"};
    QString text = initial;
    QCOMPARE(dialog->Execute(CenterPos, "T", "D", "", options, 0, tcNone, "", list, text), int(mrOk));
    QCOMPARE(selectedAtStart, selected);
    QCOMPARE(text, result);
    QCOMPARE(list, (QStringList{"*.iss", "*.exe", "*.dll"})); // no soEdit: list not returned
}

void TestSelectFromList::cancelLeavesCallerData()
{
    MsgDialogs::setNextHandler([](QDialog *d) {
        // The first answer is for the input dialog that the click on the next line opens; this
        // handler itself has already left the queue.
        AnswerInput("*.NEW");
        Button(d, "btnInsert")->click();
        // The entry keeps its capitals here despite tcLower, which shows that the conversion waits
        // for OK.
        QCOMPARE(Entries(d), (QStringList{"*.exe", "*.NEW"}));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QStringList list{"*.exe"};
    QString text = "*.exe";
    QCOMPARE(dialog->Execute(CenterPos, "T", "D", "", {soEdit}, 0, tcLower, "*.*", list, text),
             int(mrCancel));
    // The added entry lived only in the dialog: after Escape neither the list nor the text is
    // written back.
    QCOMPARE(list, QStringList{"*.exe"});
    QCOMPARE(text, QStringLiteral("*.exe"));
}

// Adds an entry, starts a change and cancels it, then changes the entry for good.
void TestSelectFromList::addAndChange()
{
    QString editShown;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        AnswerInput("*.TXT");
        Button(d, "btnInsert")->click();
        // The new entry goes to the end and becomes the current one, so the edit button below
        // works on it.
        QCOMPARE(List(d)->currentRow(), 2);
        AnswerInput("ignored", false); // cancelled: entry unchanged
        Button(d, "btnEdit")->click();
        AnswerInput("*.Doc", true, &editShown);
        Button(d, "btnEdit")->click();
        Button(d, "OKBtn")->click();
    });
    QStringList list{"*.exe", "*.dll"};
    QString text;
    QCOMPARE(dialog->Execute(CenterPos, "T", "D", "", {soEdit}, 0, tcLower, "", list, text), int(mrOk));
    // The second change still offers "*.TXT", so the cancelled one left no trace and the case had
    // not been converted yet.
    QCOMPARE(editShown, QStringLiteral("*.TXT"));
    QCOMPARE(list, (QStringList{"*.exe", "*.dll", "*.doc"}));
    QCOMPARE(text, QStringLiteral("*.doc"));
}

void TestSelectFromList::checkEntryRejects()
{
    QString error;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        // One click needs two answers here, used in this order: the text input first, then the
        // error box about the rejected entry.
        AnswerInput("bad");
        MsgDialogs::setNextHandler([&](QDialog *box) {
            error = box->findChild<QLabel *>("Message")->text();
            box->accept();
        });
        Button(d, "btnInsert")->click();
        // Queued only after the first click has returned. A rejected entry ends the attempt, and
        // adding again takes a new click.
        AnswerInput("good");
        Button(d, "btnInsert")->click();
        Button(d, "OKBtn")->click();
    });
    QStringList list{"a"};
    QString text;
    dialog->Execute(CenterPos, "T", "D", "", {soEdit}, 0, tcNone, "", list, text, true,
                    [](const QString &entry) { return entry != QLatin1String("bad"); });
    QCOMPARE(error, QStringLiteral("Invalid entry: \"bad\""));
    QCOMPARE(list, (QStringList{"a", "good"}));
}

void TestSelectFromList::remove_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("confirm"); // answer to the question, 0 for soNoConfirm
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("selected");
    // The selection stays at the same row, so after removing "b" at row 1 it is on "c". If the
    // last row was removed, it moves up to the new last one, and an emptied list gives -1.
    QTest::newRow("middle") << QStringList{"a", "b", "c"} << 1 << int(mrYes) << QStringList{"a", "c"} << 1;
    QTest::newRow("last selects new last") << QStringList{"a", "b", "c"} << 2 << int(mrYes) << QStringList{"a", "b"} << 1;
    QTest::newRow("only entry") << QStringList{"a"} << 0 << int(mrYes) << QStringList{} << -1;
    QTest::newRow("answered no") << QStringList{"a", "b"} << 0 << int(mrNo) << QStringList{"a", "b"} << 0;
    QTest::newRow("no confirmation") << QStringList{"a", "b"} << 0 << 0 << QStringList{"b"} << 0;
    // Removing without a selection changes nothing.
    QTest::newRow("nothing selected") << QStringList{"a", "b"} << -1 << 0 << QStringList{"a", "b"} << -1;
}

void TestSelectFromList::remove()
{
    QFETCH(QStringList, entries);
    QFETCH(int, row);
    QFETCH(int, confirm);
    QFETCH(QStringList, after);
    QFETCH(int, selected);
    QString question;
    int selectedAfter = -2;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        // Row -1 leaves no current entry.
        List(d)->setCurrentRow(row);
        // No handler is queued when no question is expected. A question that came up all the same
        // would count as unanswered and fail in cleanup().
        if (confirm)
            MsgDialogs::setNextHandler([&](QDialog *box) {
                question = box->findChild<QLabel *>("Message")->text();
                // Closes the question with the modal result from the table, either Yes or No.
                box->done(confirm);
            });
        Button(d, "btnDelete")->click();
        const QList<QListWidgetItem *> items = List(d)->selectedItems();
        selectedAfter = items.isEmpty() ? -1 : List(d)->row(items.first());
        Button(d, "OKBtn")->click();
    });
    QString text;
    TSelectOptions options{soEdit};
    // Each option is a bit number in the set, so it is shifted into place before it is added.
    if (!confirm)
        options.bits |= 1u << soNoConfirm;
    dialog->Execute(CenterPos, "T", "D", "", options, 0, tcNone, "", entries, text);
    QCOMPARE(entries, after);
    QCOMPARE(selectedAfter, selected);
    if (confirm)
        QCOMPARE(question, QStringLiteral("Remove item: \"%1\"?").arg(row == 0 ? "a" : row == 1 ? "b" : "c"));
}

// With several rows selected the question names no entry, and one answer covers all of them.
// Removing rows 0 and 2 of "a" to "d" must leave "b" and "d"; a loop that went on with shifted
// indices would take the wrong one.
void TestSelectFromList::removeMulti()
{
    QString question;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        List(d)->item(0)->setSelected(true);
        List(d)->item(2)->setSelected(true);
        MsgDialogs::setNextHandler([&](QDialog *box) {
            question = box->findChild<QLabel *>("Message")->text();
            box->done(mrYes);
        });
        Button(d, "btnDelete")->click();
        Button(d, "OKBtn")->click();
    });
    QStringList list{"a", "b", "c", "d"};
    QString text;
    dialog->Execute(CenterPos, "T", "D", "", {soEdit, soMulti}, 0, tcNone, "", list, text);
    QCOMPARE(question, QStringLiteral("Remove all selected items?"));
    QCOMPARE(list, (QStringList{"b", "d"}));
}

void TestSelectFromList::defaultAndClear_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("defaults");
    QTest::addColumn<bool>("noConfirm");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("default *.*") << "btnDefault" << "*.*" << false << "Reset to default values?" << QStringList{"*.*"};
    // The default text is split at blanks and commas, while quotes keep a blank inside an entry:
    // the next row turns "a b",c into two entries, not three.
    QTest::newRow("default split at blanks") << "btnDefault" << "*.exe *.dll" << false << "Reset to default values?"
                                             << QStringList{"*.exe", "*.dll"};
    QTest::newRow("default quoted and comma") << "btnDefault" << "\"a b\",c" << true << ""
                                              << QStringList{"a b", "c"};
    QTest::newRow("remove all") << "btnDelAll" << "*.*" << false << "Clear whole list?" << QStringList{};
    QTest::newRow("remove all at once") << "btnDelAll" << "*.*" << true << "" << QStringList{};
}

void TestSelectFromList::defaultAndClear()
{
    QFETCH(QString, button);
    QFETCH(QString, defaults);
    QFETCH(bool, noConfirm);
    QFETCH(QString, question);
    QFETCH(QStringList, after);
    QString asked;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        // Left out for soNoConfirm, so that asked stays empty as the table expects.
        if (!noConfirm)
            MsgDialogs::setNextHandler([&](QDialog *box) {
                asked = box->findChild<QLabel *>("Message")->text();
                box->done(mrYes);
            });
        Button(d, qPrintable(button))->click();
        Button(d, "OKBtn")->click();
    });
    QStringList list{"x", "y"};
    QString text;
    // soDelAll is needed for the rows that click btnDelAll, which is hidden without it.
    TSelectOptions options{soEdit, soDelAll};
    if (noConfirm)
        options.bits |= 1u << soNoConfirm;
    dialog->Execute(CenterPos, "T", "D", "", options, 0, tcNone, defaults, list, text);
    QCOMPARE(asked, question);
    QCOMPARE(list, after);
}

void TestSelectFromList::move_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("selected");
    // The entry changes places with its neighbour and stays selected: "a" goes from row 0 to row
    // 1.
    QTest::newRow("down") << "DownBtn" << 0 << QStringList{"b", "a", "c"} << 1;
    QTest::newRow("up") << "UpBtn" << 2 << QStringList{"a", "c", "b"} << 1;
    // At either end, and without a selection, the buttons change neither the order nor the
    // selection.
    QTest::newRow("up on first") << "UpBtn" << 0 << QStringList{"a", "b", "c"} << 0;
    QTest::newRow("down on last") << "DownBtn" << 2 << QStringList{"a", "b", "c"} << 2;
    QTest::newRow("down without selection") << "DownBtn" << -1 << QStringList{"a", "b", "c"} << -1;
    QTest::newRow("up without selection") << "UpBtn" << -1 << QStringList{"a", "b", "c"} << -1;
}

void TestSelectFromList::move()
{
    QFETCH(QString, button);
    QFETCH(int, row);
    QFETCH(QStringList, after);
    QFETCH(int, selected);
    int selectedAfter = -2;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        // Selects the entry to be moved; -1 covers the rows without a selection.
        List(d)->setCurrentRow(row);
        Button(d, qPrintable(button))->click();
        const QList<QListWidgetItem *> items = List(d)->selectedItems();
        selectedAfter = items.isEmpty() ? -1 : List(d)->row(items.first());
        Button(d, "OKBtn")->click();
    });
    QStringList list{"a", "b", "c"};
    QString text;
    // soOrder shows the move buttons, and soEdit is what makes the new order come back in the
    // list.
    dialog->Execute(CenterPos, "T", "D", "", {soEdit, soOrder}, 0, tcNone, "", list, text);
    QCOMPARE(list, after);
    QCOMPARE(selectedAfter, selected);
}

void TestSelectFromList::doubleClick()
{
    auto doubleClickRow = [](QDialog *d, int row) {
        QListWidget *list = List(d);
        list->setCurrentRow(row);
        // Forces the pending layout, as the item's rectangle is only meaningful after it.
        list->doItemsLayout();
        const QRect r = list->visualItemRect(list->item(row));
        QVERIFY(list->viewport()->rect().contains(r.center()));
        // The rectangle is in viewport coordinates, so the mouse events go to the viewport and not
        // to the list widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    };
    // without editing a double-click chooses
    MsgDialogs::setNextHandler([&](QDialog *d) { doubleClickRow(d, 1); });
    QStringList list{"a", "b"};
    QString text;
    QCOMPARE(dialog->Execute(CenterPos, "T", "D", "", {}, 0, tcNone, "", list, text), int(mrOk));
    QCOMPARE(text, QStringLiteral("b"));

    // with editing it changes the entry, without the entry check
    MsgDialogs::setNextHandler([&](QDialog *d) {
        // The check passed to Execute refuses everything, yet this text ends up in the list,
        // because a double-click changes the entry without asking it.
        AnswerInput("rejected by the check");
        doubleClickRow(d, 0);
        // With soEdit the double-click leaves the dialog open, so it takes OK to finish.
        Button(d, "OKBtn")->click();
    });
    QCOMPARE(dialog->Execute(CenterPos, "T", "D", "", {soEdit}, 0, tcNone, "", list, text, true,
                             [](const QString &) { return false; }),
             int(mrOk));
    QCOMPARE(list, (QStringList{"rejected by the check", "b"}));
}

void TestSelectFromList::promptAndEscape()
{
    MsgDialogs::setNextHandler([](QDialog *d) { Button(d, "btnPrompt")->click(); });
    QStringList list{"a"};
    QString text = "a";
    // The prompt button closes the dialog with its own result but still returns the selected
    // entry, converted to upper case.
    QCOMPARE(dialog->Execute(CenterPos, "T", "D", "", {soPrompt}, 0, tcUpper, "", list, text), int(mrPrompt));
    QCOMPARE(text, QStringLiteral("A"));

    // Escape does nothing while Cancel is hidden; the handler's fallback closes it as Escape would
    bool stillOpen = false;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        QTest::keyClick(d, Qt::Key_Escape);
        // Read straight after the key, before the click on OK closes the dialog.
        stillOpen = d->isVisible();
        Button(d, "OKBtn")->click();
    });
    // The final false hides the Cancel button.
    QCOMPARE(dialog->Execute(CenterPos, "T", "D", "", {}, 0, tcNone, "", list, text, false), int(mrOk));
    QVERIFY(stillOpen);
}

QTEST_MAIN(TestSelectFromList)
#include "tst_selectfromlist.moc"
