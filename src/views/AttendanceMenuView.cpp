#include "views/AttendanceMenuView.h"

#include "platform/DetachedTask.h"
#include "store/AttendanceStore.h"
#include "views/Announcer.h"
#include "views/CaptionLine.h"
#include "views/DashboardWidgets.h"
#include "views/DayDashboard.h"
#include "views/FocusRing.h"
#include "views/PanelFooter.h"
#include "views/PanelStyle.h"
#include "views/SignInForm.h"
#include "views/UserActions.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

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
    m_footer = new PanelFooter(m_store, this);
    layout->addWidget(m_footer);
    new FocusRing(this);

    connect(m_footer, &PanelFooter::refreshAsked, this, [this] {
        m_saidMessage.clear(); // asked again, the answer is told again
        triggerUserAction(UserAction::Refresh, m_store);
    });

    connect(&m_store, &AttendanceStore::changed, this, &AttendanceMenuView::render);
    // Set only when something went wrong (each sign-in and fetch clears it first): what the line below
    // the content shows is also said.
    connect(&m_store, &AttendanceStore::messageChanged, this, &AttendanceMenuView::announceMessage);
    render();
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

void AttendanceMenuView::focusSignInField()
{
    if (m_signInForm && m_signInForm->isVisibleTo(this))
        m_signInForm->focusField();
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
    // them.
    if (m_signInForm)
        m_signInForm->setFailure(m_store.token() ? QString() : message);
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
        m_signInForm = new SignInForm(m_store, this);
        connect(m_signInForm, &SignInForm::loginAsked, this, [this] {
            m_saidMessage.clear(); // asked again, the answer is told again
            startDetached(&m_store, [](AttendanceStore &store) { return store.login(); });
        });
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_signInForm);
    }
    // Focus that Qt would hand on to the next button (which then draws its frame) stays where it is of
    // use: the sign-in button turning off while signing in gives it to the password; signing in gives it
    // to the day's main figure, which a screen reader then reads, signing out to the form. The new
    // content shows before the old one goes, so that the focus moves straight there.
    const bool focusInPanel = isAncestorOf(focusWidget());
    if (!signedIn)
        m_signInForm->keepFocusFromLoginButton(focusWidget());
    if (m_signInForm) // first, so that the focus goes to the field its content asks for
        m_signInForm->render();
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

    // Once something works again, the next failure is news.
    if (m_store.message().isEmpty() && !m_store.isBusy())
        m_saidMessage.clear();
    m_errorLine->setText(m_store.message());
    setShown(m_errorLine, !m_store.message().isEmpty());
    m_reminderLine->setText(m_store.reminderMessage());
    setShown(m_reminderLine, !m_store.reminderMessage().isEmpty());

    m_footer->render();
}
