// The main window through its real widgets: what the unpack tool receives for
// every action, drops, start-up and close with the settings file, the output
// pane's scrolling and painting, and a whole run with the real Linux tool.
// Every dialog is answered through the MsgDialogs hook.
#include "FixtureSet.h"
#include "app/OutputPane.h"
#include "driver/OutputText.h"
#include "app/UnpackMain.h"
#include "app/ContentsWindow.h"
#include "dialogs/MsgDialogs.h"
#include "dialogs/SelectFromListDlg.h"
#include "util/InitProg.h"
#include "app/CommandLine.h"
#include "settings/IniFileUtils.h"
#include "util/RawNames.h"
#include "util/StringUtils.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>
#include <memory>

namespace {

// The tools and fixture folders come in as macros from the build. FakeTool prints its arguments
// one per line unless FAKE_UNPACK_MODE asks for something else, which is how the tests see the
// command line. FakeInnounp21 and FakeInnounp23 are used where the window must recognise abilities
// such as a password on standard input or progress reports.
const QString FakeTool = QStringLiteral(FAKE_UNPACK_TOOL);
const QString FakeInnounp21 = QStringLiteral(FAKE_INNOUNP_21);
const QString FakeInnounp23 = QStringLiteral(FAKE_INNOUNP_23);
const QString SharedFixtures = FixturesDir();
// The entry a stopped run ends with, marker included. The tests compare it with the last entry but
// one, because the output closes with an empty entry.
const QString StoppedLine = QStringLiteral("<1>*** Stopped at your request. Files completed before the stop were kept; "
                                           "the partial file was removed.");
const QString RealTool = QStringLiteral(INNOUNP_PROGRAM);
const QString ToolData = QStringLiteral(INNOUNP_TEST_DATA);
const QString VersionFixtures = QStringLiteral(CRATEVIEW_VERSION_FIXTURES);
const QString CrLf = QStringLiteral("\r\n");

// Copies a program and makes it executable for its owner. QFile::copy does not overwrite, so an
// existing target is removed first; that matters where a test puts the tool beside the program a
// second time.
bool CopyExecutable(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    return QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Replaces the whole content of the file. A short write counts as failure, not just a file that
// cannot be opened.
bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

// A missing or unreadable file gives the same empty result as an empty file, so the callers
// compare with content that is not empty.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The settings file as stored: byte order mark and UTF-16LE.
QByteArray Utf16File(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    // Each UTF-16 unit is stored with its low byte first: "A", U+0041, becomes 41 00. Callers that
    // look for a piece in the middle of a file cut off the two bytes of the byte order mark with
    // mid(2).
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Colours of the pane's markers, recognised on fully covered pixels only.
enum class Ink { None, Black, Red, Green, Blue, Maroon };

// The bands are narrow on purpose of telling inks apart: (255,0,0) is Red, (128,0,0) Maroon,
// (0,128,0) Green. A blend of ink and background at a glyph's edge, such as (255,128,128), falls
// into no band and gives None, as does the white background.
Ink InkOf(QRgb p)
{
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    if (r < 40 && g < 40 && b < 40)
        return Ink::Black;
    if (r > 215 && g < 40 && b < 40)
        return Ink::Red;
    if (r < 40 && g > 100 && g < 160 && b < 40)
        return Ink::Green;
    if (r < 40 && g < 40 && b > 215)
        return Ink::Blue;
    if (r > 100 && r < 160 && g < 40 && b < 40)
        return Ink::Maroon;
    return Ink::None;
}

// Left-most and right-most column of one ink. The start values let the first pixel win both qMin
// and qMax. A default span has last = -1 and so is not present, which makes QMap::value() usable
// for an ink that was not found.
struct InkSpan {
    int first = INT_MAX;
    int last = -1;
    bool present() const { return last >= 0; }
};

// Where each ink appears in row `row` of a pane painted with 16-pixel rows.
// The right-most column is not the pane's to paint.
QMap<Ink, InkSpan> RowInks(const QImage &image, int row)
{
    QMap<Ink, InkSpan> spans;
    const int top = 5 + 16 * row;
    for (int y = top; y < top + 16 && y < image.height() - 1; ++y) {
        for (int x = 0; x < image.width() - 1; ++x) {
            const Ink ink = InkOf(image.pixel(x, y));
            if (ink == Ink::None)
                continue;
            InkSpan &span = spans[ink];
            span.first = qMin(span.first, x);
            span.last = qMax(span.last, x);
        }
    }
    return spans;
}

// The same strip that RowInks() examines, as an image of its own, without the right-most column.
// Two rows can then be compared pixel by pixel.
QImage RowImage(const QImage &image, int row)
{
    return image.copy(0, 5 + 16 * row, image.width() - 1, 16);
}

QString Sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the file through the device in pieces, so a large extracted file need not fit into
    // memory at once. An unreadable file gives an empty string, which matches no digest.
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

// Every test gets its own home, settings folder, program folder and setup file from init(), then
// builds the window with Start() or by hand. It works the real widgets and reads the result from
// ConsoleText, from the painted pane or from the settings file. Settings must be seeded and
// environment variables for the first run set before Start(), because the window reads its
// settings and may run the tool as soon as it is shown. cleanup() fails a test that left a dialog
// unanswered or an answer unused.
class TestMainForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstStartWithoutSettings();
    void toolCommandLines_data();
    void toolCommandLines();
    void extractionPanelAndPassword();
    void passwordFieldClearOfContents();
    void dropFiles_data();
    void dropFiles();
    void realDropEvent();
    void settingsSurviveRestart();
    void storedSettingsAppliedAndKept();
    void emptyDirectoryBoxGetsHistoryBack();
    void directoryBoxLeftOnlyForAnotherControl();
    void fileBoxCloseUp();
    void historyBoxOffersListFromTwoEntries();
    void copyPathOfSetup();
    void missingToolCancelledEndsProgram();
    void captionAndAboutBox();
    void filterEditedAsList();
    void newUnpackerFromVersion_data();
    void newUnpackerFromVersion();
    void chosenToolDecidesNewOptions();
    void settingsWriteErrorAtClose();
    void paneRowsAndScrolling();
    void paneWheel();
    void paneColours();
    void hiddenMarkersJoinWords_data();
    void hiddenMarkersJoinWords();
    void copyOutputToClipboard();
    void paneKeys();
    void realToolListsAndExtracts();
    void installScriptEndToEnd();
    void windowAliveDuringRun();
    void passwordToInnounp21();
    void settingsReadOnceWrittenOnce();
    void damagedSettingsKeptAside_data();
    void damagedSettingsKeptAside();
    void dottedProgramKeepsItself();
    void setupNameNotUtf8();
    void closeEndsTheProgram_data();
    void closeEndsTheProgram();
    void closeDuringRunStopsThenCloses();
    void stopWhileRunning_data();
    void stopWhileRunning();
    void stopTheRealToolOnBig();
    void questionClosesWhenToolEnds();
    void resultsInTheirColours_data();
    void resultsInTheirColours();
    void passwordAskedThenRunAgain_data();
    void passwordAskedThenRunAgain();
    void passwordForInformationAndLanguages_data();
    void passwordForInformationAndLanguages();
    void enterInTheFileBox();
    void relativeSetupNames();
    void whereFilesGo();
    void placementFitted_data();
    void placementFitted();
    void darkTheme();
    void helpOnTheTerminal_data();
    void helpOnTheTerminal();
    void contentsWindowFromCommandLineAndButton();
    void contentsWindowSettings();

private:
    // What the window does on its own once shown. Without a setup file, from the arguments or the
    // history, it opens a file dialog; with one it runs the tool for the general information.
    // Start() needs to know which, to queue an answer or to wait for output.
    enum class Expect { FileDialog, SetupInfo };
    // Creates and shows the window; waits until its show handler is done.
    bool Start(const QStringList &args, Expect expect);
    // Seeds the settings file (stored as UTF-16LE with a byte order mark).
    void SeedSettings(const QString &text);
    QString Placeholders(QString text) const;
    // What the fake tool printed: one argument per entry, from the first option on.
    QStringList Received() const;
    void SetPaneHeight(int height);
    void Fill(const QStringList &entries, bool scrollToEnd);
    QImage GrabPane() const;
    // Finds a widget by its object name, for tests whose data names the button or box. A wrong
    // name aborts the whole program with a message, so the callers use the pointer without a
    // check.
    template <typename T> T *Child(const char *name) const
    {
        T *child = m_form->findChild<T *>(QString::fromLatin1(name));
        if (!child)
            qFatal("no child %s", name);
        return child;
    }
    // A check box takes clicks on its box and caption only, so click near its left.
    void Click(QWidget *widget)
    {
        // Other widgets are clicked in the middle. For a wide check box the middle may lie to the
        // right of its caption, where a click does nothing.
        const QPoint at = qobject_cast<QCheckBox *>(widget) ? QPoint(6, widget->height() / 2) : widget->rect().center();
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    }

    std::unique_ptr<QTemporaryDir> m_root;
    // The trailing delimiter lets the tests append a file name directly. The blank makes every
    // path with it a check that nothing splits or quotes names wrongly.
    QString m_progDir;   // with a blank, trailing delimiter
    QString m_home;
    QString m_config;
    QString m_iniName;
    QString m_setupDir;  // with a blank, trailing delimiter
    QString m_setup;     // a file in m_setupDir with a blank in its name
    std::unique_ptr<TMainForm> m_form;
};

// Builds a small world below one temporary folder. The order counts: the folders and the tool must
// exist, and HOME and XDG_CONFIG_HOME must point into them, before a window is made, or it would
// read the settings of whoever runs the tests.
void TestMainForm::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    const QString root = m_root->path();
    m_progDir = root + QStringLiteral("/prog dir/");
    m_home = root + QStringLiteral("/home");
    m_config = root + QStringLiteral("/config");
    m_setupDir = root + QStringLiteral("/setups dir/");
    for (const QString &dir : {m_progDir, m_home, m_config, m_setupDir})
        QVERIFY(QDir().mkpath(dir));
    m_iniName = m_config + QStringLiteral("/crateview.ini");
    m_setup = m_setupDir + QStringLiteral("My Setup.exe");
    QVERIFY(WriteBytes(m_setup, "MZ not really a setup"));
    // Found beside the program at start.
    QVERIFY(CopyExecutable(FakeTool, m_progDir + QStringLiteral("innounp")));

    qputenv("HOME", QFile::encodeName(m_home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
    // A test that failed midway may have left a mode behind, and the next one would then get other
    // output than the list of arguments.
    qunsetenv("FAKE_UNPACK_MODE");
    // Makes the program believe it lies in m_progDir under the name crateview. The default tool
    // path, the settings file's name and the folder used without a setup file follow from this.
    SetProgramValuesForTest(m_progDir, QStringLiteral("crateview"));
    MsgDialogs::clearAnswers();
    MsgDialogs::resetUnansweredCount();
}

// The window is destroyed first, while its folders still exist and before the dialog counts are
// read. The temporary folder goes last, with all that the window wrote.
void TestMainForm::cleanup()
{
    m_form.reset();
    // A dialog nobody expected is a failure, not a silent Escape.
    QCOMPARE(MsgDialogs::unansweredCount(), 0);
    QCOMPARE(MsgDialogs::pendingAnswers(), 0);
    MsgDialogs::clearAnswers();
    m_root.reset();
}

// The answer for the file dialog is queued before show(), because the window opens it from its own
// start-up and nobody else would close it. The wait ends when that answer is used up or, with a
// setup file, when the first output has arrived. False means neither happened within ten seconds.
bool TestMainForm::Start(const QStringList &args, Expect expect)
{
    m_form = std::make_unique<TMainForm>(args);
    if (expect == Expect::FileDialog)
        MsgDialogs::setNextAnswer(QDialog::Rejected);
    m_form->show();
    const bool done = expect == Expect::FileDialog
        ? QTest::qWaitFor([] { return MsgDialogs::pendingAnswers() == 0; }, 10000)
        : QTest::qWaitFor([this] { return !m_form->ConsoleText.isEmpty(); }, 10000);
    // Lets the show handler finish what follows the dialog or the first output before a test
    // starts clicking.
    QTest::qWait(10);
    return done;
}

// Has to come before Start(), as the file is read once at the window's start. A failed write marks
// the test as failed but returns just from this helper.
void TestMainForm::SeedSettings(const QString &text)
{
    QVERIFY(WriteBytes(m_iniName, Utf16File(Placeholders(text))));
}

QString TestMainForm::Placeholders(QString text) const
{
    // The closing percent sign keeps the names apart: "%SETUP%" does not match inside
    // "%SETUPDIR%", so the order of the replacements does not matter.
    text.replace(QStringLiteral("%SETUPDIR%"), m_setupDir);
    text.replace(QStringLiteral("%SETUP%"), m_setup);
    text.replace(QStringLiteral("%PROGDIR%"), m_progDir);
    text.replace(QStringLiteral("%ROOT%"), m_root->path());
    return text;
}

// Cuts the arguments out of the whole output: the one empty entry at the end goes, then the
// entries before the first that begins with "-". A header, "-b", "-x" and an empty entry leave
// "-b", "-x". Output without an option gives an empty list, not a failure.
QStringList TestMainForm::Received() const
{
    QStringList lines = m_form->ConsoleText;
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && !lines.first().startsWith(u'-'))
        lines.removeFirst();
    return lines;
}

// ---- Start-up ---------------------------------------------------------------------

void TestMainForm::firstStartWithoutSettings()
{
    QString startDir, title;
    // Start() would reject the dialog unseen. This handler reads its folder and title first, and
    // so the test builds the window and waits for the answer itself.
    MsgDialogs::setNextHandler([&](QDialog *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        // Inside a handler QVERIFY leaves just the handler. The test is still marked as failed,
        // but the code after show() goes on.
        QVERIFY(dialog);
        startDir = dialog->directory().absolutePath();
        title = dialog->windowTitle();
        dialog->reject();
    });
    m_form = std::make_unique<TMainForm>(QStringList());
    m_form->show();
    QVERIFY(QTest::qWaitFor([] { return MsgDialogs::pendingAnswers() == 0; }, 10000));

    // No Documents folder in this home: the dialog starts in the home folder.
    QCOMPARE(startDir, m_home);
    QCOMPARE(title, QStringLiteral("Select InnoSetup archive"));
    QCOMPARE(m_form->size(), QSize(671, 461));
    QCOMPARE(m_form->cbFilter->currentText(), QStringLiteral("*.*"));
    QCOMPARE(m_form->cbFilter->Items(), QStringList{QStringLiteral("*.*")});
    QCOMPARE(m_form->cbFile->currentText(), QString());
    QCOMPARE(m_form->cbFile->count(), 0);
    QCOMPARE(m_form->cbDir->currentText(), QString());
    QCOMPARE(m_form->cbDir->count(), 0);
    QCOMPARE(m_form->UnpProg, m_progDir + QStringLiteral("innounp"));
    QCOMPARE(m_form->IniName, m_iniName);
    QVERIFY(m_form->pnExtract->isHidden());
    QVERIFY(m_form->edPassword->isHidden());
    QVERIFY(m_form->ConsoleText.isEmpty());
}

// ---- What the tool receives ------------------------------------------------------

void TestMainForm::toolCommandLines_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("newUnp");
    QTest::addColumn<bool>("withSetup");
    QTest::addColumn<QStringList>("checks"); // check boxes clicked, in order
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("filter"); // "script" clicks bbScript
    QTest::addColumn<QStringList>("expected");

    // Placeholders are needed because Qt Test calls the data function before init(), when this
    // test's folders do not exist yet. toolCommandLines() replaces them once they do.
    const QString setup = QStringLiteral("%SETUP%");
    QTest::newRow("list") << "bbList" << false << true << QStringList() << QString() << QString() << QString()
                          << QStringList{"-b", "-v", "-h", setup};
    // The password is glued to "-p" and stays one argument with its blank. The options for a new
    // tool, "-u" and "-z", stand after the others and before the setup file.
    QTest::newRow("list, new tool, embedded, password with blank")
        << "bbList" << true << true << QStringList{"cxEmbedded", "cxEncrypted"} << "pa ss" << QString() << QString()
        << QStringList{"-b", "-v", "-h", "-m", "-ppa ss", "-u", "-z", setup};
    // The box is checked but the field left empty: "-p" alone is sent, not left out.
    QTest::newRow("verify, new tool, empty password")
        << "bbVerify" << true << true << QStringList{"cxEncrypted"} << QString() << QString() << QString()
        << QStringList{"-b", "-t", "-h", "-p", "-u", "-z", setup};
    QTest::newRow("general information ignores the options")
        << "bbSetupInfo" << false << true << QStringList{"cxEmbedded", "cxEncrypted"} << "pw" << QString()
        << QString() << QStringList{"-h", setup};
    QTest::newRow("languages, new tool") << "bbLang" << true << true << QStringList() << QString() << QString()
                                         << QString() << QStringList{"-l", "-h", "-u", "-z", setup};
    QTest::newRow("versions send no setup file")
        << "bbVersion" << false << true << QStringList() << QString() << QString() << QString()
        << QStringList{"-i"};
    QTest::newRow("versions, new tool") << "bbVersion" << true << true << QStringList() << QString() << QString()
                                        << QString() << QStringList{"-i", "-u", "-z"};
    // With all boxes checked the command is "-e" where the other extractions send "-x". The filter
    // is split at the semicolon alone, so the second mask keeps its leading blank.
    QTest::newRow("extract, every option, absolute dir with blank, two masks")
        << "bbStart" << false << true
        << QStringList{"cxEmbedded", "cxEncrypted", "cxStrip", "cxOverwrite", "cxDupl"} << "pw"
        << "%ROOT%/out dir" << "*.txt; *.dll"
        << QStringList{"-b", "-e", "-m", "-ppw", "-y", "-a", "-d%ROOT%/out dir", setup, "*.txt", " *.dll"};
    // A relative folder is taken from the setup file's folder. "*.*" means everything and is left
    // out, since the tool extracts all files when it gets no mask.
    QTest::newRow("extract, new tool, relative dir, *.* sends no mask")
        << "bbStart" << true << true << QStringList() << QString() << "sub" << "*.*"
        << QStringList{"-b", "-x", "-d%SETUPDIR%sub", "-u", "-z", setup};
    // The tool makes the script only among the embedded files.
    QTest::newRow("extract the install script into the setup's folder")
        << "bbStart" << true << true << QStringList() << QString() << QString() << "script"
        << QStringList{"-b", "-x", "-m", "-d%SETUPDIR%", "-u", "-z", setup, "install_script.iss"};
    // Without a setup file there is no folder to start from but the program's own, and no setup
    // name is sent.
    QTest::newRow("extract without setup file, relative to the program")
        << "bbStart" << false << false << QStringList() << QString() << QString() << QString()
        << QStringList{"-b", "-x", "-d%PROGDIR%"};
}

void TestMainForm::toolCommandLines()
{
    QFETCH(QString, button);
    QFETCH(bool, newUnp);
    QFETCH(bool, withSetup);
    QFETCH(QStringList, checks);
    QFETCH(QString, password);
    QFETCH(QString, dir);
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);

