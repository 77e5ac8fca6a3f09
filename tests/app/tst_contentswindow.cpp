// The Contents window end to end against a stand-in of innounp 2.3 that
// speaks the contract, serving the bytes the real tool extracts from the
// fixture: two files of one component selected and extracted exactly, the
// password asked once and sent only on standard input, previews in the right
// encoding, "Open with" through a private folder that goes with the window,
// Stop in the middle of an extraction, the keys, and a drag's extraction.
#include "app/ContentsPreview.h"
#include "app/ContentsWindow.h"
#include "dialogs/MsgDialogs.h"
#include "dialogs/ShellDirDlg.h"
#include "settings/AnsiCodePage.h"

#include "ContentsFixtures.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

namespace {

// FAKE_CONTENTS_TOOL has to reach the compiler as a string literal, since QStringLiteral accepts
// nothing else. The constant stands before the test class because Open() uses it as a default
// argument.
const QString FakeTool = QStringLiteral(FAKE_CONTENTS_TOOL);

} // namespace

// Receives the URLs the window hands to the desktop.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in the order received. The tests compare the whole list or its size, so a file or
    // folder opened twice fails them.
    QList<QUrl> Urls;
public Q_SLOTS:
    // QDesktopServices finds this by the name "openUrl" at run time, so it must stay a slot that
    // takes one QUrl. A rename would still compile.
    void openUrl(const QUrl &url) { Urls << url; }
};

// QtTest runs the private slots in the order declared, with init() and cleanup() around each test
// function and each data row. The folder m_dir outlives the single test, so prepared fixtures and
// extracted files remain for later tests. The window, the record and the environment belong to one
// test.
class TestContentsWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void extractTwoFilesOfOneComponent();
    void passwordOncePerWindow();
    void previews_data();
    void previews();
    void openWithPrivateFolder();
    void stopMidExtraction();
    void keysAndStatus();
    void dragExtractsFirst();
    void damagedInstaller();
    void notAnInstaller();
    void mainWindowButton();
    void realTool();

private:
    // A copy of the fixture beside which the default destination lands, and
    // the stand-in pointed at its listing and a real extraction.
    QString Prepare(const QString &script, const QString &version);
    // The pointer is borrowed: m_window owns the window, so the result dangles after
    // m_window.reset() or the next Open().
    TContentsWindow *Open(const QString &setup, const QString &tool = FakeTool);
    bool WaitIdle();
    QStringList Records() const;
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Declared first and so destroyed last, after the window and the dialog that may still use
    // files in it.
    QTemporaryDir m_dir;
    QString m_record;
    // Handed to each window as a plain pointer, so it has to outlive them. Declared before
    // m_window, it is destroyed after it.
    std::unique_ptr<TShellDirDialog> m_dirDialog;
    std::unique_ptr<TContentsWindow> m_window;
};

void TestContentsWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_record = m_dir.filePath(QStringLiteral("record.txt"));
    // The window's private folders land here, where the test can look.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tmp"))));
    qputenv("TMPDIR", m_dir.filePath(QStringLiteral("tmp")).toLocal8Bit());
    m_dirDialog = std::make_unique<TShellDirDialog>();
}

void TestContentsWindow::init()
{
    // A test that failed early can leave prepared answers behind, and cleanup() compares the
    // counts without clearing them. Left in place, they would answer the next test's dialogs.
    MsgDialogs::clearAnswers();
    MsgDialogs::resetUnansweredCount();
    // Tests count the records in absolute numbers, so lines of the test before must not remain.
    QFile::remove(m_record);
    qputenv("FAKE_CONTENTS_RECORD", m_record.toLocal8Bit());
}

void TestContentsWindow::cleanup()
{
    // The window goes before the counts are compared, so a question raised while it closes is
    // counted too. The second check catches the opposite case: an answer was prepared, but the
    // dialog it was meant for did not come.
    m_window.reset();
    QCOMPARE(MsgDialogs::unansweredCount(), 0);
    QCOMPARE(MsgDialogs::pendingAnswers(), 0);
    // Some tests set a password or a rate that others do not expect. A rate of 2000000 left over
    // from stopMidExtraction(), for one, would reach the tools started by the tests after it.
    for (const char *name : {"FAKE_CONTENTS_LISTING", "FAKE_CONTENTS_INFO", "FAKE_CONTENTS_SOURCE", "FAKE_CONTENTS_RECORD",
                             "FAKE_CONTENTS_PASSWORD", "FAKE_CONTENTS_RATE"})
        qunsetenv(name);
}

