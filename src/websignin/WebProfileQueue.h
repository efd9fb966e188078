#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QProcess;

// The web sign-in helpers share one web profile on disk, which the web engine must never open twice at
// once: a helper starts only after every earlier one has exited, including one that is still writing
// the website's data after its sign-in ended. One for the program, so that no two of its sign-ins
// overlap.
class WebProfileQueue : public QObject
{
public:
    // Calls start now when no helper runs, else once the running ones have exited; not at all once
    // context is gone. start must either hold() a new helper or do nothing.
    void whenFree(QObject *context, std::function<void()> start);
    // The profile is the helper's until the helper object is destroyed (after its process has ended).
    void hold(QProcess *helper);

private:
    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void()> start;
    };

    void startNext();

    int m_holders = 0;
    QList<Waiting> m_waiting;
};
