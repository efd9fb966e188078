#include "views/SignInForm.h"

#include "service/ServiceHost.h"
#include "store/AttendanceStore.h"
#include "views/CaptionLine.h"
#include "views/DashboardWidgets.h"
#include "views/PanelStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The filled look of the two sign-in buttons, in the desktop's accent colour.
QPushButton *prominentButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setDefault(false);
    button->setAutoDefault(false);
    // The accent in a shade its text can be read on; the panel's focus ring goes around it.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: palette(highlighted-text); border: 2px solid %1;"
                       " border-radius: 6px; padding: 3px 12px; }"
                       "QPushButton:disabled { background: palette(mid); color: palette(window);"
                       " border-color: palette(mid); }")
            .arg(PanelStyle::prominentFill(parent).name()));
    return button;
}

} // namespace

SignInForm::SignInForm(AttendanceStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *items = new QVBoxLayout(this);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(PanelStyle::scaled(12));
    const QColor secondary = PanelStyle::secondary(this);

    auto *title = new QLabel(QStringLiteral("蓝杉杉考勤"), this);
    title->setFont(PanelStyle::font(15, QFont::Bold));
    auto *feishu = prominentButton(QStringLiteral("使用飞书登录"), this);
    feishu->setObjectName(QStringLiteral("feishuButton"));
    connect(feishu, &QPushButton::clicked, &m_store, &AttendanceStore::loginWithFeishu);
    m_account = new QLineEdit(this);
    m_account->setObjectName(QStringLiteral("accountField"));
    m_account->setPlaceholderText(QStringLiteral("账号 / 手机号 / 飞书号"));
    m_account->setAccessibleName(QStringLiteral("账号"));
    connect(m_account, &QLineEdit::textEdited, &m_store, &AttendanceStore::setUsername);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setPlaceholderText(QStringLiteral("密码"));
    m_password->setAccessibleName(QStringLiteral("密码"));
    m_password->setEchoMode(QLineEdit::Password);
    connect(m_password, &QLineEdit::textEdited, &m_store, &AttendanceStore::setPassword);
    // Return signs in even when the button is disabled: login() itself checks the fields. In the account
    // field it goes on to the password while that is empty.
    connect(m_password, &QLineEdit::returnPressed, this, &SignInForm::loginAsked);
    connect(m_account, &QLineEdit::returnPressed, this, [this] {
        if (m_password->text().isEmpty())
            m_password->setFocus();
        else
            emit loginAsked();
    });
    m_loginButton = prominentButton({}, this);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    connect(m_loginButton, &QPushButton::clicked, this, &SignInForm::loginAsked);

    items->addWidget(title);
    if (!hasServiceHost(m_store.settings())) {
        // A build without a deployment's host: the user says where the service is.
        auto *host = new QLineEdit(this);
        host->setObjectName(QStringLiteral("hostField"));
        host->setPlaceholderText(QStringLiteral("考勤服务地址，例如 kq.example.com"));
        host->setAccessibleName(QStringLiteral("考勤服务地址"));
        // Saved when the user is done with it (Return or moving on), never half typed.
        connect(host, &QLineEdit::editingFinished, this,
                [this, host] { m_store.saveServiceHost(host->text().trimmed()); });
        items->addWidget(host);
    } else if (serviceHostPinned(m_store.settings())) {
        // Set for everyone by the company: shown, not to be changed here.
        auto *host = new QLineEdit(webURL(m_store.settings()).authority(), this);
        host->setObjectName(QStringLiteral("hostField"));
        host->setAccessibleName(QStringLiteral("考勤服务地址"));
        host->setReadOnly(true);
        items->addWidget(host);
    }
    items->addWidget(feishu, 0, Qt::AlignLeft);
    items->addWidget(captionLine(QStringLiteral("在应用内完成飞书授权，成功后自动返回"), secondary, this));
    items->addWidget(horizontalDivider(this));
    items->addWidget(captionLine(QStringLiteral("账号密码登录"), secondary, this));
    items->addWidget(m_account);
    items->addWidget(m_password);
    items->addWidget(m_loginButton, 0, Qt::AlignLeft);
}

void SignInForm::render()
{
    if (m_account->text() != m_store.username())
        m_account->setText(m_store.username());
    if (m_password->text() != m_store.password())
        m_password->setText(m_store.password());
    m_loginButton->setText(m_store.isBusy() ? QStringLiteral("登录中…") : QStringLiteral("登录"));
    m_loginButton->setEnabled(m_store.canLogin());
}

void SignInForm::focusField()
{
    (m_account->text().isEmpty() ? m_account : m_password)->setFocus();
}

void SignInForm::keepFocusFromLoginButton(const QWidget *focus)
{
    if (focus == m_loginButton && !m_store.canLogin())
        m_password->setFocus();
}

void SignInForm::setFailure(const QString &failure)
{
    // Qt 6.4 cannot mark a field as holding an invalid entry.
    m_account->setAccessibleDescription(failure);
    m_password->setAccessibleDescription(failure);
}
