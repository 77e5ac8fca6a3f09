/*
 * Drives one real directory dialog through Qt Test and checks what the user would see: selected
 * path, history, created or deleted folders, layout and messages. Execute blocks while the dialog
 * is open, so Run queues a handler that acts inside it and then confirms it. Boxes raised
 * meanwhile take further handlers from the same queue, which must be filled before the click that
 * opens them. Folders live below a temporary home, with a fresh work folder for each test and data
 * row. A few tests call DeleteTree, ListColumnWidths or VolumeHint directly, without opening the
 * dialog.
 */
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QFileSystemModel>
#include <QToolButton>
#include <QTreeView>

#include <unistd.h>

#include "dialogs/SelectDlg.h"
#include "dialogs/ShellDirDlg.h"
#include "util/WinShell.h"

namespace {

// QVERIFY returns from this helper only, so after a failed open the test is marked as failed but
// its caller carries on.
void WriteFile(const QString &path, const QByteArray &data = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Answers the next message box, keeping its text (line breaks as "\n").
void CaptureMessage(QString *text, int answer = mrOk)
{
    // The handler runs later and holds just a copy of the pointer, so the caller's string must
    // outlive the box. Callers pass a local of the test, which stays alive while Run blocks.
    MsgDialogs::setNextHandler([=](QDialog *box) {
        *text = box->findChild<QLabel *>("Message")->text();
        box->done(answer);
    });
}

QComboBox *DirField(QDialog *d)
{
    return d->findChild<QComboBox *>("cbxSelectedDir");
}

bool RunChattr(const char *flag, const QString &path)
{
    // execute returns the exit code, or a negative value when the program can't be started, so a
    // missing chattr counts as failure just like a refused flag.
    return QProcess::execute(QStringLiteral("chattr"), {QString::fromLatin1(flag), path}) == 0;
}

} // namespace

// Qt Test runs the slots in the order declared here, and they share m_dialog, so state such as
// DirList carries over from one test to the next. A test that needs a known start has to set it up
// itself, as history does.
class TestShellDirDlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void selectDir_data();
    void selectDir();
    void confirmedDir_data();
    void confirmedDir();
    void history();
    void homeMissing();
    void newFolder_data();
    void newFolder();
    void deleteDefinitely();
    void deleteWithUndeletableFile();
    void deleteToTrash();
    void deleteCancelled();
    void deleteTreeKeepsLinkTargets();
    void rootIsRefused();
    void keysOnRootButtons_data();
    void keysOnRootButtons();
    void upButton();
    void fileView();
    void columnWidths_data();
    void columnWidths();
    void volumeHint();

private:
    // Runs Execute on the one dialog; `drive` acts inside it, then it is
    // confirmed (or left to close as by Escape when `drive` closed it).
    bool Run(const QString &dir, const QString &home, std::function<void(TShellDirDialog *)> drive,
             QString *result = nullptr, bool fileView = true);

    QTemporaryDir m_home;
    QString m_root; // scratch tree of each test
    // Made once in initTestCase, after the root folders are set, and deleted in cleanupTestCase.
    TShellDirDialog *m_dialog = nullptr;
};

void TestShellDirDlg::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Documents, trash and user dirs inside the scratch home.
    qputenv("HOME", m_home.path().toUtf8());
    // The XDG variables are set as well as HOME, because values inherited from the session would
    // take precedence over the defaults below HOME. deleteToTrash relies on this to find its
    // folder in the scratch trash.
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
    QDir(m_home.path()).mkpath("Documents");
    QDir(m_home.path()).mkpath("Desktop/on desktop");
    QDir(m_home.path()).mkpath("net/server/share");
    QDir(m_home.path()).mkpath(".local/share");
    // The three roots point into the scratch home, so that tests neither depend on nor touch the
    // user's real folders. selectDir expects the network button for a path below "net".
    TShellDirDialog::SetRootFolderPath(rfDesktop, m_home.path() + "/Desktop");
    TShellDirDialog::SetRootFolderPath(rfPersonal, m_home.path() + "/Documents");
    TShellDirDialog::SetRootFolderPath(rfNetwork, m_home.path() + "/net");
    m_dialog = new TShellDirDialog;
}

