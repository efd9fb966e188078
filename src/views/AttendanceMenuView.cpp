#include "views/AttendanceMenuView.h"

#include "config.h"
#include "platform/DetachedTask.h"
#include "platform/settings/Settings.h"
#include "service/ServiceHost.h"
#include "store/AttendanceStore.h"
#include "views/Announcer.h"
#include "views/DashboardWidgets.h"
#include "views/DayDashboard.h"
#include "views/FocusRing.h"
#include "views/MenuPlacement.h"
#include "views/PanelStyle.h"
#include "views/Symbols.h"
#include "views/UserActions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *captionLine(const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // The error and reminder lines carry the service's and the system's own words: shown as written,
    // never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(PanelStyle::font(10));
    label->setWordWrap(true);
    PanelStyle::setTextColor(label, color);
    return label;
}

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

QToolButton *footerButton(Symbol symbol, const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFont(PanelStyle::font(12));
    button->setIcon(symbolIcon(symbol, PanelStyle::primary(parent)));
    button->setIconSize(button->iconSize() * PanelStyle::scale()); // the symbol grows with its text
    button->setText(text);
    button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    return button;
}

} // namespace

AttendanceMenuView::AttendanceMenuView(AttendanceStore &store, QWidget *parent)
    : QWidget(parent),
      m_store(store),
      m_announcer(new Announcer(this)),
      m_errorLine(captionLine({}, PanelStyle::red(this), this)),
      m_reminderLine(captionLine({}, PanelStyle::secondary(this), this))
{
    setFont(PanelStyle::applicationFont());
    auto *layout = new QVBoxLayout(this);
    const int margin = PanelStyle::scaled(14);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(PanelStyle::scaled(12));
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_reminderLine->setObjectName(QStringLiteral("reminderLine"));
    layout->addWidget(m_errorLine);
    layout->addWidget(m_reminderLine);
    layout->addWidget(horizontalDivider(this));
    layout->addWidget(buildFooter());
    new FocusRing(this);

    connect(&m_store, &AttendanceStore::changed, this, &AttendanceMenuView::render);
    // Set only when something went wrong (each sign-in and fetch clears it first): what the line below
    // the content shows is also said.
    connect(&m_store, &AttendanceStore::messageChanged, this, &AttendanceMenuView::announceMessage);
    render();
}

QWidget *AttendanceMenuView::buildSignInForm()
{
    auto *form = new QWidget(this);
    auto *items = new QVBoxLayout(form);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(PanelStyle::scaled(12));
    const QColor secondary = PanelStyle::secondary(this);

    auto *title = new QLabel(QStringLiteral("蓝杉杉考勤"), form);
    title->setFont(PanelStyle::font(15, QFont::Bold));
    auto *feishu = prominentButton(QStringLiteral("使用飞书登录"), form);
    feishu->setObjectName(QStringLiteral("feishuButton"));
    connect(feishu, &QPushButton::clicked, &m_store, &AttendanceStore::loginWithFeishu);
    m_account = new QLineEdit(form);
    m_account->setObjectName(QStringLiteral("accountField"));
    m_account->setPlaceholderText(QStringLiteral("账号 / 手机号 / 飞书号"));
    m_account->setAccessibleName(QStringLiteral("账号"));
    connect(m_account, &QLineEdit::textEdited, &m_store, &AttendanceStore::setUsername);
    m_password = new QLineEdit(form);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setPlaceholderText(QStringLiteral("密码"));
    m_password->setAccessibleName(QStringLiteral("密码"));
    m_password->setEchoMode(QLineEdit::Password);
    connect(m_password, &QLineEdit::textEdited, &m_store, &AttendanceStore::setPassword);
    const auto startLogin = [this] {
        m_saidMessage.clear(); // asked again, the answer is told again
        startDetached(&m_store, [](AttendanceStore &store) { return store.login(); });
    };
    // Return signs in even when the button is disabled: login() itself checks the fields. In the account
    // field it goes on to the password while that is empty.
    connect(m_password, &QLineEdit::returnPressed, this, startLogin);
    connect(m_account, &QLineEdit::returnPressed, this, [this, startLogin] {
        if (m_password->text().isEmpty())
            m_password->setFocus();
        else
            startLogin();
    });
    m_loginButton = prominentButton({}, form);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    connect(m_loginButton, &QPushButton::clicked, this, startLogin);

    items->addWidget(title);
    if (!hasServiceHost(m_store.settings())) {
        // A build without a deployment's host: the user says where the service is.
        auto *host = new QLineEdit(form);
        host->setObjectName(QStringLiteral("hostField"));
        host->setPlaceholderText(QStringLiteral("考勤服务地址，例如 kq.example.com"));
        host->setAccessibleName(QStringLiteral("考勤服务地址"));
        // Saved when the user is done with it (Return or moving on), never half typed.
        connect(host, &QLineEdit::editingFinished, this,
                [this, host] { m_store.saveServiceHost(host->text().trimmed()); });
        items->addWidget(host);
    } else if (serviceHostPinned(m_store.settings())) {
        // Set for everyone by the company: shown, not to be changed here.
        auto *host = new QLineEdit(webURL(m_store.settings()).authority(), form);
        host->setObjectName(QStringLiteral("hostField"));
        host->setAccessibleName(QStringLiteral("考勤服务地址"));
        host->setReadOnly(true);
        items->addWidget(host);
    }
    items->addWidget(feishu, 0, Qt::AlignLeft);
    items->addWidget(captionLine(QStringLiteral("在应用内完成飞书授权，成功后自动返回"), secondary, form));
    items->addWidget(horizontalDivider(form));
    items->addWidget(captionLine(QStringLiteral("账号密码登录"), secondary, form));
    items->addWidget(m_account);
    items->addWidget(m_password);
    items->addWidget(m_loginButton, 0, Qt::AlignLeft);
    return form;
}