    if (withSetup) {
        // A setup file on the command line: its general information is shown at once.
        QVERIFY(Start({m_setup}, Expect::SetupInfo));
        // The run at start-up has its own output, checked here and cleared further down, so it
        // cannot be mistaken for the result of the button.
        QCOMPARE(Received(), (QStringList{"-h", m_setup}));
    } else {
        QVERIFY(Start({}, Expect::FileDialog));
    }
    // The fake tool has no version resource.
    QCOMPARE(m_form->NewUnp, false);
    // Set by hand, so that one and the same fake tool shows the command lines for old and new
    // tools.
    m_form->NewUnp = newUnp;

    for (const QString &name : checks) {
        auto *box = Child<QCheckBox>(name.toLatin1().constData());
        // Boxes on the extraction panel take no click while it is hidden. bbExtract toggles the
        // panel, so it is clicked just when the panel is not there; a second click would hide it
        // again.
        if (box->parentWidget() == m_form->pnExtract && m_form->pnExtract->isHidden())
            Click(m_form->bbExtract);
        Click(box);
        QVERIFY2(box->isChecked(), qPrintable(name));
        // The password field appears with the check box, so the text is typed right after that
        // click and before the next box.
        if (name == QLatin1String("cxEncrypted"))
            QTest::keyClicks(m_form->edPassword, password);
    }
    if (button == QLatin1String("bbStart")) {
        if (m_form->pnExtract->isHidden())
            Click(m_form->bbExtract);
        m_form->cbDir->setEditText(Placeholders(dir));
        if (filter == QLatin1String("script")) {
            Click(m_form->bbScript);
            QCOMPARE(m_form->cbFilter->currentText(), QStringLiteral("install_script.iss"));
        } else {
            // The box starts with "*.*". It is cleared first, so that an empty filter in the data
            // really means an empty box and typed text is not appended to the old.
            m_form->cbFilter->lineEdit()->clear();
            QTest::keyClicks(m_form->cbFilter->lineEdit(), filter);
        }
    }
    m_form->ConsoleText.clear();
    // The click returns when the tool's run is over, so the output can be read in the next
    // statement without a wait.
    Click(Child<QPushButton>(button.toLatin1().constData()));

    QStringList want;
    for (const QString &arg : expected)
        want << Placeholders(arg);
    QCOMPARE(Received(), want);
    // The expected header is built from the "-d" argument: its first two characters cut off, the
    // path cleaned, one "/" added. "-d/x/setups dir/" and "-d/x/setups dir" both become "/x/setups
    // dir/", never with a double delimiter. Without a setup file the header is not compared.
    if (button == QLatin1String("bbStart") && withSetup) {
        // The header stands between the (absent) version entries and the output.
        // It names the folder in full, as the user reads it, unquoted.
        QCOMPARE(m_form->ConsoleText.mid(0, 3),
                 (QStringList{QString(), QStringLiteral("<0>*** Extract files from setup ..."),
                              QStringLiteral("Destination directory: <2>")
                                  + QDir::cleanPath(want.at(want.indexOf(QRegularExpression("^-d.*"))).mid(2))
                                  + u'/'}));
    }
}

void TestMainForm::extractionPanelAndPassword()
{
    QVERIFY(Start({QStringLiteral("/w:secret"), m_setup}, Expect::SetupInfo));
    // A password on the command line checks the box and shows the field.
    QVERIFY(m_form->cxEncrypted->isChecked());
    QVERIFY(m_form->edPassword->isVisible());
    QCOMPARE(m_form->edPassword->text(), QStringLiteral("secret"));
    QCOMPARE(m_form->edPassword->echoMode(), QLineEdit::Password);

    // The check box came up checked by the argument, so the first click hides the field and the
    // second brings it back.
    Click(m_form->cxEncrypted);
    QVERIFY(!m_form->cxEncrypted->isChecked());
    QVERIFY(m_form->edPassword->isHidden());
    Click(m_form->cxEncrypted);
    QVERIFY(m_form->edPassword->isVisible());

    // bbExtract toggles; the list and the verification hide the panel, the
    // other actions leave it as it is.
    Click(m_form->bbExtract);
    QVERIFY(m_form->pnExtract->isVisible());
    Click(m_form->bbSetupInfo);
    QVERIFY(m_form->pnExtract->isVisible());
    Click(m_form->bbLang);
    QVERIFY(m_form->pnExtract->isVisible());
    Click(m_form->bbList);
    QVERIFY(m_form->pnExtract->isHidden());
    Click(m_form->bbExtract);
    Click(m_form->bbVerify);
    QVERIFY(m_form->pnExtract->isHidden());
    // The verification has hidden the panel, so two clicks show it and hide it again.
    Click(m_form->bbExtract);
    Click(m_form->bbExtract);
    QVERIFY(m_form->pnExtract->isHidden());
}

// The label's width moves the field right; its right edge stays where it
// was designed, a gap before the Contents button (they touched).
void TestMainForm::passwordFieldClearOfContents()
{
    QVERIFY(Start({QStringLiteral("/w:secret"), m_setup}, Expect::SetupInfo));
    QVERIFY(m_form->edPassword->isVisible());
    QVERIFY(m_form->laPassword->geometry().right() < m_form->edPassword->x());
    // QRect::right() is the last column inside the field, x + width - 1. A longer label may
    // therefore make the field narrower but must not push this edge to the right.
    QCOMPARE(m_form->edPassword->geometry().right(), 180);
    QVERIFY(m_form->bbContents->x() - m_form->edPassword->geometry().right() >= 8);
}

// ---- Drops ----------------------------------------------------------------------------

void TestMainForm::dropFiles_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QString>("taken"); // empty: refused

    QTest::newRow("upper-case extension") << QStringList{"Setup.EXE"} << "Setup.EXE";
    QTest::newRow("text file") << QStringList{"notes.txt"} << QString();
    QTest::newRow("folder") << QStringList{"folder"} << QString();
    QTest::newRow("two files, the first counts") << QStringList{"first.exe", "second.txt"} << "first.exe";
    // A README dropped along with the setup: the setup is taken.
    QTest::newRow("the first .exe among them") << QStringList{"README.txt", "first.exe", "second.exe"} << "first.exe";
    // The word "folder" is special in dropFiles(), which creates a real folder for it.
    QTest::newRow("no .exe among them") << QStringList{"README.txt", "folder"} << QString();
}

void TestMainForm::dropFiles()
{
    QFETCH(QStringList, dropped);
    QFETCH(QString, taken);

    QStringList paths;
    for (const QString &name : dropped) {
        const QString path = m_setupDir + name;
        if (name == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(WriteBytes(path, "MZ"));
        // Every dropped file gets the same "MZ" content, notes.txt too. What is taken or refused
        // in these rows is thus decided by the name and by being a file, not by what is inside.
        paths << path;
    }
    QVERIFY(Start({}, Expect::FileDialog));

    QString error;
    if (taken.isEmpty()) {
        MsgDialogs::setNextHandler([&](QDialog *d) {
            error = d->findChild<QLabel *>(QStringLiteral("Message"))->text();
            d->accept();
        });
    }
    // Calls the window's drop method directly with the paths; realDropEvent() covers the way there
    // through Qt's events.
    m_form->DropFiles(paths);

    // A refusal must leave no trace: the box, its history and the output stay empty behind the
    // message.
    if (taken.isEmpty()) {
        QCOMPARE(error, QStringLiteral("This application only allows dropping of exe files!"));
        QCOMPARE(m_form->cbFile->currentText(), QString());
        QCOMPARE(m_form->cbFile->count(), 0);
        QVERIFY(m_form->ConsoleText.isEmpty());
    } else {
        const QString path = m_setupDir + taken;
        QCOMPARE(m_form->cbFile->currentText(), path);
        QCOMPARE(m_form->cbFile->Items(), QStringList{path});
        QCOMPARE(Received(), (QStringList{"-h", path}));
    }
}

void TestMainForm::realDropEvent()
{
    const QString first = m_setupDir + QStringLiteral("a.exe");
    const QString second = m_setupDir + QStringLiteral("b.exe");
    QVERIFY(WriteBytes(first, "MZ"));
    QVERIFY(WriteBytes(second, "MZ"));
    QVERIFY(Start({}, Expect::FileDialog));

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    // The events go to the main window, at the place where the pane lies within it. The drop
    // target is therefore the window as a whole, with the position given in its coordinates.
    const QPoint at = m_form->pbShowText->mapTo(m_form.get(), QPoint(10, 10));
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_form.get(), &drop);
    QVERIFY(drop.isAccepted());

    // Waits, since the window may deal with the files after the event handler has returned to the
    // sender of the drop.
    QTRY_COMPARE(m_form->cbFile->currentText(), first);
    QCOMPARE(m_form->cbFile->Items(), QStringList{first});
    QCOMPARE(Received(), (QStringList{"-h", first}));
}

// ---- Settings and histories --------------------------------------------------------

