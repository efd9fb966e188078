#include "views/PanelFooter.h"

#include "views/MenuPlacement.h"
#include "views/MoreActionsMenu.h"
#include "views/PanelStyle.h"
#include "views/Symbols.h"
#include "views/UserActions.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QToolButton>

namespace {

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

PanelFooter::PanelFooter(AttendanceStore &store, QWidget *panel) : QWidget(panel), m_store(store), m_panel(panel)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    m_refreshButton = footerButton(Symbol::Refresh, userActionTitle(UserAction::Refresh), this);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    connect(m_refreshButton, &QToolButton::clicked, this, &PanelFooter::refreshAsked);
    auto *website = footerButton(Symbol::OpenExternal, userActionTitle(UserAction::OpenWebsite), this);
    website->setObjectName(QStringLiteral("websiteButton"));
    connect(website, &QToolButton::clicked, this, [this] { triggerUserAction(UserAction::OpenWebsite, m_store); });

    auto *more = footerButton(Symbol::More, {}, this);
    more->setObjectName(QStringLiteral("moreActions"));
    more->setToolTip(QStringLiteral("更多操作"));
    more->setAccessibleName(more->toolTip());
    // Opens on the press, as a menu button does.
    connect(more, &QToolButton::pressed, this, [this, more] { openMoreMenu(more); });

    row->addWidget(m_refreshButton);
    row->addWidget(website);
    row->addStretch();
    row->addWidget(more);
}

void PanelFooter::render()
{
    setRefreshEnabled(userActionEnabled(UserAction::Refresh, m_store));
    if (m_moreMenu)
        m_moreMenu->render();
}

// Made when first asked for, and shown without an event loop of its own, so that nothing else waits
// while it is open.
void PanelFooter::openMoreMenu(QToolButton *button)
{
    if (!m_moreMenu) {
        m_moreMenu = new MoreActionsMenu(m_store, button);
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

void PanelFooter::setRefreshEnabled(bool enabled)
{
    // Qt hands the focus of a button that turns off to the next one ("打开蓝杉杉", where the next Space
    // would open the browser): the panel holds it while the refresh runs, and gives it back after.
    if (!enabled && m_panel->focusWidget() == m_refreshButton) {
        m_refreshHeldFocus = true;
        m_panel->setFocus();
    }
    m_refreshButton->setEnabled(enabled);
    if (enabled && m_refreshHeldFocus && m_panel->focusWidget() == m_panel)
        m_refreshButton->setFocus();
    if (enabled)
        m_refreshHeldFocus = false;
}