// Builds one folder per installer and reuses it: "features" and "6.6.1" give features-6.6.1 below
// m_dir, with setups/features-6.6.1.exe, listing.json, info.json and the extracted source. The
// returned path is that of the copy, so what the window extracts by default lands in setups and
// not among the fixtures.
QString TestContentsWindow::Prepare(const QString &script, const QString &version)
{
    const QString folder = m_dir.filePath(script + u'-' + version);
    const QString setup = folder + QStringLiteral("/setups/") + script + u'-' + version + QStringLiteral(".exe");
    // The copied installer marks the whole folder as prepared. If it exists, the listing, the
    // information and the source are taken as they are.
    if (!QFileInfo::exists(setup)) {
        QDir().mkpath(folder + QStringLiteral("/setups"));
        QFile::copy(FixtureSetupFile(script, version), setup);
        WriteFile(folder + QStringLiteral("/listing.json"), FixtureListing(script, version));
        WriteFile(folder + QStringLiteral("/info.json"), FixtureInformation(script, version));
        // This extraction gives the previews their reference bytes, and FAKE_CONTENTS_SOURCE
        // points the fake tool at the same folder.
        QStringList args{QStringLiteral("-x"), QStringLiteral("-m"), QStringLiteral("-d") + folder + QStringLiteral("/source")};
        if (script == QLatin1String("encrypted"))
            args << QStringLiteral("-pSecret123");
        RunTool(args << FixtureSetupFile(script, version));
    }
    // Set on each call, also for a folder prepared earlier, because cleanup() has removed the
    // variables. A test that wants another listing has to change them after Prepare() and before
    // Open().
    qputenv("FAKE_CONTENTS_LISTING", (folder + QStringLiteral("/listing.json")).toLocal8Bit());
    qputenv("FAKE_CONTENTS_INFO", (folder + QStringLiteral("/info.json")).toLocal8Bit());
    qputenv("FAKE_CONTENTS_SOURCE", (folder + QStringLiteral("/source")).toLocal8Bit());
    return setup;
}

// Replaces the window of m_window and tries to make the new one active, which shortcuts need. If
// the activation fails there is only a warning here, and Key() tries again before each key.
TContentsWindow *TestContentsWindow::Open(const QString &setup, const QString &tool)
{
    m_window = std::make_unique<TContentsWindow>(setup, tool, m_dirDialog.get());
    m_window->show();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get()))
        qWarning("window not active");
    return m_window.get();
}

// Right after Open() nothing runs yet, so waiting for IsRunning() alone would end too early. The
// first wait therefore looks for a sign that the listing got somewhere: entries, or a result text
// when it failed. The second waits for the end of the run. Each has 20 seconds, and a timeout
// returns false.
bool TestContentsWindow::WaitIdle()
{
    // The first listing starts from the event loop.
    return QTest::qWaitFor([this] { return m_window->Model->Entries().size() > 0 || !m_window->laResult->text().isEmpty(); }, 20000)
        && QTest::qWaitFor([this] { return !m_window->IsRunning(); }, 20000);
}

// One record per line: "arg" for an argument, "stdin" for a line of input, "list" for the entries
// file in hex, and "end" once for each run. The last line break would give an empty record, hence
// SkipEmptyParts.
QStringList TestContentsWindow::Records() const
{
    return QString::fromUtf8(ReadFile(m_record)).split(u'\n', Qt::SkipEmptyParts);
}

