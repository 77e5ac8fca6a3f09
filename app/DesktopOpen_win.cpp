#include "app/DesktopOpen.h"

#include <QDesktopServices>
#include <QUrl>

// Windows opens by association and has its own "Open with" chooser, which
// the shell offers; the program's name is not asked for here.
namespace {

TDesktopHooks &Hooks()
{
    static TDesktopHooks hooks;
    return hooks;
}

} // namespace

void SetDesktopHooks(const TDesktopHooks &hooks)
{
    Hooks() = hooks;
}

QString DefaultApplicationFor(const QString &path)
{
    return Hooks().DefaultApplication ? Hooks().DefaultApplication(path) : QString();
}

TDesktopOpen OpenWithDefault(const QString &path)
{
    if (Hooks().Open)
        return Hooks().Open(path);
    TDesktopOpen result;
    result.Opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return result;
}

bool OpenWithChooser(const QString &file, QWidget *)
{
    return Hooks().Choose ? Hooks().Choose(file) : false;
}
