#include "WebSignInWindow.h"

#include "service/ServiceHost.h"
#include "websignin/HelperExit.h"
#include "websignin/ServiceCertificate.h"
#include "websignin/TokenExpiryScript.h"
#include "websignin/TokenHandOver.h"

#include <QApplication>
#include <QAuthenticator>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSocketNotifier>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// Only web pages of the secure web: no local files, inline documents or script URLs in this window.
bool isHttps(const QUrl &url)
{
    return url.scheme() == QLatin1String("https");
}

// The website's cookies and storage hold the employee's sign-in: readable by the user alone.
void makePrivate(const QString &folder)
{
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The web engine's errors for a proxy that cannot be reached, refuses the tunnel or its credentials.
bool isProxyFailure(const QWebEngineLoadingInfo &loading)
{
    constexpr int tunnelConnectionFailed = -111;
    constexpr int proxyAuthUnsupported = -115;
    constexpr int proxyAuthRequested = -127;
    constexpr int proxyConnectionFailed = -130;
    return loading.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain &&
           (loading.errorCode() == tunnelConnectionFailed || loading.errorCode() == proxyAuthUnsupported ||
            loading.errorCode() == proxyAuthRequested || loading.errorCode() == proxyConnectionFailed);
}

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += n;
    }
}

} // namespace

WebSignInWindow::WebSignInWindow(QWebEngineProfile *profile, QUrl website, QList<QSslCertificate> serviceCas,
                                 int handOverFd, ProxyRules proxies)
    : QWebEngineView(profile),
      m_website(std::move(website)),
      m_serviceCas(std::move(serviceCas)),
      m_handOverFd(handOverFd),
      m_proxies(std::move(proxies))
{
    QWebEngineScript expiry;
    expiry.setName(QStringLiteral("dyx-token-expiry"));
    expiry.setSourceCode(tokenExpiryScript(websiteOrigin(m_website)));
    expiry.setInjectionPoint(QWebEngineScript::DocumentCreation);
    expiry.setWorldId(QWebEngineScript::MainWorld);
    expiry.setRunsOnSubFrames(false);
    page()->scripts().insert(expiry);

    // The website's sign-in flow opens pages in new windows; they open here instead.
    connect(page(), &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        if (isHttps(request.requestedUrl()))
            load(request.requestedUrl());
    });
    connect(page(), &QWebEnginePage::navigationRequested, this, [](QWebEngineNavigationRequest &request) {
        if (request.isMainFrame() && !isHttps(request.url()))
            request.reject();
    });
    connect(page(), &QWebEnginePage::certificateError, this, &WebSignInWindow::checkCertificate);
    connect(page(), &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &, QAuthenticator *authenticator, const QString &proxyHost) {
                answerProxy(authenticator, proxyHost);
            });
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_loading = true; });
    connect(this, &QWebEngineView::loadFinished, this, [this] { m_loading = false; });
    connect(page(), &QWebEnginePage::loadingChanged, this, &WebSignInWindow::followLoading);

    setWindowTitle(QStringLiteral("飞书登录 · 蓝杉杉考勤"));
    resize(500, 720);
    if (const QScreen *screen = QApplication::primaryScreen()) {
        // A short screen, or one at a large scale, has less room.
        const QRect room = screen->availableGeometry();
        resize(size().boundedTo(room.size()));
        move(room.center() - rect().center());
    }

    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &WebSignInWindow::readToken);
}

void WebSignInWindow::start()
{
    show();
    raise();
    activateWindow();
    load(m_website);
    m_poll.start();
}

void WebSignInWindow::readToken()
{
    const QUrl current = url();
    if (m_finished || m_loading || !isHttps(current) || !isOnWebsite(current, m_website))
        return;
    const QPointer<WebSignInWindow> self(this);
    page()->runJavaScript(QStringLiteral("localStorage.getItem('dyx.frontend.authToken')"),
                          [self](const QVariant &result) {
                              if (!self || result.typeId() != QMetaType::QString || result.toString().isEmpty())
                                  return;
                              const QString token = result.toString();
                              QTimer::singleShot(0, self, [self, token] { self->handOver(token); });
                          });
}

