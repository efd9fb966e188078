#pragma once

#include <QCoroTask>
#include <QObject>

// Hands out turns in the order they were asked for; the next one starts from the event loop.
class Turns : public QObject
{
    Q_OBJECT

public:
    QCoro::Task<> wait();
    void done();

signals:
    void advanced();

private:
    quint64 m_issued = 0;
    quint64 m_serving = 0;
};

// One turn, ended whichever way its holder returns.
class Turn
{
public:
    explicit Turn(Turns &turns) : m_turns(turns) {}
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;
    ~Turn() { m_turns.done(); }

private:
    Turns &m_turns;
};
