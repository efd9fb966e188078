#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

// The built-in sample employee: signs in with any account and the password "demo", and answers the day
// asked for at fixed Shanghai clock times: in at 08:56, and, once punched out, out at 18:07. The demo
// runs at 18:20 on a working day, so that either state shows a full day.
class SampleService
{
public:
    enum class DayState { AtWork, PunchedOut };

    explicit SampleService(DayState state) : m_state(state) {}
    void setDayState(DayState state) { m_state = state; }

    // Lets a token be used without signing in first (for a token placed in the keychain beforehand).
    void acceptToken(const QString &token) { m_tokens.insert(token); }

    QByteArray login(const QByteArray &requestBody);
    QByteArray attendance(const QByteArray &authorization, const QByteArray &requestBody) const;

private:
    QByteArray todaysRecord(const QString &date) const;

    DayState m_state;
    QSet<QString> m_tokens;
};
