/*
 * Follows the application's focus and lays a frame around the focused control inside the panel.
 * Each focus change moves an event filter to the new control, and that filter calls fit again when
 * the control moves, resizes, shows or hides.
 */
#include "views/FocusRing.h"

#include "views/PanelStyle.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

FocusRing::FocusRing(QWidget *panel) : QWidget(panel)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
}

QColor FocusRing::color() const
{
    return PanelStyle::primary(parentWidget());
}

// The filter leaves the old control first, so only the current one is watched. m_control turns
// null by itself when its widget is destroyed.
void FocusRing::follow(QWidget *focused)
{
    if (m_control)
        m_control->removeEventFilter(this);
    // The panel itself holds the focus for a moment while a control turns off: that is no control.
    const bool control = focused && focused != parentWidget() && parentWidget()->isAncestorOf(focused);
    m_control = control ? focused : nullptr;
    if (m_control)
        m_control->installEventFilter(this);
    fit();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                 event->type() == QEvent::Show || event->type() == QEvent::Hide))
        fit();
    return QWidget::eventFilter(watched, event);
}

void FocusRing::fit()
{
    if (!m_control || !m_control->isVisible()) {
        hide();
        return;
    }
    // The control's area as the panel sees it, even when it lies inside other parts.
    const QRect area(m_control->mapTo(parentWidget(), QPoint(0, 0)), m_control->size());
    // With 2 + 2 = 4 on each side, a control of 100 by 30 gets a ring widget of 108 by 38.
    const int outside = width + gap;
    setGeometry(area.adjusted(-outside, -outside, outside, outside));
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ring;
    // The pen is centred on its path, so half its width inwards keeps the whole stroke inside the
    // widget.
    const double inset = width / 2.0;
    ring.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 6, 6);
    painter.strokePath(ring, QPen(color(), width));
}