void TestContentsWindow::Key(int key, Qt::KeyboardModifiers modifiers)
{
    // Shortcuts belong to the active window; a modal dialog may have taken it.
    if (!m_window->isActiveWindow()) {
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning("window not active");
    }
    // The key goes to the widget with the focus, as a user's would, so the same key can mean one
    // thing in the filter and another in the tree. The window itself takes it when no widget has
    // the focus.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void TestContentsWindow::extractTwoFilesOfOneComponent()
{
    const QString setup = Prepare(QStringLiteral("features"), QStringLiteral("6.6.1"));
    TContentsWindow *w = Open(setup);
    QVERIFY(WaitIdle());
    QCOMPARE(w->windowTitle(), QStringLiteral("features-6.6.1.exe – Contents"));
    QCOMPARE(w->Model->Entries().size(), size_t(14));
    // This installer has components, so their column has to be shown.
    QVERIFY(!w->tvContents->isColumnHidden(TContentsModel::colComponents));

    // The component's word in the filter, everything shown selected, Ctrl+E.
    w->edFilter->setFocus();
    QTest::keyClicks(w->edFilter, QStringLiteral("plugins"));
    // Down moves the focus from the filter to the tree. Without it the Ctrl+A below would select
    // the text in the filter instead of the rows.
    Key(Qt::Key_Down);
    QCOMPARE(w->Proxy->ShownFiles(), 2);
    QVERIFY(w->tvContents->hasFocus());
    Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w->SelectedEntries().size(), size_t(2));
    QTRY_VERIFY(w->laStatus->text().contains(QLatin1String("2 selected")));
    // The answer has to be queued before the key: the dialog is modal, and Ctrl+E does not return
    // until it is closed.
    MsgDialogs::setNextAnswer(mrOk); // the directory dialog: the default folder
    QSignalSpy finished(w, &TContentsWindow::RunFinished);
    Key(Qt::Key_E, Qt::ControlModifier);
    // QSignalSpy::wait() counts signals from the moment it is called. It works here because the
    // run ends later, in the event loop, and not within the key press.
    QVERIFY(finished.wait(20000));

    const QString destination = TContentsWindow::DefaultDestination(setup);
    // Only the last suffix is dropped, so the dots of the version stay: features-6.6.1.exe gives
    // the folder features-6.6.1 beside it.
    QCOMPARE(destination, QFileInfo(setup).path() + QStringLiteral("/features-6.6.1"));
    // The whole list is compared, so a third file would fail the test as a missing one would. The
    // constant {app} stays in the path as a folder of that name.
    QCOMPARE(FilesBelow(destination), QStringList({QStringLiteral("{app}/plugins/plugin-a.dll"),
                                                   QStringLiteral("{app}/plugins/plugin-b.dll")}));
    const QJsonArray files = FixtureManifest(QStringLiteral("features")).value(QStringLiteral("files")).toArray();
    for (const QJsonValue &file : files) {
        const QString path = file.toObject().value(QStringLiteral("install_path")).toString();
        if (!path.contains(QLatin1String("plugin-")))
            continue;
        // The manifest writes {app}\plugins\plugin-a.dll, and on disk it is
        // {app}/plugins/plugin-a.dll. The replace works on a copy because path is const.
        const QString extracted = destination + u'/' + QString(path).replace(u'\\', u'/');
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(ReadFile(extracted), QCryptographicHash::Sha256).toHex()),
                 file.toObject().value(QStringLiteral("sha256")).toString());
    }
    // Exactly these two went to the tool, by the contract's command line.
    const QStringList records = Records();
    // The selected names travel in a file given by its absolute path. One match in all the records
    // means that the listing and information runs did not use the option.
    QVERIFY(records.filter(QRegularExpression(QStringLiteral("^arg --entries-from=/"))).size() == 1);
    QVERIFY(records.contains(QStringLiteral("arg -d") + destination));
    QVERIFY(records.contains(QStringLiteral("arg --progress")));
    // "list " has five characters, and mid(5) leaves the hex behind it. Without such a record
    // value(0) is an empty string, so the comparison fails instead of reading past the list.
    const QString list = records.filter(QRegularExpression(QStringLiteral("^list "))).value(0).mid(5);
    QCOMPARE(QByteArray::fromHex(list.toLatin1()), QByteArray("{app}\\plugins\\plugin-a.dll\n{app}\\plugins\\plugin-b.dll\n"));
    // Green, with the way to the folder.
    QVERIFY(w->ResultOk());
    QVERIFY2(w->laResult->text().startsWith(QLatin1String("Extracted 2 files")), qPrintable(w->laResult->text()));
    QCOMPARE(w->ResultFolder(), destination);
    QVERIFY(w->bbOpenFolder->isVisible());
    TUrlCatcher catcher;
    // Without the handler the click would open a real file manager. It is registered for the whole
    // process and points at a local object, so it is removed right after the click.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "openUrl");
    QTest::mouseClick(w->bbOpenFolder, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.Urls, QList<QUrl>{QUrl::fromLocalFile(destination)});
    QVERIFY(w->pnProgress->isHidden());
}

