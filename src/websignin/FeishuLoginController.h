#pragma once

#include "platform/settings/Settings.h"

#include <QCoroTask>
#include <QObject>
#include <QProcess>
#include <QString>

#include <functional>

struct ProxyRules;
class WebProfileQueue;

// One web sign-in: the attendance website in a window of its own, where the employee signs in the way
// the website offers. The window lives in the helper program dyx-websignin, which keeps the web engine
// out of the tray program; the helper hands the website's token over on its stdout.
//
// At most one callback fires, once: onToken with the token as soon as the helper has written it (its
// window is closed by then), onClose when the user closed the window without signing in, onFailure with
// a short text for the user when the helper could not show the website (missing, not startable, no
// service host, website or proxy unreachable, proxy asking for credentials) or ended
// abnormally. After close() none fires. The website is the one `settings` name; the helper takes its
// turn at the web profile in `profile`, which outlives the controller.
class FeishuLoginController : public QObject
{
    Q_OBJECT

public:
    FeishuLoginController(Settings settings, WebProfileQueue &profile, std::function<void(const QString &)> onToken,
                          std::function<void()> onClose, std::function<void(const QString &)> onFailure,
                          QObject *parent = nullptr);
    ~FeishuLoginController() override;

    // Starts the helper, which shows the website, once no earlier helper runs any more.
    void show();
    // Ends the sign-in from the owner's side, silently.
    void close();

    // The helper program to start, instead of the one beside this program or the installed one; for
    // tests of helpers that misbehave. Empty for the usual one.
    void useHelperProgram(const QString &program) { m_helperProgram = program; }

    // A failure that escaped the start: the sign-in ends with a message.
    void recoverFromFailure();

private:
    // The helper follows the proxy rules this program follows for the website.
    QCoro::Task<> chooseProxyAndStart();
    void startHelper(const ProxyRules &proxies);
    void readHelperOutput();
    void helperFinished(int exitCode, QProcess::ExitStatus status);
    void fail(const QString &text);
    // Lets the helper go: one that still runs closes in its own time, and the next may start after it.
    void releaseHelper();

    Settings m_settings;
    WebProfileQueue &m_profile;
    QString m_helperProgram;
    std::function<void(const QString &)> m_onToken;
    std::function<void()> m_onClose;
    std::function<void(const QString &)> m_onFailure;
    QProcess *m_helper = nullptr;
    QByteArray m_output;
    QString m_proxyName; // host:port of the proxy the helper was told to use
    bool m_shown = false;
    bool m_finished = false;
};
