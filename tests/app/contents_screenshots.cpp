// Pictures of the Contents window on the fixture installers, for looking at
// it with one's own eyes. Run under an X server with a window manager; each
// picture is the whole screen, taken with ImageMagick's `import`:
//   xvfb-run -a -s '-screen 0 1400x1000x24' sh -c 'openbox & sleep 1;
//       build/tests/app/contents_screenshots /tmp/shots [de build/locale] [dark]'
// The window runs the innounp built beside it. For the picture of the
// progress bar the tool is paused (SIGSTOP, by its process id)
// mid-extraction, since it takes big-5.5.6 apart in about a second.
// "small" takes only the pictures that show how the window fits a screen.
#include "app/ContentsPreview.h"
#include "app/ContentsQueries.h"
#include "app/ContentsWindow.h"
#include "dialogs/MsgDialogs.h"
#include "dialogs/ShellDirDlg.h"
#include "i18n/Translate.h"

#include "ContentsFixtures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <QDirIterator>
#include <QPlainTextEdit>

#include <csignal>
#include <functional>

namespace {

QString OutFolder;
QTemporaryDir *Work;

bool WaitFor(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void Settle(int ms = 500)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Shoot(const QString &name)
{
    Settle();
    const QString file = OutFolder + u'/' + name + QStringLiteral(".png");
    if (QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file}) != 0)
        qWarning("import failed for %s", qPrintable(file));
    else
        qInfo("%s", qPrintable(file));
}

QString Prepare(const QString &script, const QString &version)
{
    const QString folder = Work->filePath(script + u'-' + version);
    const QString setup = folder + QStringLiteral("/") + script + u'-' + version + QStringLiteral(".exe");
    QDir().mkpath(folder);
    if (!QFile::copy(FixtureSetupFile(script, version), setup))
        qFatal("cannot copy %s", qPrintable(setup));
    return setup;
}

// The tool processes this program started, by their ids.
QList<int> ToolChildren()
{
    QList<int> pids;
    const QString self = QString::number(QCoreApplication::applicationPid());
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        QFile stat(dir + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        const qsizetype close = line.lastIndexOf(u')');
        const QStringList fields = line.mid(close + 2).split(u' ');
        if (line.contains(QLatin1String("(innounp)")) && fields.value(1) == self)
            pids << QFileInfo(dir).fileName().toInt();
    }
    return pids;
}

void SignalTool(int signal)
{
    for (const int pid : ToolChildren())
        ::kill(pid, signal);
}

TShellDirDialog *DirDialog = nullptr;

std::unique_ptr<TContentsWindow> Open(const QString &setup, bool placed = true)
{
    auto window = std::make_unique<TContentsWindow>(setup, ToolProgram(), DirDialog);
    if (placed) {
        window->resize(1280, 800);
        window->move(40, 30);
    }
    window->show();
    WaitFor([&] { return !window->Model->Entries().empty() || !window->laResult->text().isEmpty(); });
    WaitFor([&] { return !window->IsRunning(); });
    return window;
}

void Select(TContentsWindow *w, const QString &path)
{
    const QModelIndex index = FindPath(w->Proxy, path);
    w->tvContents->scrollTo(index);
    w->tvContents->setCurrentIndex(index);
    w->tvContents->setFocus();
}

