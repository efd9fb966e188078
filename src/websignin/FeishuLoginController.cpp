#include "websignin/FeishuLoginController.h"

#include "config.h"
#include "platform/DetachedTask.h"
#include "platform/files/ProgramFiles.h"
#include "service/ProxyChoice.h"
#include "service/ServiceHost.h"
#include "service/TransportErrors.h"
#include "websignin/HelperExit.h"
#include "websignin/TokenHandOver.h"
#include "websignin/WebProfileQueue.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTimer>

namespace {

// A helper asked to close gets this long to write its web data and exit.
constexpr int closeGraceMs = 10'000;
// Far more than a token line; a helper that writes more is not handing over a token.
constexpr qsizetype maxHelperOutput = 64 * 1024;

// Without the web engine's debugging switches: a debugging port would let any local program read the
// website's token, and the engine's command-line flags can also log its traffic or turn its certificate
// checks off. The sandbox switch stays (the web engine refuses to run as root without it). A desktop's
// leave to take the focus was given to this program for one window of its own, not for the helper's.
// The proxy rules this program chose are stated in the helper's environment, which only the user can read.
QProcessEnvironment helperEnvironment(const ProxyRules &proxies)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"));
    environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    stateProxyRules(proxies, environment);
    return environment;
}

QString helperMissingText()
{
    return QStringLiteral("找不到飞书登录组件，请重新安装本应用");
}

QString helperNotStartableText()
{
    return QStringLiteral("飞书登录组件无法启动");
}

QString helperBrokeText()
{
    return QStringLiteral("飞书登录窗口意外退出，请重试");
}

QString websiteUnreachableText()
{
    return QStringLiteral("无法打开考勤网站，请检查网络或服务地址");
}

// Lets a helper close in its own time after its controller is done with it: the web profile reaches the
// disk only at a clean exit. One that hangs is ended after a while.
void closeInBackground(QProcess *helper, const QObject *controller)
{
    helper->setParent(nullptr);
    QObject::disconnect(helper, nullptr, controller, nullptr);
    QObject::connect(helper, &QProcess::finished, helper, &QObject::deleteLater);
    QObject::connect(helper, &QProcess::errorOccurred, helper, [helper](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            helper->deleteLater();
    });
    QTimer::singleShot(closeGraceMs, helper, &QProcess::kill);
    helper->closeWriteChannel(); // the helper's request to close
}

} // namespace

FeishuLoginController::FeishuLoginController(Settings settings, WebProfileQueue &profile,
                                             std::function<void(const QString &)> onToken,
                                             std::function<void()> onClose,
                                             std::function<void(const QString &)> onFailure, QObject *parent)
    : QObject(parent),
      m_settings(std::move(settings)),
      m_profile(profile),
      m_onToken(std::move(onToken)),
      m_onClose(std::move(onClose)),
      m_onFailure(std::move(onFailure))
{
}

FeishuLoginController::~FeishuLoginController()
{
    releaseHelper();
}

void FeishuLoginController::show()
{
    if (m_shown || m_finished)
        return;
    m_shown = true;
    startDetached(this, [](FeishuLoginController &self) { return self.chooseProxyAndStart(); });
}

void FeishuLoginController::recoverFromFailure()
{
    fail(helperBrokeText());
}

QCoro::Task<> FeishuLoginController::chooseProxyAndStart()
{
    const QPointer<FeishuLoginController> self(this);
    const ProxyRules proxies = co_await proxyRulesFor(webURL(m_settings), QProcessEnvironment::systemEnvironment());
    if (!self || m_finished)
        co_return;
    if (!proxies.fault.isEmpty()) {
        fail(proxies.fault);
        co_return;
    }
    m_proxyName = proxies.server ? proxies.server->name() : QString();
    m_profile.whenFree(this, [this, proxies] { startHelper(proxies); });
}

void FeishuLoginController::close()
{
    m_finished = true;
    releaseHelper();
}

void FeishuLoginController::startHelper(const ProxyRules &proxies)
{
    if (m_finished)
        return;
    m_helper = new QProcess(this);
    m_profile.hold(m_helper);
    m_helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_helper->setProcessEnvironment(helperEnvironment(proxies));
    connect(m_helper, &QProcess::readyReadStandardOutput, this, &FeishuLoginController::readHelperOutput);
    connect(m_helper, &QProcess::finished, this, &FeishuLoginController::helperFinished);
    const QString program = m_helperProgram.isEmpty()
                                ? ProgramFiles::locate(QStringLiteral(DYX_WEBSIGNIN_INSTALLED_PATH))
                                : m_helperProgram;
    connect(m_helper, &QProcess::errorOccurred, this, [this, program](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(QFileInfo::exists(program) ? helperNotStartableText() : helperMissingText());
    });
    m_helper->start(program, {});
}

// The token is taken as soon as its line is complete: a helper that then hangs while closing does not
// lose the sign-in.
void FeishuLoginController::readHelperOutput()
{
    if (!m_helper || m_finished)
        return;
    m_output += m_helper->readAllStandardOutput();
    const qsizetype lineEnd = m_output.indexOf('\n');
    if (lineEnd < 0) {
        if (m_output.size() > maxHelperOutput)
            fail(helperBrokeText());
        return;
    }
    const std::optional<QString> token = tokenFromHandOver(m_output.first(lineEnd));
    if (!token) {
        fail(helperBrokeText());
        return;
    }
    m_finished = true;
    releaseHelper();
    // Copies: the owner may destroy this controller from inside its callback.
    const auto onToken = m_onToken;
    onToken(*token);
}

void FeishuLoginController::helperFinished(int exitCode, QProcess::ExitStatus status)
{
    readHelperOutput();
    if (m_finished)
        return;
    if (status == QProcess::CrashExit)
        return fail(helperBrokeText());
    switch (HelperExit(exitCode)) {
    case HelperExit::Ended: {
        m_finished = true;
        releaseHelper();
        const auto onClose = m_onClose;
        onClose();
        return;
    }
    case HelperExit::WebsiteUnreachable:
        return fail(websiteUnreachableText());
    case HelperExit::ProxyUnreachable:
        return fail(proxyUnreachableText(m_proxyName));
    case HelperExit::ProxyAuthentication:
        return fail(proxyAuthenticationText(m_proxyName));
    case HelperExit::NoServiceHost:
        return fail(noServiceHostText());
    }
    fail(helperBrokeText());
}

void FeishuLoginController::fail(const QString &text)
{
    if (m_finished)
        return;
    m_finished = true;
    releaseHelper();
    const auto onFailure = m_onFailure;
    onFailure(text);
}

void FeishuLoginController::releaseHelper()
{
    QProcess *helper = std::exchange(m_helper, nullptr);
    if (!helper)
        return;
    if (helper->state() == QProcess::NotRunning) {
        QObject::disconnect(helper, nullptr, this, nullptr);
        helper->deleteLater();
    } else {
        closeInBackground(helper, this);
    }
}