void TestMainForm::settingsSurviveRestart()
{
    const QString out = m_root->path() + QStringLiteral("/out");
    QVERIFY(Start({QStringLiteral("/f:*.txt"), QStringLiteral("/d:") + out, m_setup}, Expect::SetupInfo));
    // Read before the window closes, for this is the position the file must contain. Where the
    // window first appears is not fixed, so the expected text takes the numbers from here.
    const QPoint pos = m_form->pos();
    Click(m_form->bbExit);
    QVERIFY(!m_form->isVisible());

    // arg() replaces %1 and %2 and leaves names such as %SETUP% alone, because no digit follows
    // their percent sign. Placeholders() fills those in afterwards. The filter from the command
    // line stands before the default "*.*" in the history.
    const QString expected = QStringLiteral("[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"
                                            "[Config]\r\nLeft=%1\r\nTop=%2\r\nWidth=671\r\nHeight=461\r\n"
                                            "Unpacker=%PROGDIR%innounp\r\n\r\n"
                                            "[Filter]\r\nHistory0=*.txt\r\nHistory1=*.*\r\n\r\n"
                                            "[Files]\r\nName0=%SETUP%\r\n\r\n"
                                            "[Directories]\r\nName0=%ROOT%/out\r\n\r\n")
                                 .arg(pos.x())
                                 .arg(pos.y());
    const QByteArray first = ReadBytes(m_iniName);
    QCOMPARE(first, Utf16File(Placeholders(expected)));

    // The next start shows all of it again and writes the same bytes.
    m_form.reset();
    // No arguments now, yet the general information is expected: the most recent setup file comes
    // from the history and is shown in place of the file dialog.
    QVERIFY(Start({}, Expect::SetupInfo));
    QCOMPARE(m_form->pos(), pos);
    QCOMPARE(m_form->size(), QSize(671, 461));
    QCOMPARE(m_form->cbFilter->Items(), (QStringList{"*.txt", "*.*"}));
    QCOMPARE(m_form->cbFilter->currentText(), QStringLiteral("*.txt"));
    QCOMPARE(m_form->cbFile->Items(), QStringList{m_setup});
    QCOMPARE(m_form->cbFile->currentText(), m_setup);
    QCOMPARE(m_form->cbDir->Items(), QStringList{out});
    QCOMPARE(m_form->cbDir->currentText(), out);
    QCOMPARE(Received(), (QStringList{"-h", m_setup}));
    m_form->close();
    // Loading and saving without a change must be neutral to the byte, or the file would drift
    // with each start.
    QCOMPARE(ReadBytes(m_iniName), first);
}

void TestMainForm::storedSettingsAppliedAndKept()
{
    const QString kept = m_setupDir + QStringLiteral("kept.exe");
    QVERIFY(WriteBytes(kept, "MZ"));
    // gone.exe is named in the history but not created. The [Other] section belongs to nobody here
    // and is there to show that it survives the rewriting.
    SeedSettings(QStringLiteral("[Config]\r\nLeft=60\r\nTop=40\r\nWidth=700\r\nHeight=500\r\n"
                                "Unpacker=%PROGDIR%innounp\r\n\r\n"
                                "[Files]\r\nName0=%SETUP%\r\nName1=%SETUPDIR%gone.exe\r\nName2=%SETUPDIR%kept.exe\r\n\r\n"
                                "[Other]\r\nKeep=this\r\n\r\n"));
    QVERIFY(Start({}, Expect::SetupInfo));

    // A placement that fits the screen is taken as stored.
    QCOMPARE(m_form->size(), QSize(700, 500));
    QCOMPARE(m_form->pos(), QPoint(60, 40));
    // The vanished file is dropped, the first remaining one selected.
    QCOMPARE(m_form->cbFile->Items(), (QStringList{m_setup, kept}));
    QCOMPARE(m_form->cbFile->currentText(), m_setup);
    QCOMPARE(Received(), (QStringList{"-h", m_setup}));
    m_form->close();

    // Config rewritten in place, other sections kept, histories at the end,
    // an empty history leaves no section.
    QCOMPARE(ReadBytes(m_iniName),
             Utf16File(Placeholders(QStringLiteral(
                 "[Config]\r\nLeft=60\r\nTop=40\r\nWidth=700\r\nHeight=500\r\nUnpacker=%PROGDIR%innounp\r\n\r\n"
                 "[Other]\r\nKeep=this\r\n\r\n"
                 "[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"
                 "[Filter]\r\nHistory0=*.*\r\n\r\n"
                 "[Files]\r\nName0=%SETUP%\r\nName1=%SETUPDIR%kept.exe\r\n\r\n"))));
}

void TestMainForm::emptyDirectoryBoxGetsHistoryBack()
{
    SeedSettings(QStringLiteral("[Directories]\r\nName0=/first\r\nName1=/second\r\n\r\n"));
    QVERIFY(Start({}, Expect::FileDialog));
    QCOMPARE(m_form->cbDir->currentText(), QStringLiteral("/first"));
    Click(m_form->bbExtract);
    m_form->activateWindow();
    // Keyboard focus exists just in an active window, so the checks of hasFocus() below would time
    // out without this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

    m_form->cbDir->setFocus();
    QTRY_VERIFY(m_form->cbDir->hasFocus());
    m_form->cbDir->lineEdit()->selectAll();
    QTest::keyClick(m_form->cbDir->lineEdit(), Qt::Key_Delete);
    QCOMPARE(m_form->cbDir->currentText(), QString());
    // Moving the focus to another control is what counts as leaving the box. Left empty, it takes
    // its first history entry again, and the history itself is unchanged. The folders need not
    // exist for that.
    m_form->cbFilter->setFocus();
    QTRY_VERIFY(m_form->cbFilter->hasFocus());
    QCOMPARE(m_form->cbDir->currentText(), QStringLiteral("/first"));
    QCOMPARE(m_form->cbDir->Items(), (QStringList{"/first", "/second"}));

    // A typed directory goes to the top of the history when the box is left.
    m_form->cbDir->setFocus();
    QTRY_VERIFY(m_form->cbDir->hasFocus());
    m_form->cbDir->lineEdit()->selectAll();
    QTest::keyClicks(m_form->cbDir->lineEdit(), QStringLiteral("/third"));
    m_form->cbFilter->setFocus();
    QTRY_VERIFY(m_form->cbFilter->hasFocus());
    QCOMPARE(m_form->cbDir->Items(), (QStringList{"/third", "/first", "/second"}));
}

void TestMainForm::directoryBoxLeftOnlyForAnotherControl()
{
    SeedSettings(QStringLiteral("[Directories]\r\nName0=/first\r\nName1=/second\r\n\r\n"));
    QVERIFY(Start({}, Expect::FileDialog));
    Click(m_form->bbExtract);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    THistoryComboBox *box = m_form->cbDir;
    const QStringList history{"/first", "/second"};
    // Focuses the box and replaces its whole text. Typing nothing would leave the selected old
    // text in place, so an empty text needs the Delete key instead.
    auto typeInto = [&](const QString &text) {
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->lineEdit()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        else
            QTest::keyClicks(box->lineEdit(), text);
    };

    // Opening the box's own list is no leaving.
    typeInto(QStringLiteral("/hal"));
    // The list takes the focus away from the edit field. If that counted as leaving, the
    // half-typed "/hal" would already stand in the history at the next check.
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    QCOMPARE(box->Items(), history);
    box->hidePopup();
    // Closed up without a choice: entry 0 comes back into the box.
    QTRY_COMPARE(box->currentText(), QStringLiteral("/first"));
    QCOMPARE(box->Items(), history);

    // Nor is another window taking the activation, half-typed or emptied.
    QWidget other;
    other.resize(200, 100);
    for (const QString &text : {QStringLiteral("/hal"), QString()}) {
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // Done anew for each text, as the round before has moved the activation to the other
        // window. The text must stay exactly as typed and the history untouched, for "/hal" as
        // well as for the empty box.
        typeInto(text);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(box->Items(), history);
        QCOMPARE(box->currentText(), text);
        other.hide();
    }

    // Another control of the window: now it is left.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    typeInto(QStringLiteral("/half"));
    m_form->cbFilter->setFocus();
    QTRY_VERIFY(m_form->cbFilter->hasFocus());
    QCOMPARE(box->Items(), (QStringList{"/half", "/first", "/second"}));
}

void TestMainForm::fileBoxCloseUp()
{
    const QString second = m_setupDir + QStringLiteral("second.exe");
    QVERIFY(WriteBytes(second, "MZ"));
    SeedSettings(QStringLiteral("[Files]\r\nName0=%SETUP%\r\nName1=%SETUPDIR%second.exe\r\n\r\n"));
    QVERIFY(Start({}, Expect::SetupInfo));

    // Choosing the second entry moves it to the top and shows its information.
    m_form->cbFile->showPopup();
    QAbstractItemView *view = m_form->cbFile->view();
    QTRY_VERIFY(view->isVisible());
    // A real click on the second row of the open list, at the middle of its rectangle. Setting the
    // index in code would not go through the closing of the list, which is what starts the run.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    QTRY_COMPARE(Received(), (QStringList{"-h", second}));
    QCOMPARE(m_form->cbFile->Items(), (QStringList{second, m_setup}));
    QCOMPARE(m_form->cbFile->currentText(), second);

    // A typed name is no entry: closing the list brings back the most recent one.
    m_form->cbFile->lineEdit()->selectAll();
    QTest::keyClicks(m_form->cbFile->lineEdit(), QStringLiteral("typed.exe"));
    // The output of the earlier choice names the same file. Uncleared, it would satisfy the check
    // below before the list was even closed.
    m_form->ConsoleText.clear();
    m_form->cbFile->showPopup();
    QTRY_VERIFY(view->isVisible());
    m_form->cbFile->hidePopup();
    QTRY_COMPARE(Received(), (QStringList{"-h", second}));
    QCOMPARE(m_form->cbFile->currentText(), second);
    QCOMPARE(m_form->cbFile->Items(), (QStringList{second, m_setup}));
}

// The box stays in its simple style with no entry or one, since a list would offer nothing to
// choose. The second distinct file switches it. The dialog then picks an entry that is already
// known: it moves to the top, the count stays at 2 and the style stays as it is.
void TestMainForm::historyBoxOffersListFromTwoEntries()
{
    const QString first = m_setupDir + QStringLiteral("first.exe");
    const QString second = m_setupDir + QStringLiteral("second.exe");
    QVERIFY(WriteBytes(first, "MZ"));
    QVERIFY(WriteBytes(second, "MZ"));
    QVERIFY(Start({}, Expect::FileDialog));
    QVERIFY(m_form->cbFile->IsSimpleStyle());
    QVERIFY(m_form->cbFilter->IsSimpleStyle());

    m_form->DropFiles({first});
    QVERIFY(m_form->cbFile->IsSimpleStyle());
    m_form->DropFiles({second});
    QCOMPARE(m_form->cbFile->count(), 2);
    QVERIFY(!m_form->cbFile->IsSimpleStyle());

    // The same through the file dialog.
    QVERIFY(m_form->cbDir->IsSimpleStyle());
    MsgDialogs::setNextHandler([&](QDialog *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        QVERIFY(dialog);
        dialog->selectFile(first);
        // QFileDialog hides accept() from callers, while QDialog has it public. The call is
        // virtual, so the file dialog's own version runs all the same.
        static_cast<QDialog *>(dialog)->accept();
    });
    Click(m_form->bbFile);
    QCOMPARE(m_form->cbFile->Items(), (QStringList{first, second}));
    QVERIFY(!m_form->cbFile->IsSimpleStyle());
}

void TestMainForm::copyPathOfSetup()
{
    const QString setup = m_setupDir + QStringLiteral("setup-1.2.exe");
    QVERIFY(WriteBytes(setup, "MZ"));
    SeedSettings(QStringLiteral("[Directories]\r\nName0=/elsewhere\r\n\r\n"));
    QVERIFY(Start({setup}, Expect::SetupInfo));
    Click(m_form->bbExtract);
    Click(m_form->bbCopyPath);
    // Just the last extension goes: "setup-1.2.exe" gives "setup-1.2", not "setup-1". The path
    // enters the history at once, before the older entry.
    QCOMPARE(m_form->cbDir->currentText(), m_setupDir + QStringLiteral("setup-1.2"));
    QCOMPARE(m_form->cbDir->Items(), (QStringList{m_setupDir + QStringLiteral("setup-1.2"), "/elsewhere"}));
}

void TestMainForm::missingToolCancelledEndsProgram()
{
    // init() has put a tool beside the program. Without it the window searches at start, and
    // refusing that search closes the window without any further click.
    QVERIFY(QFile::remove(m_progDir + QStringLiteral("innounp")));
    QString title;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        title = d->windowTitle();
        d->reject();
    });
    m_form = std::make_unique<TMainForm>(QStringList());
    m_form->show();
    QTRY_VERIFY(!m_form->isVisible());
    QCOMPARE(title, QStringLiteral("Search for \"innounp\""));
    // Settings are written as at any close, with the default tool path.
    const QByteArray stored = ReadBytes(m_iniName);
    // mid(2) drops the byte order mark that Utf16File() puts in front, because the text searched
    // for stands in the middle of the file.
    QVERIFY(stored.contains(Utf16File(QStringLiteral("Unpacker=") + m_progDir + QStringLiteral("innounp\r\n")).mid(2)));
}

