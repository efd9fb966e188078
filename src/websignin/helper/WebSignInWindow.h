#pragma once

#include "service/ProxyRules.h"

#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

class QAuthenticator;
class Settings;
class QWebEngineCertificateError;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
enum class HelperExit : int;

// The window of one web sign-in, with its once-a-second poll of the website's token.
class WebSignInWindow : public QWebEngineView
{
    Q_OBJECT

public:
    // The token goes out on `handOverFd`. The web engine was told the proxy rules already; the window
    // gives the proxy its credentials.
    WebSignInWindow(QWebEngineProfile *profile, QUrl website, QList<QSslCertificate> serviceCas, int handOverFd,
                    ProxyRules proxies);

    // Shows the website `settings` name and runs until the window is done; the exit code of the helper.
    static int run(int handOverFd, const ProxyRules &proxies, const Settings &settings);

    void start();
    // The owner's close: no token is handed over.
    void closeSilently();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void readToken();
    void handOver(const QString &token);
    void followLoading(const QWebEngineLoadingInfo &loading);
    void checkCertificate(QWebEngineCertificateError error) const;
    void answerProxy(QAuthenticator *authenticator, const QString &proxyHost);
    void endWithoutToken(HelperExit exit);

    QUrl m_website;
    QList<QSslCertificate> m_serviceCas;
    int m_handOverFd;
    ProxyRules m_proxies;
    bool m_proxyCredentialsGiven = false;
    bool m_proxyTurnedDown = false; // the proxy asked for credentials that were not given
    QTimer m_poll;
    bool m_loading = false;
    bool m_websiteReached = false;
    bool m_finished = false;
};
