#pragma once

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

class QWebEngineProfile;

// The window of one web sign-in, with its once-a-second poll of the website's token.
class WebSignInWindow : public QWebEngineView
{
    Q_OBJECT

public:
    WebSignInWindow(QWebEngineProfile *profile, QUrl website);

    // Shows the website and runs until the window is done; the exit code of the helper.
    static int run();

    void start();
    // The owner's close: no token is handed over.
    void closeSilently();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void readToken();
    void handOver(const QString &token);

    QUrl m_website;
    QTimer m_poll;
    bool m_loading = false;
    bool m_finished = false;
};