void TestShellDirDlg::init()
{
    MsgDialogs::clearAnswers();
    MsgDialogs::resetUnansweredCount();
    // For example ".../work/selectDir-existing" for a data row and ".../work/history" for a plain
    // test. The row's tag becomes part of a folder name, so a "/" in it would add a level.
    m_root = m_home.path() + "/work/" + QTest::currentTestFunction()
           + (QTest::currentDataTag() ? QString("-") + QTest::currentDataTag() : QString());
    QDir().mkpath(m_root);
}

void TestShellDirDlg::cleanup()
{
    // Both checks count against the test that has just run: an answer left over means that an
    // expected box never came, an unanswered box means that one came unexpectedly.
    QCOMPARE(MsgDialogs::pendingAnswers(), 0);
    QCOMPARE(MsgDialogs::unansweredCount(), 0);
}

void TestShellDirDlg::cleanupTestCase()
{
    delete m_dialog;
}

bool TestShellDirDlg::Run(const QString &dir, const QString &home,
                          std::function<void(TShellDirDialog *)> drive, QString *result, bool fileView)
{
    // Queued before Execute so that it answers the directory dialog itself. Whatever `drive`
    // queues afterwards goes to the boxes opened from inside.
    MsgDialogs::setNextHandler([=](QDialog *d) {
        auto *dialog = static_cast<TShellDirDialog *>(d);
        if (drive)
            drive(dialog);
        // A `drive` that called reject or pressed Enter has already ended the dialog. Clicking OK
        // is left for the case where it is still open, including an empty `drive`.
        if (dialog->isVisible())
            d->findChild<QPushButton *>("btbOK")->click();
    });
    QString value = dir;
    const bool ok = m_dialog->Execute("Select directory for extracted files", true, fileView, false,
                                      home, value);
    // Copied even when Execute returned false, which lets confirmedDir check that cancelling
    // leaves the directory unchanged.
    if (result)
        *result = value;
    return ok;
}

void TestShellDirDlg::selectDir_data()
{
    QTest::addColumn<QString>("dir");   // relative to the scratch home, "" for none, "-" missing
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("homeShown");
    QTest::newRow("nothing: desktop, no selection") << "" << "" << "spbDesktop" << "" << false;
    // "-" becomes a path that doesn't exist. The dialog then falls back to the documents folder,
    // shown under the computer root and not under the documents button.
    QTest::newRow("missing: documents") << "-" << "" << "spbComputer" << "Documents" << false;
    QTest::newRow("existing") << "work" << "" << "spbComputer" << "work" << false;
    // With no directory given, the home directory is selected, and the home button is visible
    // because a home was passed.
    QTest::newRow("empty dir uses home") << "" << "Desktop" << "spbComputer" << "Desktop" << true;
    QTest::newRow("network place") << "net/server/share" << "Documents" << "spbNetwork"
                                   << "net/server/share" << true;
}

void TestShellDirDlg::selectDir()
{
    QFETCH(QString, dir);
    QFETCH(QString, home);
    QFETCH(QString, button);
    QFETCH(QString, selected);
    QFETCH(bool, homeShown);
    auto full = [&](const QString &rel) {
        return rel.isEmpty() ? QString() : rel == "-" ? m_home.path() + "/nowhere" : m_home.path() + '/' + rel;
    };
    QString down;
    QString path;
    QString field;
    // Starts as the opposite of the expected value, so the comparison fails if the lambda never
    // gets to set it.
    bool homeVisible = !homeShown;
    QVERIFY(Run(full(dir), full(home), [&](TShellDirDialog *d) {
        // The names of all checked buttons are joined, so two buttons down at once give a combined
        // name that matches no row.
        for (QToolButton *b : d->findChildren<QToolButton *>())
            if (b->isCheckable() && b->isChecked())
                down += b->objectName();
        path = d->TreePath();
        field = DirField(d)->currentText();
        // Read while the dialog is open, since isVisible is false for every child once it has
        // closed.
        homeVisible = d->findChild<QToolButton *>("spbHome")->isVisible();
        d->reject();
    }) == false);
    QCOMPARE(down, button);
    QCOMPARE(path, full(selected));
    QCOMPARE(field, full(selected));
    QCOMPARE(homeVisible, homeShown);
}