void TestContentsWindow::passwordOncePerWindow()
{
    // The headers need the password: the listing asks, a wrong one asks again.
    const QString setup = Prepare(QStringLiteral("encrypted"), QStringLiteral("6.4.1"));
    qputenv("FAKE_CONTENTS_PASSWORD", "Secret123");
    bool masked = false;
    // The handlers run later, from within the modal dialog, so each keeps its own copy of the
    // password. The variable masked is shared by reference and holds what the last question
    // showed. The click on OK closes the dialog, without which the window would go on waiting.
    auto answer = [&masked](const QString &password) {
        return [&masked, password](QDialog *d) {
            auto *field = d->findChild<QLineEdit *>(QStringLiteral("TextFeld"));
            masked = field->echoMode() == QLineEdit::Password;
            field->setText(password);
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
        };
    };
    // Answers are used in the order queued: the first question gets the wrong password, the second
    // the right one.
    MsgDialogs::setNextHandler(answer(QStringLiteral("wrong")));
    MsgDialogs::setNextHandler(answer(QStringLiteral("Secret123")));
    TContentsWindow *w = Open(setup);
    QVERIFY(WaitIdle());
    // The questions split the listing into several runs, and WaitIdle() may return between two of
    // them. Entries in the model show that the password was accepted.
    QTRY_VERIFY(!w->Model->Entries().empty() && !w->IsRunning());
    QVERIFY(masked);
    QCOMPARE(MsgDialogs::pendingAnswers(), 0);

    // A preview and an extraction later: no question, the same password.
    const QModelIndex notes = FindPath(w->Proxy, QStringLiteral("{app}\\sub\\notes.txt"));
    QVERIFY(notes.isValid());
    w->tvContents->setCurrentIndex(notes);
    w->tvContents->setFocus();
    QSignalSpy finished(w, &TContentsWindow::RunFinished);
    Key(Qt::Key_Return);
    QVERIFY(finished.wait(20000));
    QTRY_VERIFY(w->findChild<TContentsPreview *>());
    w->findChild<TContentsPreview *>()->close();
    // Only the directory dialog gets an answer. A second password question would find none and
    // fail the count in cleanup().
    MsgDialogs::setNextAnswer(mrOk);
    w->ExtractAll();
    QVERIFY(finished.wait(20000));
    QVERIFY2(w->ResultOk(), qPrintable(w->laResult->text()));

    const QStringList records = Records();
    QCOMPARE(records.count(QStringLiteral("end")), 6); // listing x3, information, preview, extraction
    // Of the six runs the first listing has no password and the second has the wrong one. The
    // right one goes to the third listing, the information, the preview and the extraction, which
    // makes four. The option -f- comes with each run that gets a password: 4 + 1 = 5.
    QCOMPARE(records.count(QStringLiteral("stdin Secret123")), 4);
    QCOMPARE(records.count(QStringLiteral("stdin wrong")), 1);
    QCOMPARE(records.count(QStringLiteral("arg -f-")), 5);
    for (const QString &line : records)
        if (line.startsWith(QLatin1String("arg ")))
            QVERIFY2(!line.contains(QLatin1String("Secret123")) && !line.contains(QLatin1String("wrong")),
                     "a password on a command line");
}

// Each row names an installer, an entry in it and a piece of text that the viewer's information
// line must contain. The last column also tells previews() how to decode the expected text.
void TestContentsWindow::previews_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("info");
    QTest::newRow("script, UTF-8 with BOM") << QStringLiteral("features") << QStringLiteral("6.6.1")
                                            << QStringLiteral("embedded\\install_script.iss") << QStringLiteral("UTF-8 (BOM)");
    QTest::newRow("script of an ANSI installer") << QStringLiteral("features") << QStringLiteral("5.5.1")
                                                 << QStringLiteral("embedded\\install_script.iss")
                                                 << QStringLiteral("Windows-1252");
    // The comma matters: "UTF-8 (BOM)" does not contain "UTF-8,", so this row accepts just the
    // form without the mark.
    QTest::newRow("code summary") << QStringLiteral("features") << QStringLiteral("6.6.1")
                                  << QStringLiteral("embedded\\CompiledCode.txt") << QStringLiteral("UTF-8,");
    QTest::newRow("wizard image, bmp") << QStringLiteral("features") << QStringLiteral("5.5.6")
                                       << QStringLiteral("embedded\\WizardImage0.bmp") << QStringLiteral("164 × 314 pixels, BMP");
    QTest::newRow("wizard image, png") << QStringLiteral("features") << QStringLiteral("6.6.1")
                                       << QStringLiteral("embedded\\WizardImage0.png") << QStringLiteral("240 × 459 pixels, PNG");
    QTest::newRow("a file with a non-ASCII name") << QStringLiteral("multilang") << QStringLiteral("6.6.1")
                                                  << QStringLiteral("{app}\\français.txt") << QStringLiteral("UTF-8");
}