void TestMainForm::captionAndAboutBox()
{
    QVERIFY(Start({}, Expect::FileDialog));
    QVERIFY(QRegularExpression(QStringLiteral("^Crateview \\(Version \\d+\\.\\d+\\.\\d+\\)$"))
                .match(m_form->ProgVersName)
                .hasMatch());
    QCOMPARE(m_form->windowTitle(), m_form->ProgVersName + QStringLiteral(" - Inspect and unpack InnoSetup files"));

    QString shown;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        shown = d->findChild<QLabel *>(QStringLiteral("Message"))->text();
        d->accept();
    });
    Click(m_form->bbInfo);
    const QStringList lines = shown.split(u'\n');
    QVERIFY2(lines.size() == 14, qPrintable(shown));
    QCOMPARE(lines.at(0), m_form->ProgVersName + QStringLiteral(" - ") + m_form->ProgVersDate);
    QVERIFY(!m_form->ProgVersDate.isEmpty());
    QCOMPARE(lines.at(1), QStringLiteral("Inspect and unpack InnoSetup files"));
    QVERIFY(lines.at(2).startsWith(QLatin1String("Copyright")));
    QVERIFY(QRegularExpression(QStringLiteral("^E-Mail: \\S+@\\S+$")).match(lines.at(3)).hasMatch());
    QCOMPARE(lines.at(4), QString());
    QCOMPARE(lines.at(5),
             QStringLiteral("Command line options: [<name>] [/d:<ddir>] [/f:<filter>] [/p] [/m] [/s] [/a] [/o]"));
    QCOMPARE(lines.at(6), QStringLiteral("\t<name>\t: name of setup file to be unpacked"));
    QCOMPARE(lines.at(13), QStringLiteral("\t/o\t: overwrite files"));
}

void TestMainForm::filterEditedAsList()
{
    SeedSettings(QStringLiteral("[Filter]\r\nHistory0=*.*\r\nHistory1=*.txt;*.dll\r\n\r\n"));
    QVERIFY(Start({}, Expect::FileDialog));
    TSelectFromListDialog listDialog;
    // The list dialog lives on this test's stack, and the clicks on bbFilter below happen while it
    // exists.
    m_form->SetDialogs(nullptr, &listDialog);
    Click(m_form->bbExtract);
    m_form->cbFilter->lineEdit()->selectAll();
    // The typed text equals the second history entry. Confirming it must move that entry up, so
    // the history still has two entries afterwards.
    QTest::keyClicks(m_form->cbFilter->lineEdit(), QStringLiteral("*.txt;*.dll"));

    // Confirmed unchanged: the entry moves to the top, not in twice.
    QStringList shown;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        for (int i = 0; i < d->findChild<QListWidget *>(QStringLiteral("lbxStringList"))->count(); ++i)
            shown << d->findChild<QListWidget *>(QStringLiteral("lbxStringList"))->item(i)->text();
        d->findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
    });
    Click(m_form->bbFilter);
    QCOMPARE(shown, (QStringList{"*.txt", "*.dll"}));
    QCOMPARE(m_form->cbFilter->Items(), (QStringList{"*.txt;*.dll", "*.*"}));
    QCOMPARE(m_form->cbFilter->currentText(), QStringLiteral("*.txt;*.dll"));

    // An added item is joined in; a cancelled edit changes nothing.
    QStringList confirmed;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        // The input dialog opens and closes within the click on btnInsert. Its handler is
        // therefore queued before that click, from inside the handler of the outer dialog.
        MsgDialogs::setNextHandler([](QDialog *input) {
            auto *edit = input->findChild<QLineEdit *>(QStringLiteral("TextFeld"));
            edit->setText(QStringLiteral("*.INI"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        d->findChild<QPushButton *>(QStringLiteral("btnInsert"))->click();
        auto *list = d->findChild<QListWidget *>(QStringLiteral("lbxStringList"));
        for (int i = 0; i < list->count(); ++i)
            confirmed << list->item(i)->text();
        d->findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
    });
    Click(m_form->bbFilter);
    QCOMPARE(confirmed.size(), 3);
    QVERIFY(confirmed.contains(QStringLiteral("*.INI")));
    // The dialog lower-cases its entries when it is confirmed.
    const QString joined = confirmed.join(u';').toLower();
    QCOMPARE(m_form->cbFilter->currentText(), joined);
    QCOMPARE(m_form->cbFilter->Items(), (QStringList{joined, "*.txt;*.dll", "*.*"}));

    // Cancelled: neither the text nor the number of history entries may change.
    MsgDialogs::setNextAnswer(mrCancel);
    Click(m_form->bbFilter);
    QCOMPARE(m_form->cbFilter->currentText(), joined);
    QCOMPARE(m_form->cbFilter->count(), 3);
}

// ---- Which options the tool takes ---------------------------------------------------

void TestMainForm::newUnpackerFromVersion_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("newUnp");

    // The border for the newer options lies between 1.69 and 1.70. A program without version
    // information counts as old, but the built Linux tool is recognised as new.
    QTest::newRow("1.69") << VersionFixtures + "/tool169.exe" << false;
    QTest::newRow("1.70") << VersionFixtures + "/tool170.exe" << true;
    QTest::newRow("2.67") << VersionFixtures + "/tool267.exe" << true;
    QTest::newRow("no version resource") << VersionFixtures + "/noresource.exe" << false;
    QTest::newRow("built Linux tool") << RealTool << true;
}

void TestMainForm::newUnpackerFromVersion()
{
    QFETCH(QString, tool);
    QFETCH(bool, newUnp);
    if (!QFileInfo::exists(tool))
        QSKIP("fixture not built (mingw-w64 missing)");
    // The tool comes from the settings here, so the decision is made while the window starts, with
    // no click involved.
    SeedSettings(QStringLiteral("[Config]\r\nUnpacker=") + tool + CrLf);
    QVERIFY(Start({}, Expect::FileDialog));
    QCOMPARE(m_form->UnpProg, tool);
    QCOMPARE(m_form->NewUnp, newUnp);
}

void TestMainForm::chosenToolDecidesNewOptions()
{
    const QString tool = VersionFixtures + QStringLiteral("/tool267.exe");
    if (!QFileInfo::exists(tool))
        QSKIP("fixture not built (mingw-w64 missing)");
    QVERIFY(Start({}, Expect::FileDialog));
    // Starts from the fake tool, which counts as old. The choice below must therefore make the
    // window decide anew, not keep the answer from the start.
    QCOMPARE(m_form->NewUnp, false);

    QString title;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        dialog->selectFile(tool);
        static_cast<QDialog *>(dialog)->accept();
    });
    Click(m_form->bbOptions);
    QCOMPARE(title, QStringLiteral("Search for \"innounp\""));
    QCOMPARE(m_form->UnpProg, tool);
    QCOMPARE(m_form->NewUnp, true);

    // A cancelled search keeps the tool.
    MsgDialogs::setNextAnswer(QDialog::Rejected);
    Click(m_form->bbOptions);
    QCOMPARE(m_form->UnpProg, tool);
    QCOMPARE(m_form->NewUnp, true);
}

void TestMainForm::settingsWriteErrorAtClose()
{
    // A folder where the file should be: reading gives defaults, writing fails.
    QVERIFY(QDir().mkpath(m_iniName));
    QVERIFY(Start({}, Expect::FileDialog));

    QStringList errors;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        errors << d->findChild<QLabel *>(QStringLiteral("Message"))->text();
        d->accept();
    });
    Click(m_form->bbExit);
    // One message for the one failed write, and the window closes in spite of it. A second message
    // would find no answer and fail in cleanup().
    QCOMPARE(errors, QStringList{QStringLiteral("Error writing to \"%1\"").arg(m_iniName)});
    QVERIFY(!m_form->isVisible());
    QVERIFY(QFileInfo(m_iniName).isDir());
}

// ---- Output pane -------------------------------------------------------------------

void TestMainForm::SetPaneHeight(int height)
{
    // Grows or shrinks the window by what the pane lacks: a pane of 200 pixels that should have
    // 180 makes the window 20 lower. A new size can change the layout around the pane, so up to
    // three rounds are made before the height is compared.
    for (int i = 0; i < 3 && m_form->pbShowText->height() != height; ++i) {
        m_form->resize(m_form->width(), m_form->height() + height - m_form->pbShowText->height());
        QCoreApplication::processEvents();
    }
    QCOMPARE(m_form->pbShowText->height(), height);
}

// Puts entries into the pane without running a tool. ConsoleText is replaced whole, and the
// refresh then works out the scroll bars and the position: at the end or at the top.
void TestMainForm::Fill(const QStringList &entries, bool scrollToEnd)
{
    m_form->ConsoleText = entries;
    m_form->RefreshOutputPane(scrollToEnd);
}

QImage TestMainForm::GrabPane() const
{
    // One fixed format without transparency, so that colours read from it and images cut from it
    // can be compared directly.
    return m_form->pbShowText->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void TestMainForm::paneRowsAndScrolling()
{
    QVERIFY(Start({}, Expect::FileDialog));
    // RowInks() and RowImage() count in rows of 16 pixels. With another line height they would
    // look at the wrong places, so this is checked first.
    QCOMPARE(m_form->paShowText->LineHeight, 16);
    Fill({}, false);
    QVERIFY(m_form->sbVert->isHidden());
    QVERIFY(m_form->sbHorz->isHidden());
    QCOMPARE(m_form->paShowText->TextWdt, 0);
    SetPaneHeight(180);

    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("entry %1").arg(i);
    Fill(twelve, false);
    // A pane of 180 pixels shows 11 rows. Twelve entries are one too many, so the scroll bar's
    // range is 1. The same sum gives 100 - 11 = 89 below.
    QCOMPARE(m_form->paShowText->VisibleLines, 11);
    QVERIFY(m_form->sbVert->isVisible());
    QCOMPARE(m_form->sbVert->maximum(), 1);
    QCOMPARE(m_form->pbShowText->height(), 180);

    // Each entry's colour tells which entry a row shows.
    QStringList hundred;
    for (int i = 0; i < 100; ++i) {
        // Five kinds of entry: 0 is maroon, 88 blue, 89 red, 99 green, the others black. Scrolled
        // to the end the first row must be red and the eleventh green. Blue in sight would mean
        // the view starts one entry too early.
        const char digit = i == 0 ? '4' : i == 88 ? '3' : i == 89 ? '1' : i == 99 ? '2' : '0';
        hundred << QStringLiteral("<%1>HHHH %2").arg(QChar::fromLatin1(digit)).arg(i);
    }
    Fill(hundred, true);
    QCOMPARE(m_form->sbVert->maximum(), 89);
    QCOMPARE(m_form->sbVert->value(), 89);
    QImage pane = GrabPane();
    QVERIFY(RowInks(pane, 0).value(Ink::Red).present());
    QVERIFY(RowInks(pane, 10).value(Ink::Green).present());
    for (int row = 0; row <= 11; ++row)
        QVERIFY(!RowInks(pane, row).value(Ink::Blue).present());

    Click(m_form->bbUp);
    QCOMPARE(m_form->sbVert->value(), 0);
    pane = GrabPane();
    QVERIFY(RowInks(pane, 0).value(Ink::Maroon).present());
    QVERIFY(!RowInks(pane, 0).value(Ink::Red).present());
    Click(m_form->bbDown);
    QCOMPARE(m_form->sbVert->value(), 89);

    Fill(hundred, false);
    QCOMPARE(m_form->sbVert->value(), 0);
    QVERIFY(RowInks(GrabPane(), 0).value(Ink::Maroon).present());

    // A taller window shows more rows and keeps the position within range.
    Fill(hundred, true);
    // 48 pixels more are three more rows: 14 visible, and 100 - 14 = 86 as the new end. The old
    // position 89 would lie beyond it and must come down.
    SetPaneHeight(180 + 3 * 16);
    QCOMPARE(m_form->paShowText->VisibleLines, 14);
    QCOMPARE(m_form->sbVert->maximum(), 86);
    QCOMPARE(m_form->sbVert->value(), 86);
}

void TestMainForm::paneWheel()
{
    QVERIFY(Start({}, Expect::FileDialog));
    Fill({}, false);
    SetPaneHeight(180);
    QStringList entries;
    for (int i = 0; i < 20; ++i)
        entries << QStringLiteral("entry %1").arg(i);
    Fill(entries, false);
    QCOMPARE(m_form->sbVert->maximum(), 9);

    // Sends a wheel event to the middle of a widget and tells whether it was accepted. A negative
    // delta scrolls down; 120 is one notch of a usual wheel.
    auto wheel = [&](QWidget *target, int delta) {
        const QPointF local = target->rect().center();
        QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &event);
        return event.isAccepted();
    };

    // One entry per event, whatever the delta.
    QVERIFY(wheel(m_form->pbShowText, -360));
    // The delta of -360 stands for three notches, yet the position moves by one.
    QCOMPARE(m_form->sbVert->value(), 1);
    QVERIFY(wheel(m_form->pbShowText, 120));
    QCOMPARE(m_form->sbVert->value(), 0);
    QVERIFY(wheel(m_form->pbShowText, 120));
    // Already at the top: nothing moves, but the event is accepted and so does not travel on to
    // the widget's parent.
    QCOMPARE(m_form->sbVert->value(), 0);
    // Outside the pane: unchanged and unhandled.
    QVERIFY(!wheel(m_form->pnTop, -120));
    QCOMPARE(m_form->sbVert->value(), 0);
    // At the end the event is still handled.
    Click(m_form->bbDown);
    QVERIFY(wheel(m_form->pbShowText, -120));
    QCOMPARE(m_form->sbVert->value(), 9);
    // Without a vertical bar nothing moves.
    Fill(entries.mid(0, 3), false);
    QVERIFY(m_form->sbVert->isHidden());
    QVERIFY(!wheel(m_form->pbShowText, -120));
    QCOMPARE(m_form->sbVert->value(), 0);
}

void TestMainForm::paneColours()
{
    QVERIFY(Start({}, Expect::FileDialog));
    Fill({}, false);
    SetPaneHeight(180);

    Fill({QStringLiteral("<0>Name:<2>value"), QStringLiteral("plain after green")}, false);
    QImage pane = GrabPane();
    const auto row0 = RowInks(pane, 0);
    QVERIFY(row0.value(Ink::Black).present());
    QVERIFY(row0.value(Ink::Green).present());
    // Name: in black, directly followed by value in green.
    QVERIFY(row0.value(Ink::Black).last < row0.value(Ink::Green).first);
    // The two pieces must stand close together: a marker takes up no room of its own, neither as
    // text nor as a gap.
    QVERIFY(row0.value(Ink::Green).first - row0.value(Ink::Black).last < 16);
    // Drawn from the left margin of 5 pixels.
    QVERIFY(row0.value(Ink::Black).first >= 5 && row0.value(Ink::Black).first <= 8);
    // The colour carries over into the next row within one repaint.
    const auto row1 = RowInks(pane, 1);
    // The second entry has no marker and is green from the first to the last glyph. The painter
    // thus keeps its colour from one entry to the next.
    QVERIFY(row1.value(Ink::Green).present());
    QVERIFY(!row1.value(Ink::Black).present());

    // Every repaint starts again in the window text colour.
    Fill({QStringLiteral("plain first"), QStringLiteral("<2>green")}, false);
    pane = GrabPane();
    QVERIFY(RowInks(pane, 0).value(Ink::Black).present());
    QVERIFY(!RowInks(pane, 0).value(Ink::Green).present());
    // The right-most column and the bottom row are left unpainted by the fill;
    // everything else outside the text is white.
    QCOMPARE(pane.pixel(pane.width() - 2, pane.height() - 2), qRgb(255, 255, 255));
}

