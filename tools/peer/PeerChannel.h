#pragma once

#include <QJsonObject>
#include <QObject>

#include <functional>

// How the stand-in and the test peers talk to the test that started them: events as JSON lines on
// stdout, commands as JSON lines on stdin, and a closed stdin as the word to quit.
namespace PeerChannel {

void printEvent(const QJsonObject &event);
// Calls onCommand for each line read on stdin while `context` lives; quits the application at its end.
void readCommands(QObject *context, std::function<void(const QJsonObject &)> onCommand);

} // namespace PeerChannel
