/*
 * Carries JSON lines over stdout and stdin. Input is gathered across reads, and each complete line
 * goes to the caller's handler.
 */
#include "PeerChannel.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>

void PeerChannel::printEvent(const QJsonObject &event)
{
    std::fputs(QJsonDocument(event).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
    // Output to a pipe is block-buffered, so without the flush the reader would wait.
    std::fflush(stdout);
}

void PeerChannel::readCommands(QObject *context, std::function<void(const QJsonObject &)> onCommand)
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, context);
    // Shared with the lambda, so a partial line survives from one activation to the next.
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(notifier, &QSocketNotifier::activated, context, [pending, onCommand] {
        char buffer[65536];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Zero is end of input and a negative count an error; both quit.
        if (count <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending->append(buffer, count);
        for (qsizetype end; (end = pending->indexOf('\n')) >= 0;) {
            // A line that is not a JSON object reaches the handler as an empty object.
            const QJsonObject command = QJsonDocument::fromJson(pending->left(end)).object();
            pending->remove(0, end + 1);
            onCommand(command);
        }
    });
}
