#include "app/UnpackMain.h"
#include "dialogs/SelectFromListDlg.h"
#include "dialogs/ShellDirDlg.h"
#include "settings/LangUtils.h"
#include "util/InitProg.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InitProgramValues();
    InitTranslation({QStringLiteral("toolkit10"), QStringLiteral("units")});
    QApplication::setApplicationName(QStringLiteral("Crateview"));
    QApplication::setDesktopFileName(QStringLiteral("crateview"));

    // The three long-lived forms, in this order, living until the end.
    TMainForm mainForm(QApplication::arguments().mid(1));
    TShellDirDialog shellDirDialog(&mainForm);
    TSelectFromListDialog selectFromListDialog(&mainForm);
    mainForm.SetDialogs(&shellDirDialog, &selectFromListDialog);
    mainForm.show();
    return app.exec();
}