void Preview(TContentsWindow *w, const QString &path, const QString &name)
{
    Select(w, path);
    w->PreviewIndex(w->tvContents->currentIndex());
    WaitFor([&] { return !w->IsRunning() && w->findChild<TContentsPreview *>(); });
    TContentsPreview *preview = w->findChild<TContentsPreview *>();
    preview->move(330, 140);
    Shoot(name);
    preview->close();
    Settle(200);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MsgDialogs::setTestMode(true);
    OutFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(OutFolder);
    QString suffix;
    QStringList rest;
    for (int i = 2; i < argc; ++i)
        rest << QString::fromLocal8Bit(argv[i]);
    if (rest.size() >= 2 && rest.at(0).size() == 2) {
        SetCatalogFolders({rest.at(1)});
        UseLanguage(rest.at(0));
        suffix += u'-' + rest.at(0);
        rest = rest.mid(2);
    }
    if (rest.contains(QStringLiteral("dark"))) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(45, 45, 48));
        dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
        dark.setColor(QPalette::Base, QColor(30, 30, 32));
        dark.setColor(QPalette::AlternateBase, QColor(40, 40, 44));
        dark.setColor(QPalette::Text, QColor(220, 220, 220));
        dark.setColor(QPalette::Button, QColor(55, 55, 60));
        dark.setColor(QPalette::ButtonText, QColor(220, 220, 220));
        dark.setColor(QPalette::Highlight, QColor(42, 110, 187));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        dark.setColor(QPalette::ToolTipBase, QColor(55, 55, 60));
        dark.setColor(QPalette::ToolTipText, QColor(220, 220, 220));
        dark.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
        QApplication::setPalette(dark);
        suffix += QStringLiteral("-dark");
    }
    QTemporaryDir work;
    Work = &work;
    const bool small = rest.contains(QStringLiteral("small"));
    if (small)
        suffix += QStringLiteral("-small");
    const bool all = suffix.isEmpty();
    TShellDirDialog dirDialog;
    DirDialog = &dirDialog;

    if (small) {
        // As the window opens on this screen: fitted into it.
        auto w = Open(Prepare(QStringLiteral("features"), QStringLiteral("6.6.1")), false);
        Settle(800);
        Select(w.get(), QStringLiteral("{app}\\main.exe"));
        Shoot(QStringLiteral("contents-fitted") + suffix);
        return 0;
    }
    if (all) {
        // A many-file installer, narrowed by typing.
        auto w = Open(Prepare(QStringLiteral("manyfiles"), QStringLiteral("6.2.0")));
        w->edFilter->setFocus();
        QTest::keyClicks(w->edFilter, QStringLiteral("dir05 file053"));
        Settle(400);
        Select(w.get(), QStringLiteral("{app}\\dir05\\file0534.txt"));
        Shoot(QStringLiteral("contents-manyfiles-filter"));
        w->edFilter->setText(QStringLiteral("nothing-like-this"));
        w->ApplyFilter();
        Shoot(QStringLiteral("contents-filter-empty"));
    }
    {
        // Components, tasks, languages and the detail panel.
        auto w = Open(Prepare(QStringLiteral("features"), QStringLiteral("6.6.1")));
        Shoot(QStringLiteral("contents-features-opened") + suffix);
        w->tvContents->expandAll();
        Select(w.get(), QStringLiteral("{app}\\extras\\sample.dat"));
        Shoot(QStringLiteral("contents-features-details") + suffix);
        w->tabDetails->setCurrentIndex(1);
        Shoot(QStringLiteral("contents-features-setup") + suffix);
        if (all)
            Preview(w.get(), QStringLiteral("embedded\\install_script.iss"), QStringLiteral("contents-script-preview"));

        // The folder dialog over this window, then the question for files
        // that exist, then what was done.
        w->tvContents->clearSelection();
        for (const char *path : {"{app}\\main.exe", "{app}\\plugins", "{app}\\help"})
            w->tvContents->selectionModel()->select(FindPath(w->Proxy, QString::fromLatin1(path)),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        MsgDialogs::setNextHandler([&](QDialog *d) {
            Shoot(QStringLiteral("contents-folder-dialog") + suffix);
            d->done(mrOk);
        });
        w->ExtractSelectedClick();
        WaitFor([&] { return !w->IsRunning(); });
        Shoot(QStringLiteral("contents-extracted") + suffix);
        MsgDialogs::setNextAnswer(mrOk);
        MsgDialogs::setNextHandler([&](QDialog *d) {
            Shoot(QStringLiteral("contents-overwrite-question") + suffix);
            static_cast<TOverwriteDialog *>(d)->applyAnswer(mrYes);
        });
        MsgDialogs::setNextAnswer(mrNoToAll);
        w->ExtractSelectedClick();
        WaitFor([&] { return !w->IsRunning() && MsgDialogs::pendingAnswers() == 0; });
        Shoot(QStringLiteral("contents-overwrite-result") + suffix);
    }
    {
        // A copy with damaged file data: what was written, what failed.
        const QString damaged = QString::fromLocal8Bit(qgetenv("CONTENTS_DAMAGED_SETUP"));
        if (!damaged.isEmpty()) {
            const QString setup = Work->filePath(QFileInfo(damaged).fileName());
            QFile::copy(damaged, setup);
            auto w = Open(setup);
            MsgDialogs::setNextAnswer(mrOk);
            w->ExtractAll();
            WaitFor([&] { return !w->IsRunning(); });
            Shoot(QStringLiteral("contents-partial") + suffix);
        }
    }
    if (all) {
        auto w = Open(Prepare(QStringLiteral("features"), QStringLiteral("5.5.6")));
        Preview(w.get(), QStringLiteral("embedded\\WizardImage0.bmp"), QStringLiteral("contents-wizard-bmp"));
    }
    {
        // The decompiled [Code] as the preview colours it.
        TContentsPreview preview(QStringLiteral("CompiledCode.pas"));
        preview.ShowText(QStringLiteral(
                             "{ Decompiled from the compiled [Code] }\n"
                             "function InitializeSetup(): Boolean;\n"
                             "var\n"
                             "  Version: Cardinal;\n"
                             "begin\n"
                             "  // Only on Windows 10 and later\n"
                             "  Result := GetWindowsVersion >= $0A000000;\n"
                             "  if not Result then\n"
                             "    MsgBox('This program needs Windows 10 or later.'#13#10'Setup ends.', mbError, MB_OK);\n"
                             "  (* the default *)\n"
                             "  Version := 1024 * 2;\n"
                             "end;\n"),
                         QStringLiteral("UTF-8"), true);
        preview.move(60, 60);
        preview.show();
        Shoot(QStringLiteral("contents-pascal-preview") + suffix);
    }
    if (all) {
        // The tool paused at a third, the bar and the time left as they were.
        auto w = Open(Prepare(QStringLiteral("big"), QStringLiteral("5.5.6")));
        MsgDialogs::setNextAnswer(mrOk);
        w->ExtractAll();
        WaitFor([&] { return w->pbProgress->value() >= 300; }, 60000);
        SignalTool(SIGSTOP);
        Shoot(QStringLiteral("contents-big-progress"));
        SignalTool(SIGCONT);
        w->StopClick();
        WaitFor([&] { return !w->IsRunning(); });
        Shoot(QStringLiteral("contents-big-stopped"));
    }
    return 0;
}
