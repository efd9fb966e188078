#pragma once

#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

class QWebEngineCertificateError;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
enum class HelperExit : int;

// The window of one web sign-in, with its once-a-second poll of the website's token.
class WebSignInWindow : public QWebEngineView
{
    Q_OBJECT

public:
    // The token goes out on `handOverFd`.
    WebSignInWindow(QWebEngineProfile *profile, QUrl website, QList<QSslCertificate> serviceCas, int handOverFd);

    // Shows the website and runs until the window is done; the exit code of the helper.
    static int run(int handOverFd);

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
    void endWithoutToken(HelperExit exit);

    QUrl m_website;
    QList<QSslCertificate> m_serviceCas;
    int m_handOverFd;
    QTimer m_poll;
    bool m_loading = false;
    bool m_websiteReached = false;
    bool m_finished = false;
};