void TestShellDirDlg::confirmedDir_data()
{
    QTest::addColumn<QString>("typed"); // "" empties the field
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("result");
    // "@" stands for m_root, which init sets for each row and which isn't known yet while the
    // table is built. This row confirms by Enter although OK is disabled, and an empty result gets
    // no delimiter.
    QTest::newRow("empty field, enter") << "" << true << "";
    QTest::newRow("typed without delimiter") << "@" << false << "@/";
    QTest::newRow("enter confirms too") << "@" << true << "@/";
    QTest::newRow("typed with delimiter") << "@/" << false << "@/";
}

void TestShellDirDlg::confirmedDir()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, result);
    typed.replace('@', m_root);
    result.replace('@', m_root);
    QString dir;
    bool okEnabled = false;
    const bool ok = Run(m_home.path(), QString(), [&](TShellDirDialog *d) {
        QLineEdit *edit = DirField(d)->lineEdit();
        // Clears the preset path by keyboard, as a user would. Without this the typed text would
        // be added to the path already there.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        okEnabled = d->findChild<QPushButton *>("btbOK")->isEnabled();
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
    }, &dir);
    // Typing "<m_root>" or "<m_root>/" must give "<m_root>/" in both cases: a missing delimiter is
    // added, an existing one isn't doubled.
    QVERIFY(ok);
    QCOMPARE(dir, result);
    QCOMPARE(okEnabled, !typed.isEmpty());
    if (!typed.isEmpty())
        QCOMPARE(m_dialog->TreePath(), m_root); // typing selected the folder
    // Cancel leaves Dir alone
    QVERIFY(!Run(m_root + "/", QString(), [](TShellDirDialog *d) {
        QTest::keyClicks(DirField(d)->lineEdit(), "x");
        d->reject();
    }, &dir));
    QCOMPARE(dir, m_root + "/");
}

void TestShellDirDlg::history()
{
    // Earlier tests have left their confirmed folders in the shared dialog's list.
    m_dialog->DirList.clear();
    QStringList chosen;
    // One folder more than the list keeps: d00 to d15 are confirmed in turn, so d15 ends up first
    // and d00 drops out, leaving d15 to d01.
    for (int i = 0; i < 16; ++i) {
        const QString dir = m_root + QString("/d%1").arg(i, 2, 10, QChar('0'));
        QDir().mkpath(dir);
        // Without a `drive`, Run clicks OK at once, and confirming is what enters the folder in
        // DirList. The entries carry no trailing delimiter, unlike the path that Execute returns.
        QVERIFY(Run(dir, QString(), {}));
        chosen.prepend(dir);
    }
    QCOMPARE(m_dialog->DirList.size(), 15);
    QCOMPARE(m_dialog->DirList, chosen.mid(0, 15));
    // again, in other letter case: to the top, as now written
    const QString again = (m_root + "/d03").toUpper();
    // The entry for d03 is found without regard to case and replaced, so the size stays at 15 and
    // the old spelling is gone.
    m_dialog->AddDir(again);
    QCOMPARE(m_dialog->DirList.size(), 15);
    QCOMPARE(m_dialog->DirList.first(), again);
    QCOMPARE(m_dialog->DirList.count(m_root + "/d03"), 0);
    // An empty path must not become an entry.
    m_dialog->AddDir(QString());
    QCOMPARE(m_dialog->DirList.size(), 15);

    QStringList items;
    Run(m_root, QString(), [&](TShellDirDialog *d) {
        for (int i = 0; i < DirField(d)->count(); ++i)
            items << DirField(d)->itemText(i);
        d->reject();
    });
    // Cancelling adds nothing: m_root was shown in the dialog but appears neither in the drop-down
    // items nor in DirList.
    QCOMPARE(items, m_dialog->DirList);
}