void TestContentsWindow::previews()
{
    QFETCH(QString, script);
    QFETCH(QString, version);
    QFETCH(QString, entry);
    QFETCH(QString, info);
    SKIP_WITHOUT_FIXTURE(FixtureSetupFile(script, version));
    TContentsWindow *w = Open(Prepare(script, version));
    QVERIFY(WaitIdle());
    const QModelIndex index = FindPath(w->Proxy, entry);
    QVERIFY(index.isValid());
    QSignalSpy finished(w, &TContentsWindow::RunFinished);
    // A double-click previews.
    const QRect rect = w->tvContents->visualRect(index);
    // An item view takes a double-click only on the row that was pressed before, hence the single
    // click first. The events go to the viewport because visualRect() is in its coordinates.
    QTest::mouseClick(w->tvContents->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(w->tvContents->viewport(), Qt::LeftButton, {}, rect.center());
    QVERIFY(finished.wait(20000));
    TContentsPreview *preview = nullptr;
    // The viewer may appear a little after RunFinished, so the search is repeated until it finds
    // one.
    QTRY_VERIFY((preview = w->findChild<TContentsPreview *>()) != nullptr);
    QVERIFY2(preview->laInfo->text().contains(info), qPrintable(preview->laInfo->text()));
    const QString name = entry.section(u'\\', -1);
    QCOMPARE(preview->windowTitle(), name + QStringLiteral(" – Preview"));
    // The window lists the script below "embedded", but the tool writes it to the top of the
    // target folder. The other entries keep their path.
    QString real = entry == QLatin1String("embedded\\install_script.iss") ? QStringLiteral("install_script.iss") : entry;
    const QString sourceFile = m_dir.filePath(script + u'-' + version + QStringLiteral("/source/")) + real.replace(u'\\', u'/');
    if (name.endsWith(QLatin1String(".bmp")) || name.endsWith(QLatin1String(".png"))) {
        QVERIFY(preview->saImage->isVisible());
        // Equal sizes show that the image is not scaled to fit the viewer.
        QCOMPARE(preview->laImage->pixmap().size(), QImage(sourceFile).size());
    } else {
        QVERIFY(preview->edText->isVisible());
        const QByteArray bytes = ReadFile(sourceFile);
        QVERIFY(!bytes.isEmpty());
        QString expected;
        if (info.startsWith(QLatin1String("Windows-1252"))) {
            expected = DecodeAnsi(bytes);
        } else {
            // The expected text has no byte order mark, so its three bytes are cut off when they
            // are there.
            expected = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
        }
        // The text widget gives its lines back with a plain \n, so the \r\n of the file has to be
        // reduced before the two can be equal.
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(preview->edText->toPlainText(), expected);
        QVERIFY(preview->edText->isReadOnly());
    }
    // The viewer's private folder goes with it.
    const QDir temporary(w->TemporaryFolder());
    QCOMPARE(temporary.entryList({QStringLiteral("preview-*")}, QDir::Dirs).size(), 1);
    // Sent straight to the viewer, because Key() would first activate the contents window and
    // press the key there.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(preview, &escape);
    QTRY_VERIFY(!w->findChild<TContentsPreview *>());
    QCOMPARE(temporary.entryList({QStringLiteral("preview-*")}, QDir::Dirs).size(), 0);
}

void TestContentsWindow::openWithPrivateFolder()
{
    TContentsWindow *w = Open(Prepare(QStringLiteral("features"), QStringLiteral("6.6.1")));
    QVERIFY(WaitIdle());
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "openUrl");
    const QModelIndex program = FindPath(w->Proxy, QStringLiteral("{app}\\main.exe"));
    w->tvContents->setCurrentIndex(program);
    QSignalSpy finished(w, &TContentsWindow::RunFinished);
    w->tvContents->setFocus();
    // Space on a program hands the extracted file to the desktop and opens no viewer, which the
    // checks below confirm.
    Key(Qt::Key_Space);
    QVERIFY(finished.wait(20000));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.Urls.size(), 1);
    const QString file = catcher.Urls.first().toLocalFile();
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("main.exe"));
    // The slash is part of the comparison, so a neighbouring folder whose name merely starts the
    // same does not pass.
    QVERIFY(file.startsWith(w->TemporaryFolder() + u'/'));
    QVERIFY(w->TemporaryFolder().startsWith(QDir::tempPath() + QStringLiteral("/crateview-contents-")));
    // Copied now, because w dangles once the window is reset and the path is still needed to see
    // that the folder is gone.
    const QString temporary = w->TemporaryFolder();
    QCOMPARE(QFileInfo(file).size(), 20021);
    QVERIFY(!w->findChild<TContentsPreview *>());
    // Gone with the window.
    m_window.reset();
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(temporary));
}

