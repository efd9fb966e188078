#include "WebSignInWindow.h"

#include "service/ServiceHost.h"
#include "websignin/TokenExpiryScript.h"
#include "websignin/TokenHandOver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <cstdio>
#include <unistd.h>

WebSignInWindow::WebSignInWindow(QWebEngineProfile *profile, QUrl website)
    : QWebEngineView(profile), m_website(std::move(website))
{
    QWebEngineScript expiry;
    expiry.setName(QStringLiteral("dyx-token-expiry"));
    expiry.setSourceCode(tokenExpiryScript(m_website.adjusted(QUrl::RemovePath).toString()));
    expiry.setInjectionPoint(QWebEngineScript::DocumentCreation);
    expiry.setWorldId(QWebEngineScript::MainWorld);
    expiry.setRunsOnSubFrames(false);
    page()->scripts().insert(expiry);

    // The website's sign-in flow opens pages in new windows; they open here instead.
    connect(page(), &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) { load(request.requestedUrl()); });
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_loading = true; });
    connect(this, &QWebEngineView::loadFinished, this, [this] { m_loading = false; });

    setWindowTitle(QStringLiteral("飞书登录 · 蓝杉杉考勤"));
    resize(500, 720);
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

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
    if (m_finished || m_loading || current.isEmpty() || current.scheme() != QLatin1String("https") ||
        current.host() != m_website.host())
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
    const QByteArray line = tokenHandOverLine(token);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    QApplication::quit();
}

void WebSignInWindow::closeSilently()
{
    m_finished = true;
    m_poll.stop();
    stop();
    close();
    QApplication::quit();
}

void WebSignInWindow::closeEvent(QCloseEvent *event)
{
    m_poll.stop();
    event->accept();
    if (!m_finished) // the user closed the window: no token
        QApplication::quit();
}

int WebSignInWindow::run()
{
    const QUrl website = webURL();
    if (website.isEmpty()) {
        std::fputs("dyx-websignin: no service host is configured\n", stderr);
        return 2;
    }
    // A named profile keeps the website's cookies and storage between sign-ins and runs.
    auto *profile = new QWebEngineProfile(QStringLiteral("websignin"), qApp);
    auto *window = new WebSignInWindow(profile, website);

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
