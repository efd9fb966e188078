/*
 * Runs xdg-open on the URL as a child process and judges success by how it ends, waiting up to
 * five seconds for its start and as long again for its end.
 */
#include "platform/WebBrowser.h"

#include <QCoroProcess>
#include <QCoroSignal>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <memory>

namespace {

// Long enough for an opener to find that no browser takes web pages.
constexpr std::chrono::seconds openerAnswer(5);

} // namespace

QCoro::Task<bool> WebBrowser::open(QUrl url)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        co_return QDesktopServices::openUrl(url);
    auto opener = std::make_unique<QProcess>();
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setProgram(program);
    opener->setArguments({url.toString(QUrl::FullyEncoded)});
    if (!co_await qCoro(*opener).start(QIODevice::ReadOnly, openerAnswer))
        co_return false;
    // An empty result here means the wait ran out, not that the opener failed.
    if (!co_await qCoro(opener.get(), &QProcess::finished, std::chrono::milliseconds(openerAnswer))) {
        // Left to run; it goes when it ends.
        QProcess *const running = opener.release();
        // The object must outlive this coroutine: destroying a QProcess kills a child still
        // running.
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        co_return true;
    }
    // The exit code counts only after a normal exit, not a crash.
    co_return opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
}