void TestMainForm::hiddenMarkersJoinWords_data()
{
    // None of these markers is a colour from 0 to 4. They must vanish from the picture and leave
    // the current colour alone. Even a "<" without a ">" is not drawn.
    QTest::addColumn<QString>("entry");
    QTest::newRow("digit 5") << "<3>AAA<5>BBB";
    QTest::newRow("letter") << "<3>AAA<x>BBB";
    QTest::newRow("'>' three positions after '<'") << "<3>AAA<ab>BBB";
    QTest::newRow("lone '<'") << "<3>AAA<BBB";
}

void TestMainForm::hiddenMarkersJoinWords()
{
    QFETCH(QString, entry);
    QVERIFY(Start({}, Expect::FileDialog));
    // The same two pieces, split by a marker that is no colour change.
    Fill({entry, QStringLiteral("<3>AAA<3>BBB")}, false);
    const QImage pane = GrabPane();
    // Makes sure that there is text in the row at all, since two empty rows would be equal as
    // well.
    QVERIFY(RowInks(pane, 0).value(Ink::Blue).present());
    // Changing from blue to blue shows nothing, so the second row is "AAA" directly followed by
    // "BBB". The first must match it to the pixel, which fails as soon as some part of its marker
    // is drawn or resets the colour.
    QCOMPARE(RowImage(pane, 0), RowImage(pane, 1));
}

void TestMainForm::copyOutputToClipboard()
{
    // A real setup gives marked version entries before the listing.
    const QString setup = m_setupDir + QStringLiteral("basic setup.exe");
    // The tool is still the fake one and prints its arguments. The marked entries in front come
    // from the window, which reads the version information of the setup file itself.
    QVERIFY(QFile::copy(ToolData + QStringLiteral("/basic-5.5.9.exe"), setup));
    QVERIFY(Start({setup}, Expect::SetupInfo));
    Click(m_form->bbList);
    QVERIFY(m_form->ConsoleText.first().startsWith(QLatin1String("<0>")));
    QCOMPARE(Received(), (QStringList{"-b", "-v", "-h", setup}));

    // What is shown is not what the box holds at the time of copying.
    m_form->cbFile->setEditText(QStringLiteral("typed name.exe"));
    Click(m_form->bbCopyResult);
    // Linux line ends: pasted into a terminal or an editor, no stray CR.
    QString expected = QStringLiteral("Filename: typed name.exe\n\n");
    // Each entry is copied before the markers are cut out, so ConsoleText keeps them. The empty
    // last entry adds a line end of its own, which is why the text ends with two.
    for (QString entry : m_form->ConsoleText)
        expected += entry.remove(QRegularExpression(QStringLiteral("<[0-9]>"))) + u'\n';
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QVERIFY(!expected.contains(u'\r'));
    QVERIFY(expected.contains(QLatin1String("Fixture Basic App Setup\n")));
    QVERIFY(expected.endsWith(setup + QStringLiteral("\n\n")));

    // Ctrl+C in the pane copies the same text.
    QGuiApplication::clipboard()->clear();
    m_form->paShowText->setFocus();
    QTest::keyClick(m_form->paShowText, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

// ---- The real tool ----------------------------------------------------------------------

void TestMainForm::realToolListsAndExtracts()
{
    QFile manifestFile(ToolData + QStringLiteral("/basic.json"));
    QVERIFY(manifestFile.open(QIODevice::ReadOnly));
    const QJsonArray files = QJsonDocument::fromJson(manifestFile.readAll()).object().value("files").toArray();
    QVERIFY(files.size() > 3);

    const QString setup = m_setupDir + QStringLiteral("basic setup.exe");
    QVERIFY(QFile::copy(ToolData + QStringLiteral("/basic-5.5.9.exe"), setup));
    SeedSettings(QStringLiteral("[Config]\r\nUnpacker=") + RealTool + CrLf);
    QVERIFY(Start({setup}, Expect::SetupInfo));
    QVERIFY(m_form->NewUnp);

    Click(m_form->bbList);
    const QString listing = m_form->ConsoleText.join(u'\n');
    for (const QJsonValue &file : files) {
        // The listing is searched with the manifest's own spelling, backslashes included. For the
        // files on disk the path is converted further down.
        const QString installPath = file.toObject().value("install_path").toString();
        QVERIFY2(listing.contains(installPath), qPrintable(installPath + QStringLiteral(" not in\n") + listing));
    }

    const QString out = m_root->path() + QStringLiteral("/extracted files");
    Click(m_form->bbExtract);
    m_form->cbDir->setEditText(out);
    Click(m_form->bbStart);
    QStringList want, got;
    for (const QJsonValue &value : files) {
        const QJsonObject file = value.toObject();
        want << file.value("install_path").toString().replace(u'\\', u'/') + u' '
                + file.value("sha256").toString();
    }
    // The extraction is compared as sorted lines of path and digest. A missing file, an extra one
    // and wrong content all make the two lists differ.
    QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        got << QDir(out).relativeFilePath(path) + u' ' + Sha256Of(path);
    }
    want.sort();
    got.sort();
    QCOMPARE(got, want);
    // The output ends scrolled to its last entries.
    QCOMPARE(m_form->sbVert->value(), m_form->sbVert->maximum());
}

void TestMainForm::paneKeys()
{
    QVERIFY(Start({}, Expect::FileDialog));
    Fill({}, false);
    SetPaneHeight(180);
    QStringList entries;
    for (int i = 0; i < 100; ++i)
        entries << QStringLiteral("entry %1").arg(i);
    Fill(entries, false);
    QCOMPARE(m_form->paShowText->VisibleLines, 11);
    QCOMPARE(m_form->sbVert->maximum(), 89);

    // A click into the text gives the pane the keys.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // Clicking gives the pane the focus. The key presses below are sent to paShowText, the widget
    // that must have received it.
    QTest::mouseClick(m_form->pbShowText, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(QApplication::focusWidget(), m_form->paShowText);
    struct Step {
        Qt::Key key;
        int position;
    };
    // Each step starts where the last one ended. A page is the 11 visible rows: 2 + 11 = 13, and
    // back to 2. Steps past an end stop there: from 2 a page up gives 0, and from 89 neither Down
    // nor PageDown moves.
    const Step steps[] = {{Qt::Key_Up, 0},         {Qt::Key_Down, 1},     {Qt::Key_Down, 2},
                          {Qt::Key_PageDown, 13},  {Qt::Key_PageUp, 2},   {Qt::Key_PageUp, 0},
                          {Qt::Key_End, 89},       {Qt::Key_Down, 89},    {Qt::Key_PageDown, 89},
                          {Qt::Key_Up, 88},        {Qt::Key_Home, 0}};
    for (const Step &step : steps) {
        QTest::keyClick(m_form->paShowText, step.key);
        QCOMPARE(m_form->sbVert->value(), step.position);
    }
    // The rows follow: a page down from the top shows entry 11 first.
    QStringList marked = entries;
    marked[11] = QStringLiteral("<1>entry 11");
    // The marker <0> is needed because a colour lasts into the next entry. Without it entry 12
    // would be red too, and the check of the second row would say nothing.
    marked[12] = QStringLiteral("<0>entry 12");
    Fill(marked, false);
    QTest::keyClick(m_form->paShowText, Qt::Key_PageDown);
    QCOMPARE(m_form->sbVert->value(), 11);
    QVERIFY(RowInks(GrabPane(), 0).value(Ink::Red).present());
    QVERIFY(!RowInks(GrabPane(), 1).value(Ink::Red).present());
    // The keys do nothing while all entries fit.
    Fill(entries.mid(0, 5), false);
    QTest::keyClick(m_form->paShowText, Qt::Key_End);
    QCOMPARE(m_form->sbVert->value(), 0);
}

void TestMainForm::installScriptEndToEnd()
{
    // The script filter extracts the script alone, or says in one line that
    // the tool cannot make it; never a summary of nothing.
    const QString setup = m_setupDir + QStringLiteral("basic setup.exe");
    QVERIFY(QFile::copy(ToolData + QStringLiteral("/basic-5.5.9.exe"), setup));
    SeedSettings(QStringLiteral("[Config]\r\nUnpacker=") + RealTool + CrLf);
    QVERIFY(Start({setup}, Expect::SetupInfo));
    const QString out = m_root->path() + QStringLiteral("/script");
    Click(m_form->bbExtract);
    m_form->cbDir->setEditText(out);
    Click(m_form->bbScript);
    Click(m_form->bbStart);

    // Folders are listed as well, so an extra one beside the script would show. If the tool made
    // nothing, the target may not exist; the list is then empty too and leads to the first branch.
    const QStringList files = QDir(out).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    const QString shown = m_form->ConsoleText.join(u'\n');
    if (files.isEmpty()) {
        const QStringList notes = m_form->ConsoleText.filter(QStringLiteral("cannot produce embedded files"));
        QCOMPARE(notes, QStringList{QStringLiteral(
                            "<1>*** This unpack tool cannot produce embedded files such as install_script.iss.")});
        // The note has to stand alone: no summary may follow about a run that had nothing to
        // extract.
        QVERIFY2(!shown.contains(QLatin1String("Summary:")), qPrintable(shown));
    } else {
        QCOMPARE(files, QStringList{QStringLiteral("install_script.iss")});
        QVERIFY(QFileInfo(out + QStringLiteral("/install_script.iss")).size() > 0);
        QVERIFY(!shown.contains(QLatin1String("cannot produce embedded files")));
    }
}

void TestMainForm::windowAliveDuringRun()
{
    QVERIFY(Start({}, Expect::FileDialog));
    Fill({}, false);
    SetPaneHeight(180);
    qputenv("FAKE_UNPACK_MODE", "drip");
    qputenv("FAKE_UNPACK_LINES", "25");
    QVERIFY(CopyExecutable(FakeTool, m_progDir + QStringLiteral("innounp")));

    // The start values fail the checks below, so a timer that did not fire during the run cannot
    // pass unnoticed.
    qsizetype linesMidway = -1;
    int scrollRangeMidway = -1;
    bool visibleAfterClose = false;
    // The click on bbVersion further down does not return before the tool ends, but events are
    // handled meanwhile. This timer fires inside that wait and fills the variables of the test,
    // which is still standing in the click.
    QTimer::singleShot(1700, m_form.get(), [&] {
        linesMidway = m_form->ConsoleText.size();
        // More lines than rows: the pane was refreshed with them already.
        scrollRangeMidway = m_form->sbVert->isVisible() ? m_form->sbVert->maximum() : 0;
        // Dropped while the tool runs: no second run, no closing under it.
        Click(m_form->bbVersion);
        // The typed letter must be swallowed, as the empty file box shows after the run.
        QTest::keyClick(m_form->cbFile, Qt::Key_A);
        visibleAfterClose = m_form->isVisible();
    });
    Click(m_form->bbVersion);
    qunsetenv("FAKE_UNPACK_MODE");
    qunsetenv("FAKE_UNPACK_LINES");

    // More than 12 lines show that output arrives while the tool is running; fewer than 25 show
    // that it was still running at that moment.
    QVERIFY2(linesMidway > 12 && linesMidway < 25, qPrintable(QString::number(linesMidway)));
    QVERIFY2(scrollRangeMidway > 0, qPrintable(QString::number(scrollRangeMidway)));
    QVERIFY(visibleAfterClose);
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->cbFile->currentText(), QString());
    QStringList expected;
    for (int i = 0; i < 25; ++i)
        expected << QStringLiteral("drip %1").arg(i);
    expected << QString();
    // Exactly 25 lines, in order and once: the click in the middle neither started a second run
    // nor was kept for later.
    QCOMPARE(m_form->ConsoleText, expected);
    // Input works again afterwards.
    qputenv("FAKE_UNPACK_MODE", "args");
    Click(m_form->bbVersion);
    QCOMPARE(Received(), QStringList{"-i"});
}

void TestMainForm::passwordToInnounp21()
{
    SeedSettings(QStringLiteral("[Config]\r\nUnpacker=") + FakeInnounp21 + CrLf);
    QVERIFY(Start({QStringLiteral("/w:my secret"), m_setup}, Expect::SetupInfo));
    // This version reads the password from standard input. The window finds that out at start and
    // from then on sends "-f-" in place of an option with the password in it.
    QVERIFY(m_form->UnpAbilities.PasswordOnInput);
    qputenv("FAKE_UNPACK_MODE", "record");
    Click(m_form->bbList);
    qunsetenv("FAKE_UNPACK_MODE");
    const QStringList args = m_form->ConsoleText.filter(QRegularExpression(QStringLiteral("^arg ")));
    // The complete list of arguments, so the password cannot stand in one of them, where other
    // users could see it in the process list.
    QCOMPARE(args, (QStringList{"arg -b", "arg -v", "arg -h", "arg -f-", "arg -u", "arg -z", "arg " + m_setup}));
    // The tool prints the line end it received as a backslash and an "n". The password must thus
    // arrive as one whole line, blank included.
    QVERIFY(m_form->ConsoleText.contains(QStringLiteral("stdin my secret\\n")));
}

void TestMainForm::settingsReadOnceWrittenOnce()
{
    SeedSettings(QStringLiteral("[Config]\r\nLeft=120\r\nTop=80\r\n\r\n"
                                "[Files]\r\nName0=%SETUP%\r\n\r\n[Directories]\r\nName0=/out\r\n\r\n"
                                "[Filter]\r\nHistory0=*.txt\r\n\r\n"));
    QStringList accesses;
    SetIniFileObserver([&](TIniFileAccess access, const QString &name) {
        // Other settings files may be touched too; just the accesses to this test's own file are
        // counted.
        if (name == m_iniName)
            accesses << (access == TIniFileAccess::Read ? QStringLiteral("read") : QStringLiteral("write"));
    });
    // The observer refers to variables of this test, so it must be taken away even when a check
    // ends the test early.
    const auto stop = qScopeGuard([] { SetIniFileObserver(nullptr); });
    QVERIFY(Start({}, Expect::SetupInfo));
    QCOMPARE(accesses, QStringList{"read"});
    QCOMPARE(m_form->cbFile->Items(), QStringList{m_setup});
    QCOMPARE(m_form->cbDir->Items(), QStringList{"/out"});
    QCOMPARE(m_form->cbFilter->Items(), QStringList{"*.txt"});
    m_form->close();
    QCOMPARE(accesses, (QStringList{"read", "write"}));
    // The three histories and the position come from one read and go out with one write. Width,
    // height and tool, which the seed did not have, are added to the existing [Config] section.
    QCOMPARE(ReadBytes(m_iniName),
             Utf16File(Placeholders(QStringLiteral(
                 "[Config]\r\nLeft=120\r\nTop=80\r\nWidth=671\r\nHeight=461\r\nUnpacker=%PROGDIR%innounp\r\n\r\n"
                 "[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"
                 "[Filter]\r\nHistory0=*.txt\r\n\r\n"
                 "[Files]\r\nName0=%SETUP%\r\n\r\n"
                 "[Directories]\r\nName0=/out\r\n\r\n"))));
}

void TestMainForm::damagedSettingsKeptAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The length is given because the text contains zero bytes. Two bytes of mark and fifteen of
    // text leave the closing bracket with one byte of its two.
    QTest::newRow("UTF-16 cut in the middle of a character") << QByteArray("\xFF\xFE[\0C\0o\0n\0f\0i\0g\0]", 17);
    // 0xC3 opens a sequence of two bytes, but 0x28 cannot continue one.
    QTest::newRow("UTF-8 that is not") << QByteArray("\xEF\xBB\xBF[Config]\r\nUnpacker=\xC3\x28\r\n");
    // The literal is written in two parts because "E" is a hexadecimal digit and would otherwise
    // be read as part of \x7F.
    QTest::newRow("binary") << QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16);
    QTest::newRow("no section at all") << QByteArray("{\"Config\": {\"Left\": 10}}\n");
}