void TestContentsWindow::stopMidExtraction()
{
    const QString setup = Prepare(QStringLiteral("features"), QStringLiteral("6.6.1"));
    // An earlier test may have extracted into this folder, and Prepare() reuses it. Those files
    // would spoil the check below that nothing is left. A folder that does not exist counts as
    // removed, so the test also runs alone.
    QVERIFY(QDir(TContentsWindow::DefaultDestination(setup)).removeRecursively());
    // One big entry of filler at 2 MB a second.
    const QString listing = m_dir.filePath(QStringLiteral("big.json"));
    // 40000000 bytes at 2000000 a second take 20 seconds. The test waits at most 5 seconds for the
    // first progress and 10 for the end, so a Stop without effect cannot pass as an extraction
    // that simply finished.
    QVERIFY(WriteFile(listing, ListingDocument(QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("{app}\\big.bin")},
                                                                      {QStringLiteral("size"), 40000000}}})));
    qputenv("FAKE_CONTENTS_LISTING", listing.toLocal8Bit());
    qunsetenv("FAKE_CONTENTS_SOURCE");
    qputenv("FAKE_CONTENTS_RATE", "2000000");
    TContentsWindow *w = Open(setup);
    QVERIFY(WaitIdle());
    MsgDialogs::setNextAnswer(mrOk);
    QSignalSpy finished(w, &TContentsWindow::RunFinished);
    QTest::mouseClick(w->bbExtractAll, Qt::LeftButton);
    QTRY_VERIFY(w->pbProgress->value() > 0);
    QVERIFY(w->pnProgress->isVisible());
    QVERIFY(w->bbStop->isEnabled());
    // A file still being written does not count as done, so the text says 0 although the bar has
    // moved.
    QVERIFY2(w->laProgress->text().contains(QLatin1String("0 of 1 files")), qPrintable(w->laProgress->text()));
    Key(Qt::Key_Escape);
    QVERIFY(finished.wait(10000));
    QVERIFY(!w->ResultOk());
    QVERIFY2(w->laResult->text().startsWith(QLatin1String("Stopped.")), qPrintable(w->laResult->text()));
    // Stop leaves no half-written file behind.
    QCOMPARE(FilesBelow(TContentsWindow::DefaultDestination(setup)), QStringList());
    QVERIFY(w->pnProgress->isHidden());
    QVERIFY(!w->bbStop->isEnabled());
}

void TestContentsWindow::keysAndStatus()
{
    SKIP_WITHOUT_FIXTURE(FixtureSetupFile(QStringLiteral("manyfiles"), QStringLiteral("6.6.1")));
    TContentsWindow *w = Open(Prepare(QStringLiteral("manyfiles"), QStringLiteral("6.6.1")));
    QVERIFY(WaitIdle());
    // The installer holds 2000 files of its own, and the rest of the entries are the embedded
    // ones. Their number is worked out here so that the test does not depend on it.
    const int embedded = int(w->Model->Entries().size()) - 2000;
    QVERIFY(w->laStatus->text().startsWith(QStringLiteral("%1 files").arg(QLocale().toString(2000 + embedded))));
    // Nothing selected: Ctrl+E says so and runs nothing.
    w->tvContents->setFocus();
    // No answer is queued, so a directory dialog opening here would be counted in cleanup().
    Key(Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(w->laResult->text(), QStringLiteral("Nothing is selected."));
    // Ctrl+F, a filter, Escape clears it.
    Key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w->edFilter->hasFocus());
    QTest::keyClicks(w->edFilter, QStringLiteral("dir05"));
    QTRY_COMPARE(w->Proxy->ShownFiles(), 100);
    QTRY_VERIFY(w->laStatus->text().contains(QLatin1String("100 shown")));
    // With the focus in the filter and nothing running, Escape empties the filter. In
    // stopMidExtraction() the same key stops the run.
    Key(Qt::Key_Escape);
    QCOMPARE(w->edFilter->text(), QString());
    QTRY_COMPARE(w->Proxy->ShownFiles(), 2000 + embedded);
    // F5 reads the installer again.
    const int runs = Records().count(QStringLiteral("end"));
    QSignalSpy finished(w, &TContentsWindow::RunFinished);
    Key(Qt::Key_F5);
    QVERIFY(finished.wait(20000));
    // Reading again takes two runs, the listing and the information, each with its own "end". The
    // second may still be going when RunFinished arrives, so the count is polled.
    QTRY_COMPARE(Records().count(QStringLiteral("end")), runs + 2);
    // Arrows move, the entry's details follow.
    w->tvContents->setFocus();
    w->tvContents->setCurrentIndex(FindPath(w->Proxy, QStringLiteral("{app}\\dir00")));
    // Right opens the folder and Down steps to its first file, file0000.txt.
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    QVERIFY(w->tbEntry->toPlainText().contains(QLatin1String("{app}\\dir00\\file0000.txt")));
    QVERIFY(w->tbEntry->toPlainText().contains(QLatin1String("sha256")));
}

