#include "app/PanelWindow.h"

#include "app/PanelPlacement.h"
#include "views/AttendanceMenuView.h"

#include <QCursor>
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
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    buildView();
}

void PanelWindow::buildView()
{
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
    // The panel takes its colours from the palette when it is built, and it keeps no state of its own:
    // a new desktop theme (light or dark) simply builds it again. Only the application's palette
    // reaches this window's own.
    if (event->type() == QEvent::PaletteChange)
        buildView();
    QWidget::changeEvent(event);
}

void PanelWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PanelWindow::popUp(std::optional<QPoint> reported)
{
    open({reported, QCursor::pos()});
}

void PanelWindow::popUpFromScreenEdge()
{
    open({std::nullopt, QCursor::pos(), false});
}

void PanelWindow::open(const PanelOpening &opening)
{
    m_opening = opening;
    place();
    show();
    raise();
    activateWindow();
}

void PanelWindow::place()
{
    const QScreen *screen = QGuiApplication::screenAt(m_opening.pointer);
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
    if (isVisible())
        place();
    QWidget::resizeEvent(event);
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