QWidget *AttendanceMenuView::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);

    m_refreshButton = footerButton(Symbol::Refresh, userActionTitle(UserAction::Refresh), footer);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    connect(m_refreshButton, &QToolButton::clicked, this, [this] {
        m_saidMessage.clear();
        triggerUserAction(UserAction::Refresh, m_store);
    });
    auto *website = footerButton(Symbol::OpenExternal, userActionTitle(UserAction::OpenWebsite), footer);
    website->setObjectName(QStringLiteral("websiteButton"));
    connect(website, &QToolButton::clicked, this, [this] { triggerUserAction(UserAction::OpenWebsite, m_store); });

    auto *more = footerButton(Symbol::More, {}, footer);
    more->setObjectName(QStringLiteral("moreActions"));
    more->setToolTip(QStringLiteral("更多操作"));
    more->setAccessibleName(more->toolTip());
    // Opens on the press, as a menu button does.
    connect(more, &QToolButton::pressed, this, [this, more] { openMoreMenu(more); });

    row->addWidget(m_refreshButton);
    row->addWidget(website);
    row->addStretch();
    row->addWidget(more);
    return footer;
}

QMenu *AttendanceMenuView::buildMoreMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("moreMenu"));
    menu->setAccessibleName(QStringLiteral("更多操作"));
    menu->setFont(PanelStyle::font(12));
    // The first group is the buttons above.
    const QList<QList<UserAction>> &groups = userActionGroups();
    for (qsizetype group = 1; group < groups.size(); ++group) {
        if (group > 1)
            menu->addSeparator();
        for (UserAction action : groups[group]) {
            QAction *item =
                menu->addAction(userActionTitle(action), this, [this, action] { triggerUserAction(action, m_store); });
            m_menuActions.append({action, item});
        }
    }
    menu->addSeparator();
    QMenu *about = menu->addMenu(QStringLiteral("关于"));
    about->setObjectName(QStringLiteral("aboutMenu"));
    // Read as it opens: an administrator may have put a system-wide file in place since.
    connect(about, &QMenu::aboutToShow, about, [this, about] {
        about->clear();
        about->addAction(QStringLiteral("蓝杉杉考勤 " DYX_VERSION))->setEnabled(false);
        const Settings settings = m_store.settings();
        about->addAction(QStringLiteral("设置文件：") + settings.filePath())->setEnabled(false);
        for (const QString &system : settings.systemFilesInUse())
            about->addAction(QStringLiteral("系统设置：") + system)->setEnabled(false);
    });
    return menu;
}

// Made when first asked for, and shown without an event loop of its own, so that nothing else waits
// while it is open.
void AttendanceMenuView::openMoreMenu(QToolButton *button)
{
    if (!m_moreMenu) {
        m_moreMenu = buildMoreMenu(button);
        // A press on the button closes its open menu rather than opening it again.
        m_moreMenu->setNoReplayFor(button);
        // The button stays pressed while its menu is open.
        connect(m_moreMenu, &QMenu::aboutToHide, button, [button] { button->setDown(false); });
    }
    // The autostart switch changes on disk, not in the store.
    render();
    const QRect buttonArea(button->mapToGlobal(QPoint(0, 0)), button->size());
    m_moreMenu->popup(menuPosition(buttonArea, m_moreMenu->sizeHint(), button->screen()->availableGeometry()));
}

