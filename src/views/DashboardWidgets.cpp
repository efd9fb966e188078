#include "views/DashboardWidgets.h"

#include "views/PanelStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
}

BadgeLabel::BadgeLabel(QWidget *parent) : QLabel(parent)
{
    setContentsMargins(9, 5, 9, 5);
}

void BadgeLabel::paintEvent(QPaintEvent *event)
{
    paintPanelShape(this, 6, 0.05);
    QLabel::paintEvent(event);
}

SymbolLabel::SymbolLabel(Symbol symbol, const QFont &font, const QColor &color, bool elide, QWidget *parent)
    : QWidget(parent), m_text(elide ? new ElidedLabel(this) : new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *picture = new QLabel(this);
    const int side = QFontMetrics(font).height();
    picture->setPixmap(symbolIcon(symbol, color).pixmap(side, side));
    m_text->setTextFormat(Qt::PlainText); // the user's name, as the record spells it
    m_text->setFont(font);
    PanelStyle::setTextColor(m_text, color);
    layout->addWidget(picture);
    layout->addWidget(m_text, elide ? 1 : 0);
    if (elide)
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

MetricView::MetricView(Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_value(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    m_title->setFont(PanelStyle::font(11));
    PanelStyle::setTextColor(m_title, PanelStyle::secondary(this));
    m_value->setFont(PanelStyle::font(20, QFont::DemiBold, true));
    layout->addWidget(m_title, 0, alignment);
    layout->addWidget(m_value, 0, alignment);
}

void MetricView::setMetric(const QString &title, const QString &value)
{
    m_title->setText(title);
    m_value->setText(value);
}

CountdownTile::CountdownTile(QWidget *parent) : MetricView(Qt::AlignLeft, parent)
{
    layout()->setContentsMargins(10, 10, 10, 10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CountdownTile::paintEvent(QPaintEvent *)
{
    paintPanelShape(this, 8, 0.04);
}

void paintPanelShape(QWidget *widget, double radius, double fillOpacity, double strokeOpacity)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = PanelStyle::primary(widget);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(widget->rect()), radius, radius);
    painter.fillPath(shape, PanelStyle::opacity(primary, fillOpacity));
    if (strokeOpacity > 0) {
        // A 1-point line lying inside the edge.
        QPainterPath inner;
        inner.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        painter.strokePath(inner, QPen(PanelStyle::opacity(primary, strokeOpacity), 1));
    }
}

QWidget *horizontalDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, PanelStyle::opacity(PanelStyle::primary(parent), 0.12));
    line->setPalette(palette);
    return line;
}
