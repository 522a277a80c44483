// The file manager's ShowItems over the session bus, and the desktop's way
// of opening a folder where there is none.
#include "filemanager.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#ifdef DIMVARO_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QCoreApplication>
#endif

namespace dimvaro {
namespace {

void openFolderOf(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

#ifdef DIMVARO_HAVE_DBUS
// The answer to ShowItems: a file manager that is not there, or that
// refused, leaves it to the folder.
class ShowItemsCall : public QDBusPendingCallWatcher
{
public:
    ShowItemsCall(const QDBusPendingCall &call, QString first)
        : QDBusPendingCallWatcher(call, QCoreApplication::instance()), m_first(std::move(first))
    {
        connect(this, &QDBusPendingCallWatcher::finished, this, &ShowItemsCall::onFinished);
    }

private:
    void onFinished()
    {
        if (isError())
            openFolderOf(m_first);
        deleteLater();
    }

    const QString m_first;
};
#endif

} // namespace

void showInFileManager(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
#ifdef DIMVARO_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QStringList uris;
        for (const QString &path : paths)
            uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << uris << QString(); // no startup notification id
        new ShowItemsCall(bus.asyncCall(call, 5000), paths.front());
        return;
    }
#endif
    openFolderOf(paths.front());
}

} // namespace dimvaro
