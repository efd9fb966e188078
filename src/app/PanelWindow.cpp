#include "app/PanelWindow.h"

#include "app/DisplaySession.h"
#include "app/PanelPlacement.h"
#include "store/AttendanceStore.h"
#include "views/AttendanceMenuView.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// As large as the panel's content, up to its maximum size: the scroll bar a taller content needs is
// added beside the content, never over it.
class FittingScrollArea : public QScrollArea
{
public:
    explicit FittingScrollArea(QWidget *parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus); // the keys the panel's fields leave still scroll it
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
    }

    QSize sizeHint() const override
    {
        if (!widget())
            return {};
        QSize content = widget()->sizeHint().expandedTo(widget()->minimumSize()).boundedTo(widget()->maximumSize());
        if (content.height() > maximumHeight())
            content.rwidth() += verticalScrollBar()->sizeHint().width();
        return content;
    }

protected:
    bool viewportEvent(QEvent *event) override
    {
        // The content asks for a new size (signing in makes it wider and taller).
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::viewportEvent(event);
    }
};

} // namespace

PanelWindow::PanelWindow(AttendanceStore &store)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_store(store)
{
    setObjectName(QStringLiteral("dyx-attendance-panel"));
    setWindowTitle(QStringLiteral("蓝杉杉考勤"));
    // A monitor unplugged, added or moved while the panel is open: the panel is placed again, whole on a
    // screen that is there.
    const auto followScreen = [this](QScreen *screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &PanelWindow::placeAgain, Qt::QueuedConnection);
    };
    for (QScreen *screen : QGuiApplication::screens())
        followScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, followScreen);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &PanelWindow::placeAgain, Qt::QueuedConnection);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    buildView();
    // A screen reader says the day first as the panel opens.
    connect(&m_store, &AttendanceStore::changed, this, &PanelWindow::nameTheDay);
    nameTheDay();
    // Its style and fonts are settled and its size known before it first opens.
    ensurePolished();
    layout->activate();
}

void PanelWindow::nameTheDay()
{
    const QString name = windowTitle() + QLatin1Char(' ') + m_store.menuTitle();
    if (accessibleName() != name)
        setAccessibleName(name);
}

QAccessibleInterface *PanelWindow::accessibleAsDialog(const QString &className, QObject *object)
{
    if (className != QLatin1String("PanelWindow"))
        return nullptr;
    return new QAccessibleWidget(static_cast<PanelWindow *>(object), QAccessible::Dialog);
}

void PanelWindow::buildView()
{
    // A new look arrives while the panel may be open (the desktop turned dark): the new panel gives the
    // focus back to the same control and keeps the window active, so that Escape and a click elsewhere
    // still close it.
    const QWidget *focused = focusWidget();
    const QString focusedName = focused && m_view && m_view->isAncestorOf(focused) ? focused->objectName() : QString();
    const bool active = isActiveWindow();
    if (m_view) {
        // Later, so that a menu of the old panel that is still open returns first.
        if (m_scrollArea)
            m_scrollArea->takeWidget();
        m_view->hide();
        m_view->deleteLater();
    }
    m_view = new AttendanceMenuView(m_store);
    if (m_scrollArea)
        m_scrollArea->setWidget(m_view);
    else
        layout()->addWidget(m_view);
    if (!isVisible())
        return;
    m_view->show();
    auto *sameControl = focusedName.isEmpty() ? nullptr : m_view->findChild<QWidget *>(focusedName);
    (sameControl ? sameControl : m_view)->setFocus();
    if (active)
        activateWindow();
}

void PanelWindow::scrollContent()
{
    QWidget *const focused = focusWidget();
    m_scrollArea = new FittingScrollArea(this);
    m_scrollArea->setWidget(m_view);
    layout()->addWidget(m_scrollArea);
    m_scrollArea->show();
    if (focused)
        focused->setFocus(); // moving the content to the scroll area took it
}

void PanelWindow::changeEvent(QEvent *event)
{
    // The panel takes its colours from the palette and its sizes from the desktop's text when it is
    // built, and it keeps no state of its own: a new desktop theme (light or dark) or text size simply
    // builds it again. Only the application's palette and font reach this window's own.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        buildView();
    QWidget::changeEvent(event);
}

void PanelWindow::showEvent(QShowEvent *event)
{
    m_store.holdReminders(true);
    QWidget::showEvent(event);
}

void PanelWindow::hideEvent(QHideEvent *event)
{
    m_store.holdReminders(false);
    QWidget::hideEvent(event);
}

void PanelWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    // Return and Enter press the focused button, as Space does: Qt's buttons outside a dialog take only
    // Space and hand the other keys up to the panel.
    auto *button = qobject_cast<QAbstractButton *>(focusWidget());
    if (button && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        button->animateClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PanelWindow::popUp(std::optional<QPoint> reported)
{
    if (reported)
        m_itemPoint = reported;
    open({reported, DisplaySession::pointer(), true, DisplaySession::statusAreaCorner()});
}

void PanelWindow::popUpAwayFromItem()
{
    // Where the pointer cannot be told, the item is where the status area last reported a click on it.
    const std::optional<QPoint> pointer = DisplaySession::pointer();
    open({pointer ? std::nullopt : m_itemPoint, pointer, false, DisplaySession::statusAreaCorner()});
}

void PanelWindow::open(const PanelOpening &opening)
{
    m_opening = opening;
    place();
    if (!isVisible()) {
        create(); // the native window carries the state before it maps
        DisplaySession::keepOutOfTaskbars(*windowHandle());
    }
    show();
    raise();
    activateWindow();
}

void PanelWindow::place()
{
    const std::optional<QPoint> anchor = panelAnchor(m_opening);
    const QScreen *screen = anchor ? QGuiApplication::screenAt(*anchor) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize maximum = panelMaximumSize(available);
    // The panel takes the size of its content, up to the screen's: on a screen shorter than the panel (a
    // small laptop at a large scale) its content scrolls instead of running off the screen. Most screens
    // never need that, so the scroll area is made only then.
    if (!m_scrollArea && m_view->sizeHint().height() > maximum.height())
        scrollContent();
    if (m_scrollArea)
        m_scrollArea->setMaximumSize(maximum);
    layout()->activate();
    move(panelPosition(available, m_opening, size()));
}

void PanelWindow::resizeEvent(QResizeEvent *event)
{
    // The panel takes the size of its content (signing in makes it wider and taller): placed again,
    // it stays whole on the screen and attached to its item instead of growing from its corner.
    placeAgain();
    QWidget::resizeEvent(event);
}

void PanelWindow::placeAgain()
{
    if (isVisible())
        place();
}

void PanelWindow::toggle(std::optional<QPoint> reported)
{
    // A click on the status item first takes the focus away, which already closed the panel: that
    // click meant "close", not "open again".
    if (m_closedByFocusLoss.isValid() && m_closedByFocusLoss.elapsed() < 300)
        return;
    if (isVisible())
        hide();
    else
        popUp(reported);
}

bool PanelWindow::event(QEvent *event)
{
    // Like a menu: a click elsewhere closes it. The more-actions menu takes focus while open, so a
    // deactivation in favour of one of our own popups does not count.
    if (event->type() == QEvent::WindowDeactivate && !QGuiApplication::focusWindow()) {
        hide();
        m_closedByFocusLoss.start();
    }
    return QWidget::event(event);
}