void TestShellDirDlg::homeMissing()
{
    const QString home = m_root + "/gone";
    QDir().mkpath(home);
    m_dialog->AddDir(home);
    QVERIFY(m_dialog->DirList.contains(home));
    QString error;
    Run(m_root, home, [&](TShellDirDialog *d) {
        // The folder exists when the dialog opens and vanishes while it is open, so the home
        // button is what discovers the loss. It reports the error and also drops the path from the
        // history.
        QDir(home).removeRecursively();
        CaptureMessage(&error);
        d->findChild<QToolButton *>("spbHome")->click();
        d->reject();
    });
    QCOMPARE(error, "Directory not found:\n" + home + "!");
    QVERIFY(!m_dialog->DirList.contains(home));
}

void TestShellDirDlg::newFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("created");
    QTest::newRow("with missing parents") << "a/b/c" << true;
    // A regular file can't be a parent folder, so this creation fails whatever the user's rights,
    // even for root.
    QTest::newRow("below a file") << "file.txt/sub" << false;
    // The folder itself: nothing made, no error, still selected.
    QTest::newRow("empty name") << "" << true;
}

void TestShellDirDlg::newFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, created);
    WriteFile(m_root + "/file.txt");
    QString caption;
    QString error;
    QString selected;
    Run(m_root, QString(), [&](TShellDirDialog *d) {
        MsgDialogs::setNextHandler([&](QDialog *input) {
            caption = input->windowTitle();
            input->findChild<QLineEdit *>("TextFeld")->setText(name);
            input->accept();
            // The error box opens after the input dialog has closed, so its answer is queued from
            // within. It is queued just for the failing row, as cleanup would otherwise find it
            // unused.
            if (!created)
                CaptureMessage(&error);
        });
        d->findChild<QToolButton *>("spbNew")->click();
        selected = d->TreePath();
        d->reject();
    });
    QCOMPARE(caption, m_root);
    const QString N = name.isEmpty() ? m_root : m_root + '/' + name;
    QCOMPARE(QFileInfo(N).isDir(), created);
    // After a failure the selection stays on the parent folder.
    QCOMPARE(selected, created ? N : m_root);
    QCOMPARE(error, created ? QString() : "Could not create directory:\n" + N + "!");
    const QStringList made = QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Only the first level is listed: "a/b/c" shows up as "a", which sorts before "file.txt".
    QCOMPARE(made, created && !name.isEmpty() ? (QStringList{name.section('/', 0, 0), "file.txt"})
                                              : QStringList{"file.txt"});
}

