#include "app/CommandLine.h"
#include "app/UnpackMain.h"
#include "dialogs/SelectFromListDlg.h"
#include "dialogs/ShellDirDlg.h"
#include "i18n/LangUtils.h"
#include "util/InitProg.h"
#include "util/RawNames.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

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
        if (std::strcmp(argv[i], "--help") == 0)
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

    // The three long-lived forms, in this order, living until the end.
    TMainForm mainForm(ProgramArguments(argc, argv));
    TShellDirDialog shellDirDialog(&mainForm);
    TSelectFromListDialog selectFromListDialog(&mainForm);
    mainForm.SetDialogs(&shellDirDialog, &selectFromListDialog);
    mainForm.show();
    return app.exec();
}