void WebSignInWindow::handOver(const QString &token)
{
    if (m_finished)
        return;
    m_finished = true;
    m_poll.stop();
    close();
    writeAll(m_handOverFd, tokenHandOverLine(token));
    QApplication::quit();
}

// A website that cannot be reached at all leaves nothing to sign in to: the window goes and the tray
// program says why. Later pages that fail (of the sign-in flow) stay on screen for the user.
void WebSignInWindow::followLoading(const QWebEngineLoadingInfo &loading)
{
    if (loading.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
        m_websiteReached = true;
    else if (loading.status() == QWebEngineLoadingInfo::LoadFailedStatus && !m_websiteReached)
        endWithoutToken(m_proxyTurnedDown         ? HelperExit::ProxyAuthentication
                        : isProxyFailure(loading) ? HelperExit::ProxyUnreachable
                                                  : HelperExit::WebsiteUnreachable);
}

// The proxy's credentials from the proxy rules, once: asked again, the proxy did not take them.
void WebSignInWindow::answerProxy(QAuthenticator *authenticator, const QString &proxyHost)
{
    const std::optional<ProxyServer> &proxy = m_proxies.server;
    if (proxy && proxyHost == proxy->host && !proxy->user.isEmpty() && !m_proxyCredentialsGiven) {
        m_proxyCredentialsGiven = true;
        authenticator->setUser(proxy->user);
        authenticator->setPassword(proxy->password);
        return;
    }
    m_proxyTurnedDown = true;
}

// The web engine trusts only its own CAs; a deployment whose service uses a CA of its own names it in
// the settings, and the website's certificate is then checked against that CA as the service's is.
void WebSignInWindow::checkCertificate(QWebEngineCertificateError error) const
{
    const QUrl site = error.url();
    const bool issuedByServiceCa = error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid &&
                                   error.isOverridable() && isHttps(site) && site.host() == m_website.host() &&
                                   site.port(443) == m_website.port(443) &&
                                   isIssuedByServiceCa(error.certificateChain(), m_serviceCas, m_website.host());
    if (issuedByServiceCa)
        error.acceptCertificate();
    else
        error.rejectCertificate();
}

void WebSignInWindow::closeSilently()
{
    endWithoutToken(HelperExit::Ended);
}

void WebSignInWindow::endWithoutToken(HelperExit exit)
{
    if (m_finished)
        return;
    m_finished = true;
    m_poll.stop();
    stop();
    close();
    QApplication::exit(int(exit));
}

void WebSignInWindow::closeEvent(QCloseEvent *event)
{
    m_poll.stop();
    event->accept();
    if (!m_finished) // the user closed the window: no token
        QApplication::quit();
}

int WebSignInWindow::run(int handOverFd, const ProxyRules &proxies, const Settings &settings)
{
    const QUrl website = webURL(settings);
    if (website.isEmpty()) {
        std::fputs("dyx-websignin: no service host is configured\n", stderr);
        return int(HelperExit::NoServiceHost);
    }
    // A named profile keeps the website's cookies and storage between sign-ins and runs.
    auto *profile = new QWebEngineProfile(QStringLiteral("websignin"), qApp);
    makePrivate(profile->persistentStoragePath());
    makePrivate(profile->cachePath());
    ServiceCaCertificates serviceCas;
    serviceCas.refresh(settings);
    auto *window = new WebSignInWindow(profile, website, serviceCas.certificates(), handOverFd, proxies);

    QSocketNotifier ownerClosed(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&ownerClosed, &QSocketNotifier::activated, window, [window] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            window->closeSilently();
    });
    window->start();
    const int status = QApplication::exec();
    delete window; // pages go before their profile, which then writes its data
    delete profile;
    return status;
}
