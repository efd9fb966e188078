#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

// A helper program of the tests that reports events as JSON lines on stdout and quits when its stdin
// closes.
class JsonLinesProcess
{
public:
    JsonLinesProcess() = default;
    JsonLinesProcess(const JsonLinesProcess &) = delete;
    ~JsonLinesProcess() { stop(); }

    // Starts the program and waits for its first event, which it returns (empty when none came).
    QJsonObject start(const QString &program, const QStringList &arguments);
    void write(const QByteArray &line) { m_process.write(line + '\n'); }
    // The next event, or an empty object when none comes in time.
    QJsonObject nextEvent(int timeoutMs);
    void stop();

private:
    QProcess m_process;
    QByteArray m_buffer;
};