void TestShellDirDlg::deleteDefinitely()
{
    const QString P = m_root + "/victim";
    QDir().mkpath(P + "/sub/deeper");
    QDir().mkpath(P + "/empty");
    WriteFile(P + "/a.txt");
    // Hidden and read-only files must be deleted and counted like the others.
    WriteFile(P + "/.hidden");
    WriteFile(P + "/sub/readonly.txt");
    QFile::setPermissions(P + "/sub/readonly.txt", QFile::ReadOwner);
    WriteFile(P + "/sub/deeper/b.bin");
    QString question;
    QString info;
    QString after;
    Run(P, QString(), [&](TShellDirDialog *d) {
        MsgDialogs::setNextHandler([&](QDialog *select) {
            question = select->findChild<QLabel *>("stCaption")->text();
            QCOMPARE(select->windowTitle(), QStringLiteral("Delete directory"));
            // The focus starts on the last button, away from the one that deletes for good. If a
            // comparison fails here, it leaves this lambda before the click.
            QCOMPARE(select->focusWidget(), static_cast<TSelectDialog *>(select)->Buttons.last());
            static_cast<TSelectDialog *>(select)->Buttons.at(0)->click(); // "Definitely"
        });
        // Second in the queue: the handler above answers the choice of how to delete, this one the
        // closing report.
        CaptureMessage(&info);
        d->findChild<QAction *>("itmDelete")->trigger();
        after = d->TreePath();
        d->reject();
    });
    QCOMPARE(question, "Delete \"" + P + "\"");
    // The directories are victim, sub, deeper and empty, so the chosen folder counts too. The
    // files are a.txt, .hidden, readonly.txt and b.bin.
    QCOMPARE(info, QStringLiteral("4 directories with 4 files deleted!"));
    QVERIFY(!QFileInfo::exists(P));
    QCOMPARE(after, m_root); // went one folder up
}

void TestShellDirDlg::deleteWithUndeletableFile()
{
    if (geteuid() != 0)
        QSKIP("an undeletable file needs chattr +i, which needs root");
    const QString P = m_root + "/victim";
    QDir().mkpath(P + "/keep/inner");
    QDir().mkpath(P + "/gone");
    WriteFile(P + "/keep/inner/locked");
    WriteFile(P + "/keep/inner/free");
    WriteFile(P + "/gone/x");
    WriteFile(P + "/top");
    if (!RunChattr("+i", P + "/keep/inner/locked"))
        QSKIP("chattr +i is not supported here");
    QString error;
    Run(P, QString(), [&](TShellDirDialog *d) {
        // 0 picks the first button, "Definitely", as deleteDefinitely does by clicking it.
        MsgDialogs::setNextAnswer(0);
        CaptureMessage(&error);
        d->findChild<QAction *>("itmDelete")->trigger();
        d->reject();
    });
    // Cleared before the first check, because a failing check leaves the function and the
    // immutable file would then keep the scratch home from being removed.
    RunChattr("-i", P + "/keep/inner/locked");
    QCOMPARE(error, "Error deleting directory:\n" + P + "!");
    QVERIFY(QFileInfo::exists(P + "/keep/inner/locked"));
    // One failure doesn't stop the deletion: the locked file's neighbour and the other branches
    // still go.
    QVERIFY(!QFileInfo::exists(P + "/keep/inner/free"));
    QVERIFY(!QFileInfo::exists(P + "/gone"));
    QVERIFY(!QFileInfo::exists(P + "/top"));

    TDeleteCounters counters;
    // The first pass left only the locked file and the folders above it, so this direct call has
    // nothing it can delete and its failures can be counted exactly.
    RunChattr("+i", P + "/keep/inner/locked");
    DeleteTree(P, QString(), true, counters);
    RunChattr("-i", P + "/keep/inner/locked");
    // the file, then keep and the chosen folder (inner is not tried: its file stayed)
    QCOMPARE(counters.failures, 3u);
    QCOMPARE(counters.files, 0u);
}

void TestShellDirDlg::deleteToTrash()
{
    const QString P = m_root + "/to trash";
    QDir().mkpath(P + "/sub");
    WriteFile(P + "/sub/f");
    QString info;
    Run(P, QString(), [&](TShellDirDialog *d) {
        MsgDialogs::setNextAnswer(1); // "To trash"
        CaptureMessage(&info);
        d->findChild<QAction *>("itmDelete")->trigger();
        d->reject();
    });
    // On Linux the desktop calls it the trash.
    QCOMPARE(info, P + " moved to trash!");
    QVERIFY(!QFileInfo::exists(P));
    // The home trash lies in "Trash/files" below XDG_DATA_HOME, which initTestCase set. The folder
    // arrives there with its whole content.
    QVERIFY(QFileInfo::exists(m_home.path() + "/.local/share/Trash/files/to trash/sub/f"));
}

