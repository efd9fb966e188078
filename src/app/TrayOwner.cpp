/*
 * Resolves the tray name on the session bus to a process in two steps, first the unique name that
 * owns it and then that connection's process id, and judges the process by the file it runs. The
 * coroutine and the blocking lookup share message building, reply reading and final assembly, and
 * differ in how they wait. Nothing is cached, so a result describes the holder at the time of
 * asking.
 */
#include "app/TrayOwner.h"

#include "config.h"

#include <QCoreApplication>
#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace TrayOwner {

namespace {

// The bus itself answers these in well under a millisecond.
constexpr int busTimeoutMs = 1000;

QDBusMessage busCall(const QString &method, const QString &name)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), method);
    call << name;
    return call;
}

QString trayName()
{
    return QStringLiteral(DYX_APPLICATION_ID);
}

// An error reply, which a timeout also produces, and a reply without arguments both count as no
// answer.
std::optional<QVariant> answer(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst();
}

// Needs both answers, so a holder that leaves the bus between the two calls yields nothing.
std::optional<Owner> owner(const std::optional<QVariant> &uniqueName, const std::optional<QVariant> &pid)
{
    if (!uniqueName || !pid)
        return std::nullopt;
    Owner found{uniqueName->toString(), pid->toUInt(), {}, false};
    found.executable = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(found.pid));
    found.ours = runs(found.pid, trayProgram());
    return found;
}

} // namespace

QCoro::Task<std::optional<Owner>> find(QDBusConnection bus)
{
    if (!bus.isConnected())
        co_return std::nullopt;
    const std::optional<QVariant> uniqueName =
        answer(co_await bus.asyncCall(busCall(QStringLiteral("GetNameOwner"), trayName()), busTimeoutMs));
    if (!uniqueName)
        co_return std::nullopt;
    // Asked of the holder's own name: the answer is about the process that held the name a moment ago.
    const std::optional<QVariant> pid = answer(co_await bus.asyncCall(
        busCall(QStringLiteral("GetConnectionUnixProcessID"), uniqueName->toString()), busTimeoutMs));
    co_return owner(uniqueName, pid);
}

std::optional<Owner> findNow(QDBusConnection bus)
{
    if (!bus.isConnected())
        return std::nullopt;
    const std::optional<QVariant> uniqueName =
        answer(bus.call(busCall(QStringLiteral("GetNameOwner"), trayName()), QDBus::Block, busTimeoutMs));
    if (!uniqueName)
        return std::nullopt;
    const std::optional<QVariant> pid = answer(bus.call(
        busCall(QStringLiteral("GetConnectionUnixProcessID"), uniqueName->toString()), QDBus::Block, busTimeoutMs));
    return owner(uniqueName, pid);
}

// Only the file name of the installed path is reused: with /x/bin/tray installed and this program
// in /build, /build/tray is tried first.
QString trayProgram()
{
    const QString beside =
        QCoreApplication::applicationDirPath() + u'/' + QFileInfo(QStringLiteral(DYX_TRAY_INSTALLED_PATH)).fileName();
    return QFileInfo(beside).isFile() ? beside : QStringLiteral(DYX_TRAY_INSTALLED_PATH);
}

bool runs(uint pid, const QString &program)
{
    // QVariant::toUInt gives 0 for an answer that is no number, and no process has that id.
    if (pid == 0)
        return false;
    const QString exe = QStringLiteral("/proc/%1/exe").arg(pid);
    struct stat running = {};
    struct stat expected = {};
    // Device and inode identify the file itself, so links and differently spelled paths still
    // match. If either stat fails, the name comparison below decides.
    if (::stat(QFile::encodeName(exe).constData(), &running) == 0 &&
        ::stat(QFile::encodeName(program).constData(), &expected) == 0 && running.st_dev == expected.st_dev &&
        running.st_ino == expected.st_ino)
        return true;
    // A package upgrade replaces the file while the old program runs on; the kernel then names it so.
    return QFile::symLinkTarget(exe) == QFileInfo(program).canonicalFilePath() + QStringLiteral(" (deleted)");
}

} // namespace TrayOwner
