#include "app/CommandLine.h"
#include "app/ContentsWindow.h"
#include "app/ExtractHereWindow.h"
#include "app/Platform.h"
#include "app/UnpackMain.h"
#include "dialogs/SelectFromListDlg.h"
#include "dialogs/ShellDirDlg.h"
#include "i18n/LangUtils.h"
#include "util/InitProg.h"
#include "util/RawNames.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

// The arguments by their exact bytes: a setup file's name need not be UTF-8.
QStringList ProgramArguments(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << NameFromBytes(QByteArray(argv[i]));
    return args;
}

bool AsksForHelp(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (IsHelpArgument(QString::fromLocal8Bit(argv[i])))
            return true;
    return false;
}

// On a terminal, in its language, with the terminal's line ends; no window,
// so it also works where no display is.
int PrintHelp(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    InitProgramValues();
    InitTranslation({QStringLiteral("toolkit10"), QStringLiteral("units")});
    QString text = CommandLineHelpText() + QStringLiteral("\r\n\r\n") + FurtherOptionsHelpText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The main window with the two dialogs it uses, made in this order.
struct TMainWindows {
    explicit TMainWindows(const QStringList &args)
        : mainForm(args)
        , shellDirDialog(&mainForm)
        , selectFromListDialog(&mainForm)
    {
        mainForm.SetDialogs(&shellDirDialog, &selectFromListDialog);
    }
    TMainForm mainForm;
    TShellDirDialog shellDirDialog;
    TSelectFromListDialog selectFromListDialog;
};

// The windows opened from the desktop use the tool installed beside the
// program: they need our innounp, whatever tool the main window was set to.
QString DesktopTool()
{
    return ProgramDir() + UnpackToolName();
}

// Each setup's Contents window, alone; the main window comes only when one
// of them asks for it. The program ends with the last window.
int ShowContentsAlone(QApplication &app, const QStringList &setupFiles)
{
    std::unique_ptr<TMainWindows> main;
    TShellDirDialog dirDialog;
    for (const QString &name : setupFiles) {
        const QString setupFile = AbsoluteSetupName(name, CurrentFolder());
        auto *window = new TContentsWindow(setupFile, DesktopTool(), &dirDialog);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->SetMainWindowHandler([&main, setupFile] {
            if (!main) {
                main = std::make_unique<TMainWindows>(QStringList{setupFile});
            } else if (!main->mainForm.IsRunning() && main->mainForm.cbFile->ExactText() != setupFile) {
                main->mainForm.cbFile->SetExactEditText(setupFile);
                if (main->mainForm.isVisible())
                    main->mainForm.bbSetupInfoClick();
            }
            main->mainForm.show();
            main->mainForm.raise();
            main->mainForm.activateWindow();
        });
        window->show();
    }
    return app.exec();
}

int ExtractHere(QApplication &app, const QStringList &setupFiles)
{
    QStringList files;
    for (const QString &name : setupFiles)
        files << AbsoluteSetupName(name, CurrentFolder());
    TExtractHereWindow window(files, DesktopTool());
    if (files.isEmpty() && !window.ChooseSetupFiles())
        return 0;
    window.show();
    window.Start();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (AsksForHelp(argc, argv))
        return PrintHelp(argc, argv);
    QApplication app(argc, argv);
    InitProgramValues();
    InitTranslation({QStringLiteral("toolkit10"), QStringLiteral("units")});
    QApplication::setApplicationName(QStringLiteral("Crateview"));
    QApplication::setDesktopFileName(QStringLiteral("crateview"));

    const QStringList args = ProgramArguments(argc, argv);
    const TStartRequest start = StartRequestOf(args, SlashStartsPaths(), IsExistingFileName);
    if (start.Mode == TStartMode::ContentsAlone)
        return ShowContentsAlone(app, start.SetupFiles);
    if (start.Mode == TStartMode::ExtractHere)
        return ExtractHere(app, start.SetupFiles);

    // The three long-lived forms, in this order, living until the end.
    TMainWindows windows(args);
    windows.mainForm.show();
    return app.exec();
}