void TestShellDirDlg::deleteCancelled()
{
    const QString P = m_root + "/stays";
    QDir().mkpath(P);
    QString after;
    Run(P, QString(), [&](TShellDirDialog *d) {
        // Escape in the choice leaves folder and selection as they were. No further answer is
        // queued, so a report box would show up in cleanup as unanswered.
        MsgDialogs::setNextHandler([](QDialog *select) { QTest::keyClick(select, Qt::Key_Escape); });
        d->findChild<QAction *>("itmDelete")->trigger();
        after = d->TreePath();
        d->reject();
    });
    QCOMPARE(after, P);
    QVERIFY(QFileInfo(P).isDir());
}

void TestShellDirDlg::deleteTreeKeepsLinkTargets()
{
    const QString outside = m_root + "/outside";
    QDir().mkpath(outside + "/deep");
    WriteFile(outside + "/precious");
    WriteFile(outside + "/deep/precious2");
    // Write permission is taken away so that a change of mode made through the link would show in
    // the check further down.
    QFile::setPermissions(outside, QFile::ReadOwner | QFile::ExeOwner);
    const QString P = m_root + "/victim";
    QDir().mkpath(P);
    QVERIFY(QFile::link(outside, P + "/dirlink"));
    QVERIFY(QFile::link(outside + "/precious", P + "/filelink"));
    // The target doesn't exist, so an existence test that follows links would overlook this entry
    // and victim could not be removed.
    QVERIFY(QFile::link(m_root + "/missing", P + "/dangling"));

    TDeleteCounters counters;
    DeleteTree(P, QString(), true, counters);
    QCOMPARE(counters.failures, 0u);
    // Each of the three links counts as a file, including the one that points to a directory. The
    // only directory counted is victim itself.
    QCOMPARE(counters.files, 3u);
    QCOMPARE(counters.directories, 1u);
    QVERIFY(!QFileInfo::exists(P));
    QVERIFY(QFileInfo::exists(outside + "/precious"));
    QVERIFY(QFileInfo::exists(outside + "/deep/precious2"));
    // the target's permissions were not touched through the link
    QCOMPARE(QFile::permissions(outside) & QFile::WriteOwner, QFile::Permissions());

    // a link chosen itself: the link goes, the target stays
    const QString link = m_root + "/chosen link";
    QVERIFY(QFile::link(outside, link));
    TDeleteCounters linkCounters;
    DeleteTree(link, QString(), true, linkCounters);
    // isSymLink looks at the link itself, whereas exists would follow it to the target.
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(outside + "/deep/precious2"));
    // Entries can't be removed from a folder without write permission, so it is restored for the
    // cleanup of the scratch home.
    QFile::setPermissions(outside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestShellDirDlg::rootIsRefused()
{
    TDeleteCounters counters;
    DeleteTree("/", QString(), true, counters);
    // The refusal itself counts as one failure, with nothing counted as deleted. The same counters
    // go into the next call, which therefore brings the total to 2.
    QCOMPARE(counters.failures, 1u);
    QCOMPARE(counters.files + counters.directories, 0u);
    // also spelled round about
    DeleteTree(m_root + "/../../../../../../../../../../..", QString(), true, counters);
    QCOMPARE(counters.failures, 2u);
    QCOMPARE(counters.files + counters.directories, 0u);

    // the dialog refuses before offering any choice
    QString error;
    Run("/", QString(), [&](TShellDirDialog *d) {
        QCOMPARE(d->TreePath(), QStringLiteral("/"));
        CaptureMessage(&error);
        d->findChild<QAction *>("itmDelete")->trigger();
        d->reject();
    });
    QCOMPARE(error, QStringLiteral("Error deleting directory:\n/!"));
}

void TestShellDirDlg::keysOnRootButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("okEnabled");
    QTest::newRow("Desktop, Enter") << "spbDesktop" << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    QTest::newRow("Documents, Ctrl+Enter") << "spbMyFiles" << int(Qt::Key_Return) << int(Qt::ControlModifier)
                                           << true;
    // The button is disabled just before the key is sent, so this row shows that Enter confirms
    // through the form and not through a click on OK.
    QTest::newRow("Computer, Shift+Enter, OK disabled")
        << "spbComputer" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
    QTest::newRow("Network, keypad Enter") << "spbNetwork" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
}