void TestContentsWindow::dragExtractsFirst()
{
    TContentsWindow *w = Open(Prepare(QStringLiteral("features"), QStringLiteral("6.6.1")));
    QVERIFY(WaitIdle());
    const auto rows = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    // Selecting the folder stands for the two files in it. With the script selected next, which
    // adds to the selection instead of replacing it, three files are expected.
    w->tvContents->selectionModel()->select(FindPath(w->Proxy, QStringLiteral("{app}\\plugins")), rows);
    w->tvContents->selectionModel()->select(FindPath(w->Proxy, QStringLiteral("embedded\\install_script.iss")), rows);
    QSignalSpy finished(w, &TContentsWindow::RunFinished);
    // The button is not held here, so the files wait for the next drag.
    w->DragSelection();
    QVERIFY(finished.wait(20000));
    QVERIFY2(w->ResultOk(), qPrintable(w->laResult->text()));
    const QStringList drags = QDir(w->TemporaryFolder()).entryList({QStringLiteral("drag-*")}, QDir::Dirs);
    QCOMPARE(drags.size(), 1);
    const QString folder = w->TemporaryFolder() + u'/' + drags.first();
    QCOMPARE(w->laResult->text(), QStringLiteral("Ready: drag the entries again to drop them."));
    QVERIFY(!folder.isEmpty());
    QCOMPARE(FilesBelow(folder), QStringList({QStringLiteral("install_script.iss"), QStringLiteral("{app}/plugins/plugin-a.dll"),
                                              QStringLiteral("{app}/plugins/plugin-b.dll")}));
    m_window.reset();
    QVERIFY(!QFileInfo::exists(folder));
}

void TestContentsWindow::damagedInstaller()
{
    // The tool's error object: red, nothing listed.
    const QString setup = Prepare(QStringLiteral("features"), QStringLiteral("6.6.1"));
    const QString listing = m_dir.filePath(QStringLiteral("damaged.json"));
    // The delimiter json is needed: the message ends in (CRC)" and a plain raw string would stop
    // at that point.
    QVERIFY(WriteFile(listing, R"json({"schema":1,"error":{"kind":"damaged","message":"Block 1 is damaged (CRC)"}})json"));
    qputenv("FAKE_CONTENTS_LISTING", listing.toLocal8Bit());
    TContentsWindow *w = Open(setup);
    // No entries arrive here, so the wait ends through the result text.
    QVERIFY(WaitIdle());
    QVERIFY(!w->ResultOk());
    QCOMPARE(w->laResult->text(),
             QStringLiteral("The unpack tool cannot read this installer (damaged): Block 1 is damaged (CRC)"));
    QCOMPARE(w->Model->rowCount(), 0);
    QVERIFY(!w->bbExtractAll->isEnabled());
}

// The built tool on a file that is no installer: one plain sentence, not
// "damaged", and nothing to extract.
void TestContentsWindow::notAnInstaller()
{
    const QString setup = m_dir.filePath(QStringLiteral("readme.exe"));
    // MZ is how a Windows program starts, so the file looks like one in its first two bytes and
    // has nothing usable after them.
    QVERIFY(WriteFile(setup, "MZ but nothing of Inno Setup in here\n"));
    TContentsWindow *w = Open(setup, ToolProgram());
    QVERIFY(WaitIdle());
    QVERIFY(!w->ResultOk());
    QCOMPARE(w->laResult->text(), QStringLiteral("readme.exe is not an Inno Setup installer."));
    QCOMPARE(w->windowTitle(), QStringLiteral("readme.exe – Contents"));
    QCOMPARE(w->Model->rowCount(), 0);
    QVERIFY(!w->bbExtractAll->isEnabled());
}

// Opened from the desktop the window offers the main window; opened from the
// main window it does not.
void TestContentsWindow::mainWindowButton()
{
    TContentsWindow *w = Open(Prepare(QStringLiteral("features"), QStringLiteral("6.6.1")));
    QVERIFY(WaitIdle());
    QVERIFY(w->bbMainWindow->isHidden());
    int asked = 0;
    // Setting the handler is what shows the button, so a window that gets none keeps it hidden.
    w->SetMainWindowHandler([&asked] { ++asked; });
    QVERIFY(w->bbMainWindow->isVisible());
    QTest::mouseClick(w->bbMainWindow, Qt::LeftButton);
    QCOMPARE(asked, 1);
}

