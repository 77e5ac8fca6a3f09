// Opens each dialog once and saves a picture of it, for looking at layouts:
//   dialog_screenshots <output folder> [<language code> <catalog folder>]
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTimer>

#include "dialogs/InputString.h"
#include "dialogs/MsgDialogs.h"
#include "dialogs/SelectDlg.h"
#include "dialogs/SelectFromListDlg.h"
#include "dialogs/ShellDirDlg.h"
#include "i18n/Translate.h"

// Set in main() before the first dialog and read when a picture is saved, inside the timer's
// callback.
static QString g_folder;

// Arms the handler for one dialog and returns at once; the picture is taken when the next dialog
// opens. Each call therefore stands directly before the call that opens its dialog, and the name
// becomes the file name without .png. The optional prepare step runs first and can change the
// dialog before the picture.
static void ShootNext(const QString &name, std::function<void(QDialog *)> prepare = {})
{
    // Name and prepare are captured by copy, because the handler runs after this function has
    // returned.
    MsgDialogs::setNextHandler([name, prepare](QDialog *d) {
        if (prepare)
            prepare(d);
        // The 300 ms leave time for layout and painting. With the dialog as context object, the
        // timer's callback is dropped if the dialog is destroyed first.
        QTimer::singleShot(300, d, [d, name] {
            d->grab().save(g_folder + '/' + name + ".png");
            d->reject();
        });
        // Keeps the handler from returning before the picture is taken: the loop delivers the
        // timer event, reject() then emits finished, and that ends the loop. The timer cannot fire
        // before exec(), so connecting after starting it loses nothing.
        QEventLoop loop;
        QObject::connect(d, &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec();
    });
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MsgDialogs::setTestMode(true);
    // Without an argument the pictures go to the current folder. mkpath also creates missing
    // parent folders and accepts a folder that is already there.
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(g_folder);
    // The language needs both arguments; a language code without a catalog folder is ignored. The
    // folder is set first, so it is in place when the language is chosen.
    if (argc > 3) {
        SetCatalogFolders({QString::fromLocal8Bit(argv[3])});
        UseLanguage(QString::fromLocal8Bit(argv[2]));
    }

    ShootNext("confirm");
    ConfirmDialog(QStringLiteral("The tool did not finish within 10 seconds.\r\nKeep waiting?"));
    ShootNext("error");
    ErrorDialog(QStringLiteral("Could not create directory:\r\n/home/user/Documents/new!"));

    ShootNext("select");
    ShowSelectDialog(QStringLiteral("Delete directory"),
                     QStringLiteral("Delete \"/home/user/Documents/old setup files\""),
                     mtConfirmation, fsBold, {QStringLiteral("Definitely"), QStringLiteral("To recycle bin")},
                     QString(), 0, -1);
    ShootNext("select-option");
    // Unlike the first selection, this one has an option text and three buttons, so the two
    // pictures cover both layouts.
    ShowSelectDialog(QStringLiteral("Choose"), QStringLiteral("Three choices\r\nand an option"),
                     mtWarning, 0, {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")},
                     QStringLiteral("Do not ask again"), 0, 257);

    QString text = QStringLiteral("*.iss");
    ShootNext("input");
    ShowInputStringDialog(CenterPos, QStringLiteral("Add item"), QStringLiteral("Extract files matching:"), text);
    // Long enough to ask for more than the designed width, for a look at the widened dialog.
    text = QStringLiteral("{app}\\very\\long\\folder\\name\\that\\needs\\a\\wider\\dialog\\*.dll");
    ShootNext("input-wide");
    ShowInputStringDialog(CenterPos, QString(), QStringLiteral("Extract files matching:"), text);

    // One dialog object serves both list pictures, so the second also shows whether the first run
    // left anything behind in the layout.
    TSelectFromListDialog list;
    QStringList filters{QStringLiteral("*.exe"), QStringLiteral("*.dll"), QStringLiteral("install_script.iss")};
    text = QStringLiteral("*.dll");
    ShootNext("list");
    list.Execute(CenterPos, QStringLiteral("File filter"), QStringLiteral("Extract files matching:"), QString(),
                 {soEdit, soOrder}, 0, tcLower, QStringLiteral("*.*"), filters, text);
    ShootNext("list-all-options");
    list.Execute(CenterPos, QStringLiteral("Pick"), QStringLiteral("Choose entries:"),
                 QStringLiteral("Hint text below the move buttons"),
                 {soEdit, soOrder, soPrompt, soDelAll, soMulti}, 0, tcNone, QStringLiteral("a b"), filters, text);

    TShellDirDialog dirs;
    QString dir = QDir::homePath();
    ShootNext("dir");
    dirs.Execute(QStringLiteral("Select directory for extracted files"), true, true, false, QDir::homePath(), dir);
    // The click comes before the 300 ms wait, so the picture shows the dialog after the box has
    // changed. The object name has to match the one in the dialog, as the result of findChild is
    // used directly.
    ShootNext("dir-files", [](QDialog *d) { d->findChild<QCheckBox *>("cbxFiles")->click(); });
    dir = QStringLiteral("/usr/share/doc");
    dirs.Execute(QStringLiteral("Select directory for extracted files"), false, true, false, QString(), dir);
    ShootNext("dir-desktop-root");
    // Both the root and the starting folder are empty for this last picture.
    dir.clear();
    dirs.Execute(QStringLiteral("Select directory"), false, false, false, QString(), dir);
    return 0;
}