void TestShellDirDlg::keysOnRootButtons()
{
    // The form sees the keys first, whichever control has the focus: Enter
    // with any modifier confirms whatever the OK button's state, F5 refreshes.
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, okEnabled);
    bool refreshed = false;
    bool closedByKey = false;
    QString result;
    const bool ok = Run(m_root, QString(), [&](TShellDirDialog *d) {
        auto *b = d->findChild<QToolButton *>(button);
        b->setFocus();
        const QAbstractItemModel *before = d->findChild<QTreeView *>("ShellTreeView")->model();
        QTest::keyClick(b, Qt::Key_F5);
        // A refresh is recognised by the tree getting a new model object, so a refresh that kept
        // the model would fail here.
        refreshed = d->findChild<QTreeView *>("ShellTreeView")->model() != before;
        d->findChild<QPushButton *>("btbOK")->setEnabled(okEnabled);
        b->setFocus();
        QTest::keyClick(b, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        closedByKey = !d->isVisible();
        // Run would otherwise click OK, which does nothing while the button is disabled, and the
        // dialog would stay open.
        if (!closedByKey)
            d->reject();
    }, &result);
    QVERIFY(refreshed);
    QVERIFY(closedByKey);
    QVERIFY(ok);
    QCOMPARE(result, m_root + '/');
}

void TestShellDirDlg::upButton()
{
    QDir().mkpath(m_root + "/x/y");
    QDir().mkpath(m_home.path() + "/Documents/inner");
    QStringList paths;
    int rootAfterTop = -1;
    Run(m_root + "/x/y", QString(), [&](TShellDirDialog *d) {
        auto *up = d->findChild<QToolButton *>("spbUp");
        up->click();
        paths << d->TreePath();
        up->click();
        paths << d->TreePath();
        // the documents root: up leaves it for the computer, on the documents folder
        d->findChild<QToolButton *>("spbMyFiles")->click();
        // Tree and model are fetched after the switch to the documents root, as the model can be
        // replaced while the dialog is open. The cast requires the tree to use a QFileSystemModel
        // directly, with no proxy between.
        auto *tree = d->findChild<QTreeView *>("ShellTreeView");
        auto *model = static_cast<QFileSystemModel *>(tree->model());
        tree->setCurrentIndex(model->index(m_home.path() + "/Documents/inner"));
        paths << d->TreePath();
        up->click();
        paths << d->TreePath();
        QVERIFY(d->findChild<QToolButton *>("spbComputer")->isChecked());
        // "/" has no parent node: the computer root, nothing selected
        d->SelectDir("/");
        up->click();
        rootAfterTop = d->Root();
        paths << d->TreePath();
        d->reject();
    });
    // In order: two steps up from x/y, the folder selected by hand, its parent under the documents
    // root, and nothing after going up from "/".
    QCOMPARE(paths, (QStringList{m_root + "/x", m_root, m_home.path() + "/Documents/inner",
                                 m_home.path() + "/Documents", QString()}));
    QCOMPARE(rootAfterTop, int(rfMyComputer));
}

