// Hands a file or folder to the desktop's programs and says which program
// took it, so the window can tell the user in one line; lets the user pick
// the program through the desktop portal where one runs. Per platform in
// DesktopOpen_<os>.cpp.
#pragma once

#include <QString>

#include <functional>

class QWidget;

struct TDesktopOpen {
    bool Opened = false;
    QString Application; // the program's name as the desktop shows it; may be empty when opened
};

// The program the desktop opens `path` with (its type, a folder's too);
// empty when none is set up.
QString DefaultApplicationFor(const QString &path);
// Opens `path` with that program.
TDesktopOpen OpenWithDefault(const QString &path);
// Asks the desktop to let the user choose the program for `file` (the
// portal's OpenURI with "ask"); false when no portal runs or it refused.
bool OpenWithChooser(const QString &file, QWidget *window);

// Tests stand in for the desktop; empty functions restore it.
struct TDesktopHooks {
    std::function<TDesktopOpen(const QString &path)> Open;
    std::function<QString(const QString &path)> DefaultApplication;
    std::function<bool(const QString &file)> Choose;
};
void SetDesktopHooks(const TDesktopHooks &hooks);