// The keys go through the panel as it reads, top to bottom and left to right along a row, whichever part
// was made first (the footer is made before the content it follows).
bool AttendanceMenuView::focusNextPrevChild(bool next)
{
    QList<QWidget *> stops;
    for (QWidget *widget : findChildren<QWidget *>()) {
        if (!widget->isWindow() && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            stops << widget;
    }
    if (stops.isEmpty())
        return false;
    const auto readsBefore = [this](const QWidget *a, const QWidget *b) {
        const QPoint first = a->mapTo(this, QPoint(0, 0));
        const QPoint second = b->mapTo(this, QPoint(0, 0));
        return first.y() < second.y() || (first.y() == second.y() && first.x() < second.x());
    };
    std::stable_sort(stops.begin(), stops.end(), readsBefore);
    // From the panel itself (a control that turned off left it there), the first or the last.
    const qsizetype at = stops.indexOf(focusWidget());
    const qsizetype from = at >= 0 ? at : (next ? -1 : 0);
    const qsizetype to = (from + (next ? 1 : stops.size() - 1)) % stops.size();
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void AttendanceMenuView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opened, the panel puts the focus where a screen reader reads the day: on its main figure, or signed
    // out in the field that takes typing.
    if (m_dashboard && m_dashboard->isVisibleTo(this))
        m_dashboard->focusMainFigure();
    else
        focusSignInField();
}

// The account, or the password once the account is known.
void AttendanceMenuView::focusSignInField()
{
    if (m_signInForm && m_signInForm->isVisibleTo(this))
        (m_account->text().isEmpty() ? m_account : m_password)->setFocus();
}

void AttendanceMenuView::announceMessage()
{
    const QString &message = m_store.message();
    // A fetch retried on its own that fails the same way again is not told again.
    if (message != m_saidMessage)
        m_announcer->say(message);
    if (!message.isEmpty())
        m_saidMessage = message;
    // While signed out it is the sign-in's failure: the fields say it again when the focus comes back to
    // them (Qt 6.4 cannot mark a field as holding an invalid entry).
    if (m_signInForm) {
        const QString failure = m_store.token() ? QString() : message;
        m_account->setAccessibleDescription(failure);
        m_password->setAccessibleDescription(failure);
    }
}

void AttendanceMenuView::render()
{
    // Each main content is made when first needed, so a panel that is signed in from the start never
    // makes the sign-in form.
    const bool signedIn = m_store.token().has_value();
    if (signedIn && !m_dashboard) {
        m_dashboard = new DayDashboard(m_store, this);
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_dashboard);
    }
    if (!signedIn && !m_signInForm) {
        m_signInForm = buildSignInForm();
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_signInForm);
    }
    // Focus that Qt would hand on to the next button (which then draws its frame) stays where it is of
    // use: the sign-in button turning off while signing in gives it to the password; signing in gives it
    // to the day's main figure, which a screen reader then reads, signing out to the form. The new
    // content shows before the old one goes, so that the focus moves straight there.
    const bool focusInPanel = isAncestorOf(focusWidget());
    if (!signedIn && focusWidget() == m_loginButton && !m_store.canLogin())
        m_password->setFocus();
    setShown(signedIn ? static_cast<QWidget *>(m_dashboard) : m_signInForm, true);
    if (signedIn && m_shownSignedIn == false && focusInPanel)
        m_dashboard->focusMainFigure();
    if (!signedIn && m_shownSignedIn == true) {
        m_announcer->say(QStringLiteral("已退出登录"));
        if (focusInPanel)
            focusSignInField();
    }
    if (QWidget *gone = signedIn ? m_signInForm : static_cast<QWidget *>(m_dashboard))
        setShown(gone, false);
    setFixedWidth(PanelStyle::scaled(signedIn ? signedInWidth : signedOutWidth));
    m_shownSignedIn = signedIn;

    if (m_signInForm) {
        if (m_account->text() != m_store.username())
            m_account->setText(m_store.username());
        if (m_password->text() != m_store.password())
            m_password->setText(m_store.password());
        m_loginButton->setText(m_store.isBusy() ? QStringLiteral("登录中…") : QStringLiteral("登录"));
        m_loginButton->setEnabled(m_store.canLogin());
    }

    // Once something works again, the next failure is news.
    if (m_store.message().isEmpty() && !m_store.isBusy())
        m_saidMessage.clear();
    m_errorLine->setText(m_store.message());
    setShown(m_errorLine, !m_store.message().isEmpty());
    m_reminderLine->setText(m_store.reminderMessage());
    setShown(m_reminderLine, !m_store.reminderMessage().isEmpty());

    setRefreshEnabled(userActionEnabled(UserAction::Refresh, m_store));
    for (const auto &[action, item] : m_menuActions) {
        const std::optional<bool> checked = userActionChecked(action, m_store);
        item->setCheckable(checked.has_value());
        item->setChecked(checked.value_or(false));
        item->setVisible(userActionShown(action, m_store));
    }
}

void AttendanceMenuView::setRefreshEnabled(bool enabled)
{
    // Qt hands the focus of a button that turns off to the next one ("打开蓝杉杉", where the next Space
    // would open the browser): the panel holds it while the refresh runs, and gives it back after.
    if (!enabled && focusWidget() == m_refreshButton) {
        m_refreshHeldFocus = true;
        setFocus();
    }
    m_refreshButton->setEnabled(enabled);
    if (enabled && m_refreshHeldFocus && focusWidget() == this)
        m_refreshButton->setFocus();
    if (enabled)
        m_refreshHeldFocus = false;
}