void TestShellDirDlg::fileView()
{
    WriteFile(m_root + "/listed.txt");
    int withList = 0;
    int withoutList = 0;
    int leftWidth = 0;
    int restored = 0;
    bool listShown = false;
    Run(m_root, QString(), [&](TShellDirDialog *d) {
        auto *files = d->findChild<QCheckBox *>("cbxFiles");
        QVERIFY(files->isVisible());
        auto settle = [] { QTest::qWait(50); };
        // The check box may be on or off at the start, so the test first brings it to off.
        if (files->isChecked())
            files->click();
        // The event loop has to run before a width is read, so that pending layout and resize
        // events are handled.
        settle();
        withoutList = d->width();
        leftWidth = d->findChild<QWidget *>("PanelLeft")->width();
        files->click();
        settle();
        listShown = d->findChild<QWidget *>("PanelRight")->isVisible();
        withList = d->width();
        files->click();
        settle();
        restored = d->width();
        // Leaves the list switched on, so the second Run, which passes fileView as false, must
        // hide it in spite of that.
        files->click();
        d->reject();
    });
    QVERIFY(listShown);
    // Without the list, the dialog is exactly as wide as its left panel. Showing the list widens
    // the window, and hiding it gives the same width back.
    QCOMPARE(withoutList, leftWidth);
    QVERIFY(withList > withoutList + 100);
    QCOMPARE(restored, withoutList);

    // not offered: no check box, no list
    bool boxShown = true;
    bool panelShown = true;
    Run(m_root, QString(), [&](TShellDirDialog *d) {
        boxShown = d->findChild<QCheckBox *>("cbxFiles")->isVisible();
        panelShown = d->findChild<QWidget *>("PanelRight")->isVisible();
        d->reject();
    }, nullptr, false);
    QVERIFY(!boxShown);
    QVERIFY(!panelShown);
}

void TestShellDirDlg::columnWidths_data()
{
    QTest::addColumn<int>("listWidth");
    QTest::addColumn<int>("x");
    QTest::addColumn<QList<int>>("widths");
    // The width in letters is 500 / 7 = 71, rounded down. The last three columns take 12, 15 and
    // 17 letters (84, 105, 119), and the name gets 71 - 48 = 23 letters, or 161.
    QTest::newRow("designed") << 500 << 7 << QList<int>{(71 - 48) * 7, 84, 105, 119};
    QTest::newRow("wide") << 1000 << 8 << QList<int>{(125 - 48) * 8, 96, 120, 136};
    // 390 / 7 gives 55 letters, which would leave 7 for the name, so the minimum of 20 applies: 20
    // * 7 = 140. The columns may then be wider than the list.
    QTest::newRow("narrow keeps 20 X for the name") << 390 << 7 << QList<int>{140, 84, 105, 119};
    QTest::newRow("zero letter width counts as one") << 100 << 0 << QList<int>{52, 12, 15, 17};
}

void TestShellDirDlg::columnWidths()
{
    QFETCH(int, listWidth);
    QFETCH(int, x);
    QFETCH(QList<int>, widths);
    const std::array<int, 4> got = ListColumnWidths(listWidth, x);
    QCOMPARE(QList<int>(got.begin(), got.end()), widths);
}

void TestShellDirDlg::volumeHint()
{
    const QString hint = TShellDirDialog::VolumeHint(m_root);
    // Free and total space differ from machine to machine, so only the form is checked. Both "."
    // and "," are accepted as separators in the numbers.
    QVERIFY2(QRegularExpression("^[0-9.,]+ (B|KiB|MiB|GiB) free of [0-9.,]+ (B|KiB|MiB|GiB)$")
                 .match(hint).hasMatch(), qPrintable(hint));
    QCOMPARE(TShellDirDialog::VolumeHint(QString()), QString());
    QCOMPARE(TShellDirDialog::VolumeHint(m_root + "/does/not/exist"), QString());
}

// The generated moc file is included after this line because the Q_OBJECT class is declared in
// this .cpp and not in a header.
QTEST_MAIN(TestShellDirDlg)
#include "tst_shelldirdlg.moc"
