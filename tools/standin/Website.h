#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class SampleService;

// The stand-in attendance website. Its root page offers the Feishu sign-in, which runs on a second
// host (auth.localhost, which browsers resolve to the loopback address) and comes back to /callback,
// where the page stores a sign-in token in local storage "dyx.frontend.authToken". The token's first
// segment is base64url JSON with "exp" in milliseconds, and the API accepts it.
class Website
{
public:
    Website(SampleService &sample, bool automaticSignIn) : m_sample(sample), m_automaticSignIn(automaticSignIn) {}

    // The page for a GET of this URL; absent when there is none.
    std::optional<QByteArray> page(const QUrl &url);
    // The next root page stores this token before anything else (for tests of earlier sign-ins).
    void seedToken(const QString &token) { m_seed = token; }
    // The next root page asks to open this URL, in a new window or in its own place, then reports "stayed"
    // as seen two seconds later if it is still shown (for tests of a window that must not leave the web).
    void tryToLeaveFor(const QString &url, bool inPlace) { m_leaveFor = {url, inPlace}; }

private:
    QByteArray rootPage(const QUrl &url);
    QByteArray authorizePage(const QUrl &url) const;
    QByteArray callbackPage();

    SampleService &m_sample;
    bool m_automaticSignIn;
    std::optional<QString> m_seed;
    struct Leaving
    {
        QString url;
        bool inPlace;
    };
    std::optional<Leaving> m_leaveFor;
};