void TestMainForm::damagedSettingsKeptAside()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(WriteBytes(m_iniName, bytes));
    QString error;
    // Two dialogs in a fixed order: the message about the settings, then the file dialog. Both
    // answers are queued before show(), since both open from the window's start.
    MsgDialogs::setNextHandler([&](QDialog *d) {
        error = d->findChild<QLabel *>(QStringLiteral("Message"))->text();
        d->accept();
    });
    MsgDialogs::setNextAnswer(QDialog::Rejected); // the file dialog that follows
    m_form = std::make_unique<TMainForm>(QStringList());
    m_form->show();
    QVERIFY(QTest::qWaitFor([] { return MsgDialogs::pendingAnswers() == 0; }, 10000));

    const QString backup = m_iniName + QStringLiteral(".bak");
    QCOMPARE(ReadBytes(backup), bytes);
    QCOMPARE(error, QStringLiteral("The settings file \"%1\" could not be read. It was kept as \"%2\"; "
                                   "Crateview starts with its default settings.")
                        .arg(m_iniName, backup));
    QCOMPARE(m_form->size(), QSize(671, 461));
    m_form->close();
    // A fresh file beside the kept one.
    QVERIFY(ReadBytes(m_iniName).startsWith(Utf16File(QStringLiteral("[Unicode]\r\nEncoding=UTF-16LE\r\n"))));
    // Closing writes a fresh settings file, but must not touch the copy kept at the start.
    QCOMPARE(ReadBytes(backup), bytes);
}

void TestMainForm::dottedProgramKeepsItself()
{
    // A copy of the built program named with a dot, run portable: its
    // settings go beside it under the name without the extension, and the
    // program file is neither set aside as a damaged settings file at start
    // nor overwritten at close.
    const QString program = m_progDir + QStringLiteral("crate.view");
    QVERIFY(CopyExecutable(QStringLiteral(CRATEVIEW_PROGRAM), program));
    const QString before = Sha256Of(program);
    // Takes the place of the values init() set: folder and name now come from a real path with a
    // dot in the file name. Just the part behind the last dot counts as the extension, so the
    // settings file is crate.ini.
    InitProgramValues(program);
    QVERIFY(Start({QStringLiteral("/p"), m_setup}, Expect::SetupInfo));
    m_form->close();
    QVERIFY(!QFile::exists(program + QStringLiteral(".bak")));
    // The digest was taken before the start, so a change at start or at close shows here.
    QCOMPARE(Sha256Of(program), before);
    QCOMPARE(m_form->IniName, m_progDir + QStringLiteral("crate.ini"));
    QVERIFY(ReadBytes(m_progDir + QStringLiteral("crate.ini")).contains(Utf16File(QStringLiteral("Name0=") + m_setup).mid(2)));
}

void TestMainForm::setupNameNotUtf8()
{
    const QByteArray bytes = QFile::encodeName(m_setupDir) + "caf\xe9 \xff.exe";
    // The file name contains bytes that are no UTF-8. It is created through the system call, which
    // takes the bytes exactly as they are. O_EXCL makes the test fail if such a file is already
    // there.
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    // What main() makes of the program's arguments.
    const QString name = NameFromBytes(bytes);
    // In this mode the tool prints each argument as hexadecimal digits. The bytes can then be
    // compared without passing through a text conversion that could change them.
    qputenv("FAKE_UNPACK_MODE", "hexargs");
    QVERIFY(Start({name}, Expect::SetupInfo));
    qunsetenv("FAKE_UNPACK_MODE");
    QCOMPARE(m_form->ConsoleText, (QStringList{QString::fromLatin1(QByteArray("-h").toHex()),
                                               QString::fromLatin1(bytes.toHex()), QString()}));
    const QString shown = m_setupDir + QStringLiteral("caf\uFFFD \uFFFD.exe");
    QCOMPARE(m_form->cbFile->currentText(), shown);
    // Two texts for one file: the box shows a replacement character for each undecodable byte, and
    // ExactText() keeps the name from which the original bytes can be made again.
    QCOMPARE(m_form->cbFile->ExactText(), name);
    // Kept byte-exact in the history too.
    m_form->close();
    m_form.reset();
    qputenv("FAKE_UNPACK_MODE", "hexargs");
    QVERIFY(Start({}, Expect::SetupInfo));
    qunsetenv("FAKE_UNPACK_MODE");
    QCOMPARE(m_form->cbFile->currentText(), shown);
    // Entry 0 is "-h", entry 1 the setup file. The name has been through the settings file by now
    // and must still give the same bytes.
    QCOMPARE(m_form->ConsoleText.at(1), QString::fromLatin1(bytes.toHex()));
}

// ---- Runs a user can trust -----------------------------------------------------------------

void TestMainForm::closeEndsTheProgram_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("withSetup");
    QTest::newRow("with a setup file") << QStringList{"%SETUP%"} << true;
    QTest::newRow("with a setup file and options") << QStringList{"/d:out", "/f:*.txt", "%SETUP%"} << true;
    QTest::newRow("with a setup file, /lang: and /portable") << QStringList{"/lang:de", "/portable", "%SETUP%"} << true;
    QTest::newRow("without arguments, from the history") << QStringList{} << false;
}

void TestMainForm::closeEndsTheProgram()
{
    // Closing the window the way a window manager does ends the event loop
    // at once: nothing starts a run on the closing window, whose nested
    // loop would swallow the quit.
    QFETCH(QStringList, args);
    QFETCH(bool, withSetup);
    if (!withSetup)
        SeedSettings(QStringLiteral("[Files]\r\nName0=%SETUP%\r\n"));
    for (QString &arg : args)
        arg = Placeholders(arg);
    QVERIFY(Start(args, Expect::SetupInfo));
    // Cleared after the start, so output found at the end could come just from a run that the
    // closing began.
    m_form->ConsoleText.clear();
    QElapsedTimer clock;
    QTimer::singleShot(100, m_form.get(), [&] {
        clock.start();
        // Closes the native window, not the widget, which is the way a request from outside
        // arrives.
        m_form->windowHandle()->close();
    });
    // Ended only by the guard when the program would stay; the guard goes
    // with the test, so it cannot end a later one's loops.
    QTimer guard;
    guard.setSingleShot(true);
    // The guard ends the loop with code 1, a natural end gives 0. The comparison below therefore
    // tells a program that quit by itself from one that had to be ended.
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!m_form->isVisible());
    QVERIFY(m_form->ConsoleText.isEmpty());
    // Settings written once, as at any close.
    QVERIFY(ReadBytes(m_iniName).contains(Utf16File(QStringLiteral("[Files]")).mid(2)));
}

void TestMainForm::closeDuringRunStopsThenCloses()
{
    QVERIFY(Start({m_setup}, Expect::SetupInfo));
    qputenv("FAKE_UNPACK_MODE", "slow");
    qputenv("FAKE_UNPACK_LINES", "50");
    bool visibleRightAfter = false;
    // Fires while the click below is waiting for the tool. Closing then asks the run to stop and
    // puts the closing off, so the window is still visible right after close().
    QTimer::singleShot(600, m_form.get(), [&] {
        m_form->close();
        visibleRightAfter = m_form->isVisible();
    });
    Click(m_form->bbVersion);
    qunsetenv("FAKE_UNPACK_MODE");
    qunsetenv("FAKE_UNPACK_LINES");
    // Not closed under the running tool; stopped as Stop does, then closed.
    QVERIFY(visibleRightAfter);
    QCOMPARE(m_form->ConsoleText.at(m_form->ConsoleText.size() - 2), StoppedLine);
    // The tool would have printed 50 lines. Fewer entries mean that it was really stopped, not
    // waited for.
    QVERIFY(m_form->ConsoleText.size() < 50);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isVisible(), 2000);
    QVERIFY(QFile::exists(m_iniName));
}

void TestMainForm::stopWhileRunning_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("reportsProgress");
    // A tool that reports progress gives the bar figures. For the other one the bar can show just
    // that something is going on.
    QTest::newRow("innounp 2.3, the Stop button") << FakeInnounp23 << "button" << true;
    QTest::newRow("innounp 2.3, Esc") << FakeInnounp23 << "escape" << true;
    QTest::newRow("another tool, Esc") << FakeTool << "escape" << false;
}

void TestMainForm::stopWhileRunning()
{
    QFETCH(QString, tool);
    QFETCH(QString, how);
    QFETCH(bool, reportsProgress);
    SeedSettings(QStringLiteral("[Config]\r\nUnpacker=") + tool + CrLf);
    QVERIFY(Start({m_setup}, Expect::SetupInfo));
    QCOMPARE(m_form->UnpAbilities.Progress, reportsProgress);
    Click(m_form->bbExtract);
    m_form->cbDir->setEditText(m_root->path() + QStringLiteral("/out"));
    qputenv("FAKE_UNPACK_MODE", "slow");
    qputenv("FAKE_UNPACK_LINES", "50");
    // All of these are false or -1 until the timer has run, so the checks after the click fail if
    // it did not fire in time.
    bool stripShown = false, stopEnabled = false, busyCursor = false, othersDropped = false;
    int progressMax = -1, progressValue = -1;
    QString progressText;
    QTimer::singleShot(800, m_form.get(), [&] {
        stripShown = m_form->pnRun->isVisible();
        stopEnabled = m_form->bbStop->isEnabled();
        busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        progressMax = m_form->pbProgress->maximum();
        progressValue = m_form->pbProgress->value();
        progressText = m_form->pbProgress->text();
        // Every other control is dropped meanwhile.
        const qsizetype before = m_form->ConsoleText.size();
        // Outside a run this button hides the extraction panel and replaces the output. The panel
        // still being there, with no fewer entries than before, shows that the click had no
        // effect.
        Click(m_form->bbList);
        othersDropped = m_form->isVisible() && m_form->pnExtract->isVisible() && m_form->ConsoleText.size() >= before;
        if (how == QLatin1String("button"))
            Click(m_form->bbStop);
        else
            QTest::keyClick(m_form->cbDir, Qt::Key_Escape);
    });
    Click(m_form->bbStart);
    qunsetenv("FAKE_UNPACK_MODE");
    qunsetenv("FAKE_UNPACK_LINES");

    QVERIFY(stripShown);
    QVERIFY(stopEnabled);
    QVERIFY(busyCursor);
    QVERIFY(othersDropped);
    if (reportsProgress) {
        // The bar counts in thousandths. Its text names the files, and its value lies strictly
        // between the ends because the tool is stopped midway.
        QCOMPARE(progressMax, 1000);
        QVERIFY2(progressValue > 0 && progressValue < 1000, qPrintable(QString::number(progressValue)));
        QVERIFY2(progressText.contains(QLatin1String(" of 50 files")), qPrintable(progressText));
    } else {
        // A range from 0 to 0 is Qt's way to show a moving bar without figures.
        QCOMPARE(progressMax, 0); // busy, no figures
    }
    QCOMPARE(m_form->ConsoleText.last(), QString());
    QCOMPARE(m_form->ConsoleText.at(m_form->ConsoleText.size() - 2), StoppedLine);
    // The lines that carry progress feed the bar and must not appear in the output.
    QVERIFY(m_form->ConsoleText.filter(QStringLiteral("<p>")).isEmpty());
    QVERIFY(m_form->pnRun->isHidden());
    QVERIFY(!QApplication::overrideCursor());
    // The window works again.
    Click(m_form->bbVersion);
    // value() gives an empty string when nothing was received, so a window that no longer works
    // fails the comparison and does not crash the test.
    QCOMPARE(Received().value(0), QStringLiteral("-i"));
}

