// Pictures of the Contents window on the fixture installers, for looking at
// it with one's own eyes. Run under an X server with a window manager; each
// picture is the whole screen, taken with ImageMagick's `import`:
//   xvfb-run -a -s '-screen 0 1400x1000x24' sh -c 'openbox & sleep 1;
//       build/tests/app/contents_screenshots /tmp/shots [de build/locale] [dark]'
// The window runs the innounp built beside it. For the picture of the
// progress bar the tool is paused (SIGSTOP) mid-extraction, since it takes
// big-5.5.6 apart in about a second.
#include "app/ContentsPreview.h"
#include "app/ContentsWindow.h"
#include "dialogs/MsgDialogs.h"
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

std::unique_ptr<TContentsWindow> Open(const QString &setup)
{
    auto window = std::make_unique<TContentsWindow>(setup, ToolProgram(), nullptr);
    window->resize(1280, 800);
    window->move(40, 30);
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
    const bool all = suffix.isEmpty();

    if (all) {
        // A many-file installer, narrowed by typing.
        auto w = Open(Prepare(QStringLiteral("manyfiles"), QStringLiteral("6.2.0")));
        w->edFilter->setFocus();
        QTest::keyClicks(w->edFilter, QStringLiteral("dir05 file053"));
        Settle(400);
        Select(w.get(), QStringLiteral("{app}\\dir05\\file0534.txt"));
        Shoot(QStringLiteral("contents-manyfiles-filter"));
    }
    {
        // Components, tasks, languages and the detail panel.
        auto w = Open(Prepare(QStringLiteral("features"), QStringLiteral("6.6.1")));
        w->tvContents->expandAll();
        Select(w.get(), QStringLiteral("{app}\\extras\\sample.dat"));
        Shoot(QStringLiteral("contents-features-details") + suffix);
        w->tabDetails->setCurrentIndex(1);
        Shoot(QStringLiteral("contents-features-setup") + suffix);
        if (all)
            Preview(w.get(), QStringLiteral("embedded\\install_script.iss"), QStringLiteral("contents-script-preview"));
    }
    if (all) {
        auto w = Open(Prepare(QStringLiteral("features"), QStringLiteral("5.5.6")));
        Preview(w.get(), QStringLiteral("embedded\\WizardImage0.bmp"), QStringLiteral("contents-wizard-bmp"));
    }
    if (all) {
        // The tool paused at a third, the bar and the time left as they were.
        auto w = Open(Prepare(QStringLiteral("big"), QStringLiteral("5.5.6")));
        w->ExtractAll();
        WaitFor([&] { return w->pbProgress->value() >= 300; }, 60000);
        QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-STOP"), QStringLiteral("-x"), QStringLiteral("innounp")});
        Shoot(QStringLiteral("contents-big-progress"));
        QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-CONT"), QStringLiteral("-x"), QStringLiteral("innounp")});
        w->StopClick();
        WaitFor([&] { return !w->IsRunning(); });
        Shoot(QStringLiteral("contents-big-stopped"));
    }
    return 0;
}
