#include "websignin/FeishuLoginController.h"

#include "config.h"
#include "websignin/TokenHandOver.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace {

// A helper asked to close gets this long to write its web data and exit.
constexpr int closeGraceMs = 10'000;
// Far more than a token line; a helper that writes more is not handing over a token.
constexpr qsizetype maxHelperOutput = 64 * 1024;

// A build tree keeps the helper next to the program; a package keeps it in its own folder.
QString helperProgram()
{
    const QString besideProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/dyx-websignin");
    return QFileInfo(besideProgram).isExecutable() ? besideProgram : QStringLiteral(DYX_WEBSIGNIN_INSTALLED_PATH);
}

// Lets a helper close in its own time after its controller is gone: the web profile reaches the disk
// only at a clean exit.
void closeInBackground(QProcess *helper)
{
    helper->setParent(nullptr);
    QObject::disconnect(helper, nullptr, nullptr, nullptr);
    QObject::connect(helper, &QProcess::finished, helper, &QObject::deleteLater);
    QObject::connect(helper, &QProcess::errorOccurred, helper, [helper](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            helper->deleteLater();
    });
    QTimer::singleShot(closeGraceMs, helper, &QProcess::kill);
    helper->closeWriteChannel(); // the helper's request to close
}

} // namespace

FeishuLoginController::FeishuLoginController(std::function<void(const QString &)> onToken,
                                             std::function<void()> onClose, QObject *parent)
    : QObject(parent), m_onToken(std::move(onToken)), m_onClose(std::move(onClose))
{
}

FeishuLoginController::~FeishuLoginController()
{
    if (m_helper)
        closeInBackground(std::exchange(m_helper, nullptr));
}

void FeishuLoginController::show()
{
    if (m_helper || m_finished)
        return;
    m_helper = new QProcess(this);
    m_helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_helper, &QProcess::readyReadStandardOutput, this, &FeishuLoginController::readHelperOutput);
    connect(m_helper, &QProcess::finished, this, &FeishuLoginController::helperEnded);
    connect(m_helper, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            helperEnded();
    });
    m_helper->start(helperProgram(), {});
}

void FeishuLoginController::close()
{
    m_finished = true;
    if (m_helper)
        closeInBackground(std::exchange(m_helper, nullptr));
}

void FeishuLoginController::helperEnded()
{
    if (!m_helper)
        return;
    readHelperOutput();
    m_helper->deleteLater();
    m_helper = nullptr;
    if (m_finished)
        return;
    m_finished = true;
    const std::optional<QString> token = tokenFromHandOver(m_output);
    // Copies: the owner may destroy this controller from inside its callback.
    if (token) {
        const auto onToken = m_onToken;
        onToken(*token);
    } else {
        const auto onClose = m_onClose;
        onClose();
    }
}

void FeishuLoginController::readHelperOutput()
{
    const QByteArray output = m_helper->readAllStandardOutput();
    if (m_output.size() <= maxHelperOutput)
        m_output += output.first(std::min(output.size(), maxHelperOutput + 1 - m_output.size()));
}