void TestMainForm::stopTheRealToolOnBig()
{
    const QString big = SharedFixtures + QStringLiteral("/5.5.6/big-5.5.6.exe");
    SKIP_WITHOUT_FIXTURE(big);
    QFile manifestFile(SharedFixtures + QStringLiteral("/manifest/big.json"));
    QVERIFY(manifestFile.open(QIODevice::ReadOnly));
    QHash<QString, QString> sha256; // path below {app} -> digest
    for (const QJsonValue &value : QJsonDocument::fromJson(manifestFile.readAll()).object().value("files").toArray()) {
        const QJsonObject file = value.toObject();
        sha256.insert(file.value("install_path").toString().replace(u'\\', u'/'), file.value("sha256").toString());
    }
    SeedSettings(QStringLiteral("[Config]\r\nUnpacker=") + RealTool + CrLf);
    QVERIFY(Start({big}, Expect::SetupInfo));
    const QString out = m_root->path() + QStringLiteral("/big out");
    Click(m_form->bbExtract);
    m_form->cbDir->setEditText(out);
    bool stopShown = false;
    // Stop once the first file is written, while the 64 MiB one is decoded.
    std::function<void()> watch = [&] {
        if (!m_form->IsRunning())
            return;
        // The target folder appears when the tool starts writing. The run strip may come up later
        // than the run itself, so both are awaited before the click.
        if (QDir(out).exists() && m_form->pnRun->isVisible()) {
            stopShown = m_form->bbStop->isVisible() && m_form->bbStop->isEnabled();
            Click(m_form->bbStop);
            return;
        }
        QTimer::singleShot(20, m_form.get(), watch);
    };
    QTimer::singleShot(20, m_form.get(), watch);
    Click(m_form->bbStart);
    QVERIFY(stopShown);
    const QString shown = m_form->ConsoleText.join(u'\n');
    QCOMPARE(m_form->ConsoleText.at(m_form->ConsoleText.size() - 2), StoppedLine);
    QVERIFY2(!shown.contains(QLatin1String("Summary")), qPrintable(shown));
    // Only complete files, and no staging folder.
    QDirIterator it(out, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        // The tool collects unfinished files in a hidden folder of this prefix. It must be gone
        // after a stop, which is why the iterator also lists hidden entries and folders.
        QVERIFY2(!it.fileName().startsWith(QLatin1String(".innounp-")), qPrintable(path));
        if (!it.fileInfo().isFile())
            continue;
        ++files;
        const QString relative = QDir(out).relativeFilePath(path);
        QVERIFY2(sha256.contains(relative), qPrintable(relative));
        QCOMPARE(Sha256Of(path), sha256.value(relative));
    }
    // At least one file of the manifest must be missing, or the run had ended before the stop and
    // the checks above proved nothing.
    QVERIFY(files < sha256.size());
}

void TestMainForm::questionClosesWhenToolEnds()
{
    QVERIFY(Start({}, Expect::FileDialog));
    const int step = TMainForm::WaitStepMs;
    // The waiting time is shared by all windows. The guard puts the old value back even if a check
    // ends the test early.
    TMainForm::WaitStepMs = 300;
    const auto restore = qScopeGuard([step] { TMainForm::WaitStepMs = step; });
    qputenv("FAKE_UNPACK_MODE", "sleep");
    // The tool sleeps four times as long as the window waits before it asks, 1200 ms against 300,
    // so the question is sure to come and the tool ends while it is open.
    qputenv("FAKE_UNPACK_SLEEP_MS", "1200");
    QString question;
    bool closedByItself = false;
    // Nobody answers: the question waits until it goes by itself.
    MsgDialogs::setNextHandler([&](QDialog *d) {
        question = d->findChild<QLabel *>(QStringLiteral("Message"))->text();
        // Leaves the dialog alone and watches it. It gets no answer from here: it must disappear
        // by itself when the tool ends.
        closedByItself = QTest::qWaitFor([d] { return !d->isVisible(); }, 5000);
    });
    Click(m_form->bbVersion);
    qunsetenv("FAKE_UNPACK_MODE");
    QCOMPARE(question, QStringLiteral("Timeout occured - continue anyway?"));
    QVERIFY(closedByItself);
    // The real result stands, output and all.
    QCOMPARE(m_form->ConsoleText, (QStringList{"started", "done", ""}));
}

void TestMainForm::resultsInTheirColours_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("summary"); // its colour: "green", "red", or "none" printed
    // "fault" has two meanings: "flip" damages the setup file, and a text that begins with "/" is
    // used as the destination folder.
    QTest::addColumn<QString>("closing"); // the last entry before the empty one, marker-free; empty: the summary
    const QString basic = QStringLiteral("basic-5.5.9.exe");
    const QString encrypted = QStringLiteral("encrypted-5.5.9.exe");
    const QString exit2 = QStringLiteral("*** The unpack tool stopped with exit code 2: the installer is damaged, or "
                                         "the password is wrong or missing, or a file could not be extracted.");
    QTest::newRow("good") << basic << QString() << QString() << QString() << "green" << QString();
    QTest::newRow("good, with a filter") << basic << QString() << "*.txt" << QString() << "green" << QString();
    QTest::newRow("damaged file data") << basic << "flip" << QString() << QString() << "red" << exit2;
    QTest::newRow("wrong password") << encrypted << QString() << QString() << "wrong" << "none" << exit2;
    // Even root cannot write to sysfs.
    QTest::newRow("a read-only destination") << basic << "/sys/kernel" << QString() << QString() << "red"
                                                        << "*** The unpack tool stopped with exit code 3: the command "
                                                           "line was refused, a file could not be read or written, or "
                                                           "a part of the tool is missing.";
    QTest::newRow("a filter that matches nothing") << basic << QString() << "*.nothing" << QString() << "red"
                                                   << "*** No file in the setup matches the filter *.nothing.";
}

void TestMainForm::resultsInTheirColours()
{
    QFETCH(QString, setup);
    QFETCH(QString, fault);
    QFETCH(QString, filter);
    QFETCH(QString, password);
    QFETCH(QString, summary);
    QFETCH(QString, closing);
    const bool green = summary == QLatin1String("green");
    const QString copy = m_setupDir + setup;
    QByteArray bytes = ReadBytes(ToolData + u'/' + setup);
    if (fault == QLatin1String("flip")) {
        // A byte in the middle of the first chunk of file data.
        const qsizetype chunk = bytes.indexOf(QByteArray("zlb\x1a", 4));
        QVERIFY(chunk > 0);
        bytes[chunk + 200] = char(bytes[chunk + 200] ^ 0x55);
    }
    QVERIFY(WriteBytes(copy, bytes));
    SeedSettings(QStringLiteral("[Config]\r\nUnpacker=") + RealTool + CrLf);
    QStringList args{copy};
    if (!password.isEmpty())
        args.prepend(QStringLiteral("/w:") + password);
    QVERIFY(Start(args, Expect::SetupInfo));
    Click(m_form->bbExtract);
    m_form->cbDir->setEditText(fault.startsWith(u'/') ? fault : m_root->path() + QStringLiteral("/out"));
    m_form->cbFilter->setEditText(filter.isEmpty() ? QStringLiteral("*.*") : filter);
    Click(m_form->bbStart);

    const QStringList &list = m_form->ConsoleText;
    QCOMPARE(list.last(), QString());
    const QStringList summaries = list.filter(QRegularExpression(QStringLiteral("^<0>Summary: ")));
    QCOMPARE(summaries.size(), summary == QLatin1String("none") ? 0 : 1);
    if (summaries.isEmpty()) {
        // Without a summary the message is the last thing said, and there is no coloured row to
        // look at, so the test ends here.
        QCOMPARE(StripMarkers(list.at(list.size() - 2)), closing);
        return;
    }
    // The marker behind the word decides the colour: <2> for green, <1> for red. The two checks
    // together make sure that it is one of these and no other.
    QCOMPARE(summaries.first().startsWith(QLatin1String("<0>Summary: <2>")), green);
    QCOMPARE(summaries.first().startsWith(QLatin1String("<0>Summary: <1>")), !green);
    if (!filter.isEmpty())
        QVERIFY2(summaries.first().endsWith(QStringLiteral(", filter: ") + filter), qPrintable(summaries.first()));
    const QString last = list.at(list.size() - 2);
    if (closing.isEmpty()) {
        QCOMPARE(last, summaries.first());
    } else {
        QCOMPARE(StripMarkers(last), closing);
        QVERIFY(last.startsWith(QLatin1String("<1>")));
    }
    // Painted in its colour: the row of the summary shows that ink.
    const qsizetype row = list.indexOf(summaries.first());
    // `list` refers to ConsoleText itself, which Fill() replaces. mid() has made its copy before
    // that, but `list` and `row` no longer fit together afterwards.
    Fill(list.mid(row, 1), false);
    QVERIFY(RowInks(GrabPane(), 0).value(green ? Ink::Green : Ink::Red).present());
}

void TestMainForm::passwordAskedThenRunAgain_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("given") << true;
    QTest::newRow("cancelled") << false;
}

