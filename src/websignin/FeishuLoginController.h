#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QProcess;

// One web sign-in: the attendance website in a window of its own, where the employee signs in the way
// the website offers. The window lives in the helper program dyx-websignin, which keeps the web engine
// out of the tray program; the helper hands the website's token over on its stdout and exits.
//
// onToken gets the token at most once, after the window has closed. onClose fires once when the window
// goes away without a token (the user closed it, or the helper died). After close() neither fires.
class FeishuLoginController : public QObject
{
    Q_OBJECT

public:
    FeishuLoginController(std::function<void(const QString &)> onToken, std::function<void()> onClose,
                          QObject *parent = nullptr);
    ~FeishuLoginController() override;

    // Starts the helper, which shows the website.
    void show();
    // Ends the sign-in from the owner's side, silently.
    void close();

private:
    void helperEnded();
    void readHelperOutput();

    std::function<void(const QString &)> m_onToken;
    std::function<void()> m_onClose;
    QProcess *m_helper = nullptr;
    QByteArray m_output;
    bool m_finished = false;
};