void TestContentsWindow::realTool()
{
    // The window and the built innounp together: the listing, two files of
    // one component extracted exactly, the script previewed as -m writes it,
    // and an encrypted installer's password asked once.
    const QString folder = m_dir.filePath(QStringLiteral("real"));
    QVERIFY(QDir().mkpath(folder));
    const QString setup = folder + QStringLiteral("/features-6.6.1.exe");
    // A copy in a folder of its own, so that the default destination falls beside it and not
    // beside the fixture.
    QVERIFY(QFile::copy(FixtureSetupFile(QStringLiteral("features"), QStringLiteral("6.6.1")), setup));
    TContentsWindow *w = Open(setup, ToolProgram());
    QVERIFY(WaitIdle());
    QCOMPARE(w->Model->Entries().size(), size_t(14));
    w->edFilter->setFocus();
    QTest::keyClicks(w->edFilter, QStringLiteral("plugins"));
    Key(Qt::Key_Down);
    Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w->SelectedEntries().size(), size_t(2));
    MsgDialogs::setNextAnswer(mrOk);
    QSignalSpy finished(w, &TContentsWindow::RunFinished);
    Key(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(finished.wait(30000));
    QVERIFY2(w->ResultOk(), qPrintable(w->laResult->text()));
    const QString destination = TContentsWindow::DefaultDestination(setup);
    QCOMPARE(FilesBelow(destination), QStringList({QStringLiteral("{app}/plugins/plugin-a.dll"),
                                                   QStringLiteral("{app}/plugins/plugin-b.dll")}));
    for (const QJsonValue &file : FixtureManifest(QStringLiteral("features")).value(QStringLiteral("files")).toArray()) {
        const QString path = file.toObject().value(QStringLiteral("install_path")).toString();
        if (path.contains(QLatin1String("plugin-")))
            QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(ReadFile(destination + u'/' + QString(path).replace(u'\\', u'/')),
                                                                   QCryptographicHash::Sha256).toHex()),
                     file.toObject().value(QStringLiteral("sha256")).toString());
    }

    const QString scriptFolder = folder + QStringLiteral("/script");
    // The expected script comes from the tool itself, asked for this one file by its bare name.
    // The window lists the same file as embedded\install_script.iss.
    RunTool({QStringLiteral("-x"), QStringLiteral("-m"), QStringLiteral("-d") + scriptFolder, setup, QStringLiteral("install_script.iss")});
    // The first three bytes are the UTF-8 byte order mark, which the viewer's text does not
    // contain.
    QString expected = QString::fromUtf8(ReadFile(scriptFolder + QStringLiteral("/install_script.iss")).mid(3));
    // Guards the comparison below: an empty script would equal an empty preview.
    QVERIFY(expected.contains(QLatin1String("[Files]")));
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The filter "plugins" still hides the script, and FindPath() searches the filtered model. The
    // index becomes valid once the filter is gone.
    w->edFilter->clear();
    QTRY_VERIFY(FindPath(w->Proxy, QStringLiteral("embedded\\install_script.iss")).isValid());
    w->tvContents->setCurrentIndex(FindPath(w->Proxy, QStringLiteral("embedded\\install_script.iss")));
    w->tvContents->setFocus();
    Key(Qt::Key_Return);
    QVERIFY(finished.wait(30000));
    TContentsPreview *preview = nullptr;
    QTRY_VERIFY((preview = w->findChild<TContentsPreview *>()) != nullptr);
    QCOMPARE(preview->edText->toPlainText(), expected);
    preview->close();
    m_window.reset();

    // Encrypted file data: the extraction asks once, a wrong answer again.
    const QString encrypted = folder + QStringLiteral("/encrypted-6.4.1.exe");
    QVERIFY(QFile::copy(FixtureSetupFile(QStringLiteral("encrypted"), QStringLiteral("6.4.1")), encrypted));
    w = Open(encrypted, ToolProgram());
    // No password is queued yet, so this listing has to succeed without one. In this installer
    // only the file data needs it.
    QVERIFY(WaitIdle());
    auto answer = [](const QString &password) {
        return [password](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("TextFeld"))->setText(password);
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
        };
    };
    MsgDialogs::setNextAnswer(mrOk); // the destination first
    MsgDialogs::setNextHandler(answer(QStringLiteral("wrong")));
    MsgDialogs::setNextHandler(answer(QStringLiteral("Secret123")));
    w->ExtractAll();
    // Two password checks run before the extraction, each with a modal question.
    QTRY_VERIFY_WITH_TIMEOUT(!w->IsRunning() && !w->laResult->text().isEmpty(), 60000);
    QVERIFY2(w->ResultOk(), qPrintable(w->laResult->text()));
    QCOMPARE(MsgDialogs::pendingAnswers(), 0);
    const QString out = TContentsWindow::DefaultDestination(encrypted);
    // Everything was extracted this time, so each file of the manifest is checked. Matching hashes
    // show that the data was decrypted correctly.
    for (const QJsonValue &file : FixtureManifest(QStringLiteral("encrypted")).value(QStringLiteral("files")).toArray()) {
        const QString path = file.toObject().value(QStringLiteral("install_path")).toString();
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(ReadFile(out + u'/' + QString(path).replace(u'\\', u'/')),
                                                               QCryptographicHash::Sha256).toHex()),
                 file.toObject().value(QStringLiteral("sha256")).toString());
    }
}

// Supplies main() with a QApplication, which the widgets need. The .moc file has to be included
// below because the classes with Q_OBJECT are declared in this source file and not in a header.
QTEST_MAIN(TestContentsWindow)
#include "tst_contentswindow.moc"