void TestMainForm::passwordAskedThenRunAgain()
{
    QFETCH(bool, answer);
    SeedSettings(QStringLiteral("[Config]\r\nUnpacker=") + FakeInnounp23 + CrLf);
    QVERIFY(Start({m_setup}, Expect::SetupInfo));
    // Set after the start, whose run for the general information would otherwise already ask for
    // the password.
    qputenv("FAKE_UNPACK_MODE", "password");
    bool masked = false;
    MsgDialogs::setNextHandler([&](QDialog *d) {
        auto *edit = d->findChild<QLineEdit *>();
        masked = edit && edit->echoMode() == QLineEdit::Password;
        // The refusal leaves the first run's failure standing: its message closes the output and
        // the check box stays empty.
        if (!answer) {
            d->reject();
            return;
        }
        QTest::keyClicks(edit, QStringLiteral("s3cret"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    Click(m_form->bbList);
    qunsetenv("FAKE_UNPACK_MODE");
    QVERIFY(masked);
    if (answer) {
        // Run again with it, on standard input, and kept in the window.
        QVERIFY(m_form->ConsoleText.contains(QStringLiteral("password s3cret")));
        QCOMPARE(m_form->edPassword->text(), QStringLiteral("s3cret"));
        QVERIFY(m_form->cxEncrypted->isChecked());
        QVERIFY(m_form->edPassword->isVisible());
    } else {
        QVERIFY(StripMarkers(m_form->ConsoleText.at(m_form->ConsoleText.size() - 2))
                    .startsWith(QLatin1String("*** The unpack tool stopped with exit code 2")));
        QVERIFY(!m_form->cxEncrypted->isChecked());
    }
}

void TestMainForm::passwordForInformationAndLanguages_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("inWindow"); // the password is already in the window
    QTest::addColumn<QString>("shown");  // what the tool got, as it says so
    QTest::newRow("information, asked") << "bbSetupInfo" << FakeInnounp23 << false << "password s3cret";
    QTest::newRow("languages, asked") << "bbLang" << FakeInnounp23 << false << "password s3cret";
    QTest::newRow("information, in the window") << "bbSetupInfo" << FakeInnounp23 << true << "password s3cret";
    // A tool without progress or password input still has to get the password, by its own way.
    QTest::newRow("languages, older tool") << "bbLang" << FakeTool << true << "password s3cret";
}

void TestMainForm::passwordForInformationAndLanguages()
{
    // Headers encrypted (6.4+): these two actions fail without the password
    // as well. Asked for, or taken from the window, it is sent with the run
    // that follows, so the same failure does not come again.
    QFETCH(QString, button);
    QFETCH(QString, tool);
    QFETCH(bool, inWindow);
    QFETCH(QString, shown);
    SeedSettings(QStringLiteral("[Config]\r\nUnpacker=") + tool + CrLf);
    QStringList args{m_setup};
    if (inWindow)
        args << QStringLiteral("/w:s3cret");
    QVERIFY(Start(args, Expect::SetupInfo));
    qputenv("FAKE_UNPACK_MODE", "password");
    // Counted, because an answer that was right but asked for twice should fail as well. With the
    // password in the window no handler is queued, and a question would also be caught in
    // cleanup().
    int asked = 0;
    if (!inWindow) {
        MsgDialogs::setNextHandler([&](QDialog *d) {
            ++asked;
            auto *edit = d->findChild<QLineEdit *>();
            QTest::keyClicks(edit, QStringLiteral("s3cret"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }
    Click(Child<QPushButton>(button.toLatin1().constData()));
    qunsetenv("FAKE_UNPACK_MODE");
    QCOMPARE(asked, inWindow ? 0 : 1);
    QVERIFY2(m_form->ConsoleText.contains(shown), qPrintable(m_form->ConsoleText.join(u'|')));
    QCOMPARE(m_form->edPassword->text(), QStringLiteral("s3cret"));
    QVERIFY(m_form->cxEncrypted->isChecked());
}

void TestMainForm::enterInTheFileBox()
{
    QVERIFY(Start({}, Expect::FileDialog));
    m_form->cbFile->lineEdit()->setFocus();
    QTest::keyClicks(m_form->cbFile->lineEdit(), m_setup);
    // Enter takes the typed name like a chosen one: its information is shown and it enters the
    // history.
    QTest::keyClick(m_form->cbFile->lineEdit(), Qt::Key_Return);
    QCOMPARE(Received(), (QStringList{"-h", m_setup}));
    QCOMPARE(m_form->cbFile->Items(), QStringList{m_setup});
}

void TestMainForm::relativeSetupNames()
{
    // Typed in a terminal or into the box, a name without a folder means the
    // current folder: the tool gets that file, and the history keeps it whole.
    const QString cwd = QDir::currentPath();
    // The current folder belongs to the whole process. It is put back even after a failed check,
    // and before cleanup() deletes the folder it points to.
    const auto back = qScopeGuard([&] { QDir::setCurrent(cwd); });
    QVERIFY(QDir::setCurrent(m_setupDir));
    QVERIFY(Start({QStringLiteral("My Setup.exe")}, Expect::SetupInfo));
    QCOMPARE(Received(), (QStringList{"-h", m_setup}));
    QCOMPARE(m_form->cbFile->Items(), QStringList{m_setup});
    QCOMPARE(m_form->cbFile->currentText(), m_setup);

    QVERIFY(WriteBytes(m_setupDir + QStringLiteral("other.exe"), "MZ"));
    m_form->cbFile->lineEdit()->setFocus();
    m_form->cbFile->lineEdit()->selectAll();
    // The "./" in front has to vanish from the name, in the argument as well as in the history, or
    // one file could stand there twice.
    QTest::keyClicks(m_form->cbFile->lineEdit(), QStringLiteral("./other.exe"));
    QTest::keyClick(m_form->cbFile->lineEdit(), Qt::Key_Return);
    const QString other = m_setupDir + QStringLiteral("other.exe");
    QCOMPARE(Received(), (QStringList{"-h", other}));
    QCOMPARE(m_form->cbFile->Items(), (QStringList{other, m_setup}));
    QCOMPARE(m_form->cbFile->currentText(), other);

    // Typed and used at once, without Enter.
    m_form->cbFile->setEditText(QStringLiteral("My Setup.exe"));
    Click(m_form->bbLang);
    QCOMPARE(Received(), (QStringList{"-l", "-h", m_setup}));
}

void TestMainForm::whereFilesGo()
{
    QVERIFY(Start({m_setup}, Expect::SetupInfo));
    // The empty box says, greyed, what it stands for; the button says what it fills in.
    QCOMPARE(m_form->cbDir->currentText(), QString());
    QCOMPARE(m_form->cbDir->lineEdit()->placeholderText(), m_setupDir + QStringLiteral(" (the setup file's folder)"));
    QVERIFY2(m_form->bbCopyPath->toolTip().endsWith(m_setupDir + QStringLiteral("My Setup")),
             qPrintable(m_form->bbCopyPath->toolTip()));
    const QString other = m_root->path() + QStringLiteral("/elsewhere/other.exe");
    // This file does not exist and nothing is run. Hint and tool tip follow the text of the box
    // alone, as it changes.
    m_form->cbFile->setEditText(other);
    QCOMPARE(m_form->cbDir->lineEdit()->placeholderText(),
             m_root->path() + QStringLiteral("/elsewhere/ (the setup file's folder)"));
    QVERIFY(m_form->bbCopyPath->toolTip().endsWith(m_root->path() + QStringLiteral("/elsewhere/other")));
}

void TestMainForm::placementFitted_data()
{
    QTest::addColumn<QRect>("stored"); // left, top, client width, height
    QTest::newRow("larger than the screen") << QRect(0, 0, 1000, 800);
    QTest::newRow("off to the right and below") << QRect(700, 500, 400, 300);
    QTest::newRow("above and left of it") << QRect(-900, -700, 671, 461);
}

void TestMainForm::placementFitted()
{
    QFETCH(QRect, stored);
    SeedSettings(QStringLiteral("[Config]\r\nLeft=%1\r\nTop=%2\r\nWidth=%3\r\nHeight=%4\r\n")
                     .arg(stored.left())
                     .arg(stored.top())
                     .arg(stored.width())
                     .arg(stored.height()));
    QVERIFY(Start({}, Expect::FileDialog));
    // The frame is compared, not just the client area that the settings describe: title bar and
    // borders must be on the screen too.
    const QRect area = m_form->screen()->availableGeometry();
    QVERIFY2(area.contains(m_form->frameGeometry()),
             qPrintable(QStringLiteral("%1 not in %2").arg(QVariant(m_form->frameGeometry()).toString(),
                                                            QVariant(area).toString())));
    // The buttons at the right edge are on the screen.
    QVERIFY(area.contains(m_form->bbExit->mapToGlobal(m_form->bbExit->rect().bottomRight())));

    // The rule alone.
    QCOMPARE(FitIntoWorkArea(QRect(0, 0, 1000, 800), QRect(0, 0, 800, 600)), QRect(0, 0, 800, 600));
    // The size is kept where it fits, and the rectangle is moved: 700 + 400 passes the right edge
    // at 800 and gives left 400, 500 + 300 passes 600 and gives top 300. Just a size larger than
    // the area is cut, as in the case before.
    QCOMPARE(FitIntoWorkArea(QRect(700, 500, 400, 300), QRect(0, 0, 800, 600)), QRect(400, 300, 400, 300));
    // The area begins at 30, below a panel for instance. Left -50 becomes 0 and top 10 becomes 30;
    // the width and height stay.
    QCOMPARE(FitIntoWorkArea(QRect(-50, 10, 400, 300), QRect(0, 30, 800, 570)), QRect(0, 30, 400, 300));
    QCOMPARE(FitIntoWorkArea(QRect(100, 100, 400, 300), QRect(0, 0, 800, 600)), QRect(100, 100, 400, 300));
}

namespace {

// Relative luminance as defined for web accessibility: each channel is made linear, then weighted.
// Black gives 0, white 1 and pure red 0.2126.
double Luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The ratio runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white. The lighter
// colour is sorted to the top, so the order of the arguments does not matter.
double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// Window and Base differ by intent of the test: 0x35 for the window, 0x2A for the pane. A pixel of
// the pane then tells which of the two it was filled with.
QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xE0, 0xE0, 0xE0));
    return dark;
}

} // namespace

void TestMainForm::darkTheme()
{
    // Every marker colour readable on light and dark backgrounds (the
    // light table is the classic one: pure red is the weakest there).
    const QColor lightText(Qt::black), darkText(0xE0, 0xE0, 0xE0);
    // Pure red against white gives 1.05 / 0.2626, about 4.0, and against 0xF0 grey about 3.5. That
    // is the closest any light case comes to the limit.
    for (const QColor &base : {QColor(Qt::white), QColor(0xF0, 0xF0, 0xF0)})
        for (int digit = 0; digit <= 4; ++digit)
            QVERIFY2(Contrast(MarkerColour(digit, base, lightText), base) >= 3.5, qPrintable(QString::number(digit)));
    for (const QColor &base : {QColor(0x1E, 0x1E, 0x1E), QColor(0x2A, 0x2A, 0x2A), QColor(0x35, 0x35, 0x35)})
        for (int digit = 0; digit <= 4; ++digit)
            QVERIFY2(Contrast(MarkerColour(digit, base, darkText), base) >= 4.5, qPrintable(QString::number(digit)));
    // A digit beyond 4 has no colour. The invalid result is how a caller can tell it from black.
    QVERIFY(!MarkerColour(5, Qt::white, lightText).isValid());

    QVERIFY(Start({}, Expect::FileDialog));
    SetPaneHeight(180);
    m_form->setPalette(DarkPalette());
    Fill({QStringLiteral("<0>Name:<2>value"), QStringLiteral("<0>after a green piece"), QStringLiteral("<1>failed")},
         false);
    const QImage pane = GrabPane();
    // The pane follows the palette: dark base, light text.
    QCOMPARE(QColor(pane.pixel(pane.width() - 2, pane.height() - 2)), QColor(0x2A, 0x2A, 0x2A));
    // Each row's ink: <0> is the palette's text, also after a coloured piece.
    const int lineHeight = m_form->paShowText->LineHeight;
    // Looks for two things in the first `width` columns of a row: light, nearly grey pixels, which
    // are text in the palette's colour, and clearly saturated ones, which are a marker's colour.
    // Blends at glyph edges mostly fall between the two limits. The width keeps the search to the
    // piece in question, such as 40 pixels for "Name:" before the green begins.
    auto inkOfRow = [&](int row, int width) {
        bool light = false, coloured = false;
        for (int x = 0; x < width; ++x)
            for (int y = 5 + row * lineHeight; y < 5 + (row + 1) * lineHeight; ++y) {
                const QColor c(pane.pixel(x, y));
                light = light || (c.lightnessF() > 0.7 && c.hsvSaturationF() < 0.1);
                coloured = coloured || c.hsvSaturationF() > 0.3;
            }
        return std::make_pair(light, coloured);
    };
    QVERIFY(inkOfRow(0, 40).first);
    // The row before ended in green. No saturated pixel here shows that <0> goes back to the
    // palette's text colour and does not let the green run on.
    QCOMPARE(inkOfRow(1, 200), std::make_pair(true, false));
    QCOMPARE(inkOfRow(2, 60).second, true);
    // The glyphs stay visible: enough of each icon stands out from the window.
    for (QPushButton *button : m_form->findChildren<QPushButton *>()) {
        if (button->icon().isNull())
            continue;
        for (const QPalette &palette : {QPalette(Qt::white), DarkPalette()}) {
            m_form->setPalette(palette);
            // Fetched after setPalette(), because the icon may be drawn anew for the palette in
            // force.
            const QImage glyph = button->icon().pixmap(20, 20).toImage();
            const QColor window = palette.color(QPalette::Window);
            int visible = 0, painted = 0;
            for (int y = 0; y < glyph.height(); ++y)
                for (int x = 0; x < glyph.width(); ++x) {
                    const QColor c = glyph.pixelColor(x, y);
                    // Half-transparent pixels at the edges are left out; their colour would mix
                    // with the window's and say little by itself.
                    if (c.alpha() < 200)
                        continue;
                    ++painted;
                    visible += Contrast(c, window) >= 3.0;
                }
            // A quarter of the solid pixels must stand out with a ratio of 3: of 200 painted ones,
            // 50. The first condition keeps an empty picture from passing, as 0 is not less than
            // 0.
            QVERIFY2(painted > 0 && visible * 4 >= painted,
                     qPrintable(button->objectName() + u' ' + window.name()));
        }
    }
}

void TestMainForm::helpOnTheTerminal_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("--help") << "--help";
    QTest::newRow("-h") << "-h";
    QTest::newRow("-?") << "-?";
}

void TestMainForm::helpOnTheTerminal()
{
    // On a terminal, without any display, and done.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Without this the program would inherit the platform the tests run with and could start its
    // user interface after all. So it has to print and end before it needs one.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    QFETCH(QString, argument);
    program.start(QStringLiteral(CRATEVIEW_PROGRAM), {argument});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The About box's text, then what else the program reads.
    QString expected = CommandLineHelpText() + QStringLiteral("\r\n\r\n") + FurtherOptionsHelpText();
    QVERIFY(expected.contains(QLatin1String("/lang:<code>")));
    QVERIFY(expected.contains(QLatin1String("/w:<password>")));
    QVERIFY(expected.contains(QLatin1String("/ini:<file>")));
    QVERIFY(expected.contains(QLatin1String("/contents")));
    // The texts use the line ends of the message box. On the terminal they must come out as plain
    // line feeds, with one more at the end.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), expected + u'\n');
    QVERIFY(expected.startsWith(QLatin1String("Command line options: ")));
}

void TestMainForm::contentsWindowFromCommandLineAndButton()
{
    // /contents opens the window for the setup file once the window is up;
    // the button brings the same window up again instead of a second one.
    QVERIFY(Start({QStringLiteral("/contents"), m_setup}, Expect::SetupInfo));
    auto windows = [this] { return m_form->findChildren<TContentsWindow *>(); };
    // Waits, since the window opens some time after the start has shown the general information.
    // The search goes through the children of the main window, which owns it.
    QTRY_COMPARE(windows().size(), 1);
    TContentsWindow *window = windows().first();
    QCOMPARE(window->SetupFile, m_setup);
    QCOMPARE(window->windowTitle(), QStringLiteral("My Setup.exe – Contents"));
    QCOMPARE(window->UnpProg, m_form->UnpProg);
    QTRY_VERIFY(window->isVisible());
    Click(m_form->bbContents);
    QCOMPARE(windows().size(), 1);
    // The stand-in here speaks no JSON: the window says which tool it needs.
    QTRY_VERIFY(!window->IsRunning() && window->laResult->text().contains(QLatin1String("innounp 2.3")));
    window->close();
    // Closing must destroy the window and not just hide it, or the next click would find an old
    // one. The destruction may come with a later event, so the test waits.
    QTRY_COMPARE(windows().size(), 0);
    Click(m_form->bbContents);
    QTRY_COMPARE(windows().size(), 1);
}

void TestMainForm::contentsWindowSettings()
{
    // The Contents window's own section: read with the rest at start, handed
    // to each window, written with the rest at close as the window left it.
    SeedSettings(QStringLiteral("[Contents]\r\nWidth=610\r\nHeight=410\r\nColumns=81,121,101,91,71\r\n"
                                "LastFolder=%ROOT%\r\n"));
    QVERIFY(Start({QStringLiteral("/contents"), m_setup}, Expect::SetupInfo));
    auto windows = [this] { return m_form->findChildren<TContentsWindow *>(); };
    QTRY_COMPARE(windows().size(), 1);
    TContentsWindow *window = windows().first();
    QTRY_VERIFY(window->isVisible());
    // The numbers in the seed are odd ones, so that a match cannot come from built-in defaults.
    QCOMPARE(window->size(), QSize(610, 410));
    QCOMPARE(window->CurrentSettings().Columns, (QList<int>{81, 121, 101, 91, 71}));
    QCOMPARE(window->CurrentSettings().LastFolder, m_root->path());
    window->resize(620, 420);
    // Closed before the main window, and its end awaited, because its last state must reach the
    // main window before that writes the file.
    window->close();
    QTRY_COMPARE(windows().size(), 0);
    m_form->close();
    const TUnicodeIniFile ini(m_iniName, iaRead);
    const TContentsSettings stored = ReadContentsSettings(ini);
    // The new size replaces the seeded one, while columns and folder come back unchanged. The
    // splitter was not seeded: two values in the file show that the window itself supplied them.
    QCOMPARE(stored.Size, QSize(620, 420));
    QCOMPARE(stored.Columns, (QList<int>{81, 121, 101, 91, 71}));
    QCOMPARE(stored.LastFolder, m_root->path());
    QCOMPARE(stored.Splitter.size(), 2);
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
