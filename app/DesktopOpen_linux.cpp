/*
 * Finds and starts desktop programs through GIO and asks the D-Bus desktop portal for a program
 * chooser. The functions that ask the desktop first look in one shared set of hooks and return the
 * hook's answer when it is set. Otherwise the default program follows from the path's content
 * type, and the chooser is requested only once the portal is known to be running or startable. Bus
 * calls block the caller, each up to its own timeout.
 */
#include "app/DesktopOpen.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QFile>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

// GLib's names (signals, slots) collide with Qt's keywords.
#undef signals
#include <gio/gio.h>

namespace {

// A static inside the function is built on first use, so hooks can be set or read at any point of
// start-up. Until then all three functions are empty and test false.
TDesktopHooks &Hooks()
{
    static TDesktopHooks hooks;
    return hooks;
}

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");

// The program GIO would start for `path`, by its content type; null for none.
GAppInfo *DefaultAppInfo(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    GFile *file = g_file_new_for_path(local.constData());
    GFileInfo *info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr,
                                        nullptr);
    GAppInfo *app = nullptr;
    // The query gives null when the file cannot be read, and app then stays null. The type string
    // belongs to info, so the lookup must come before the unref. The app returned is a reference
    // the caller has to release.
    if (info) {
        if (const char *type = g_file_info_get_content_type(info))
            app = g_app_info_get_default_for_type(type, FALSE);
        g_object_unref(info);
    }
    g_object_unref(file);
    return app;
}

// True also for a portal that is not running yet but that the bus can start; the call in
// OpenWithChooser then starts it.
bool PortalRuns()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(PortalService))
        return true;
    // Started on demand by the bus.
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                             QStringLiteral("/org/freedesktop/DBus"),
                                                             QStringLiteral("org.freedesktop.DBus"),
                                                             QStringLiteral("ListActivatableNames"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toStringList().contains(PortalService);
}

} // namespace

void SetDesktopHooks(const TDesktopHooks &hooks)
{
    Hooks() = hooks;
}

QString DefaultApplicationFor(const QString &path)
{
    if (Hooks().DefaultApplication)
        return Hooks().DefaultApplication(path);
    GAppInfo *app = DefaultAppInfo(path);
    if (!app)
        return QString();
    const QString name = QString::fromUtf8(g_app_info_get_display_name(app));
    g_object_unref(app);
    return name;
}

TDesktopOpen OpenWithDefault(const QString &path)
{
    if (Hooks().Open)
        return Hooks().Open(path);
    TDesktopOpen result;
    GAppInfo *app = DefaultAppInfo(path);
    if (!app)
        return result;
    // Filled in before the launch, so the name is there for a message even when Opened ends up
    // false.
    result.Application = QString::fromUtf8(g_app_info_get_display_name(app));
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    // The list only points into uri, which must live until the launch returns; g_list_free frees
    // the nodes and not the text.
    GList *uris = g_list_append(nullptr, const_cast<char *>(uri.constData()));
    GError *error = nullptr;
    result.Opened = g_app_info_launch_uris(app, uris, nullptr, &error);
    if (error)
        g_error_free(error);
    g_list_free(uris);
    g_object_unref(app);
    return result;
}

bool OpenWithChooser(const QString &file, QWidget *window)
{
    if (Hooks().Choose)
        return Hooks().Choose(file);
    if (!PortalRuns())
        return false;
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    QDBusUnixFileDescriptor descriptor(fd); // keeps a duplicate
    ::close(fd);
    // The chooser opens over our window where the portal knows X11 ids.
    QString parent;
    // Without a window handle, winId() would create a native window just for this; the parent then
    // stays empty. The id goes in as hexadecimal: 60817415 becomes "x11:3a00007".
    if (window && window->window()->windowHandle())
        parent = QStringLiteral("x11:%1").arg(window->window()->winId(), 0, 16);
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.OpenURI"),
                                                       QStringLiteral("OpenFile"));
    QVariantMap options;
    options.insert(QStringLiteral("ask"), true);
    call << parent << QVariant::fromValue(descriptor) << options;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    // A reply means that the portal took the request, not that the user has picked a program.
    return reply.type() == QDBusMessage::ReplyMessage;
}
