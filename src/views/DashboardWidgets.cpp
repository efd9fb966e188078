#include "views/DashboardWidgets.h"

#include "views/PanelStyle.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A symbol as tall as the text beside it. Its size is asked for only when the panel is laid out, so
// making the panel loads no font.
class SymbolPicture : public QWidget
{
public:
    SymbolPicture(const QIcon &symbol, QWidget *parent) : QWidget(parent), m_symbol(symbol)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return {fontMetrics().height(), fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QRect square(QPoint(), sizeHint());
        square.moveCenter(rect().center());
        m_symbol.paint(&painter, square);
    }

private:
    QIcon m_symbol;
};

} // namespace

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

void FigureLabel::setFigure(const QString &text)
{
    if (text == this->text())
        return;
    setText(text);
    fitText();
}

void FigureLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    fitText();
}

void FigureLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_fittedShape.clear();
        fitText();
    }
}

void FigureLabel::fitText()
{
    // Measuring loads the fonts, which a closed panel does without: a hidden label is fitted when shown.
    if (!isVisible())
        return;
    // A figure that differs only in its digits keeps its size: measuring it again would lay its text out
    // on every tick.
    QString shape = PanelStyle::digitShape(text());
    if (shape == m_fittedShape)
        return;
    m_fittedShape = shape;
    const QSize needed = sizeHint();
    if (minimumSize() != needed || maximumSize() != needed)
        setFixedSize(needed);
}

BadgeLabel::BadgeLabel(QWidget *parent) : QLabel(parent)
{
    setContentsMargins(PanelStyle::scaled(9), PanelStyle::scaled(5), PanelStyle::scaled(9), PanelStyle::scaled(5));
}

void BadgeLabel::paintEvent(QPaintEvent *event)
{
    paintPanelShape(this, event->region(), 6, 0.05);
    QLabel::paintEvent(event);
}

SymbolLabel::SymbolLabel(Symbol symbol, const QFont &font, const QColor &color, bool elide, QWidget *parent)
    : QWidget(parent), m_text(elide ? new ElidedLabel(this) : new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(PanelStyle::scaled(4));
    auto *picture = new SymbolPicture(symbolIcon(symbol, color), this);
    picture->setFont(font);
    m_text->setTextFormat(Qt::PlainText); // the user's name, as the record spells it
    m_text->setFont(font);
    PanelStyle::setTextColor(m_text, color);
    layout->addWidget(picture);
    layout->addWidget(m_text, elide ? 1 : 0);
    if (elide)
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

MetricView::MetricView(Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_value(new FigureLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(PanelStyle::scaled(5));
    m_title->setFont(PanelStyle::font(11));
    PanelStyle::setTextColor(m_title, PanelStyle::secondary(this));
    m_value->setFont(PanelStyle::font(20, QFont::DemiBold, true));
    layout->addWidget(m_title, 0, alignment);
    layout->addWidget(m_value, 0, alignment);
}

void MetricView::setMetric(const QString &title, const QString &value, const QString &spokenValue)
{
    m_title->setText(title);
    m_value->setFigure(value);
    setSpokenName(title + QLatin1Char(' ') + (spokenValue.isEmpty() ? value : spokenValue));
}

void MetricView::setSpokenName(const QString &name)
{
    // Each change is announced to assistive technologies, so an unchanged name is not set again.
    if (accessibleName() != name)
        setAccessibleName(name);
}

void CountdownTile::setDeparture(const QString &target, const QString &time)
{
    // Spoken with its target; one name, so that a second with the same departure announces nothing.
    setMetric(target, time, QStringLiteral("下班 ") + time);
}

CountdownTile::CountdownTile(QWidget *parent) : MetricView(Qt::AlignLeft, parent)
{
    const int padding = PanelStyle::scaled(10);
    layout()->setContentsMargins(padding, padding, padding, padding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CountdownTile::paintEvent(QPaintEvent *event)
{
    paintPanelShape(this, event->region(), 8, 0.04);
}

void paintPanelShape(QWidget *widget, const QRegion &exposed, double radius, double fillOpacity, double strokeOpacity)
{
    QPainter painter(widget);
    radius *= PanelStyle::scale();
    const QColor primary = PanelStyle::primary(widget);
    const QColor fill = PanelStyle::opacity(primary, fillOpacity);
    // The figures that change every second lie inside the shape: their part touches neither the edge's
    // line nor a rounded corner, so it is a plain fill.
    const QRect area = widget->rect();
    const QRect bounds = exposed.boundingRect();
    const int corner = int(std::ceil(radius)) + 1;
    const bool clearOfCorners =
        area.adjusted(corner, 0, -corner, 0).contains(bounds) || area.adjusted(0, corner, 0, -corner).contains(bounds);
    if (clearOfCorners && area.adjusted(1, 1, -1, -1).contains(bounds)) {
        // Piece by piece: one fill over the figures' bounds spans rows enough for the raster engine to
        // share it out to worker threads, waking them on every tick.
        for (const QRect &piece : exposed)
            painter.fillRect(piece, fill);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(area), radius, radius);
    painter.fillPath(shape, fill);
    if (strokeOpacity > 0) {
        // A 1-point line lying inside the edge.
        QPainterPath inner;
        inner.addRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        painter.strokePath(inner, QPen(PanelStyle::opacity(primary, strokeOpacity), 1));
    }
}

void setShown(QWidget *widget, bool shown)
{
    if (widget->isVisibleTo(widget->parentWidget()) != shown)
        widget->setVisible(shown);
}

QWidget *horizontalDivider(QWidget *parent)
{
    // A filled strip, not a drawn line: at a fractional scale (125 %, 150 %) a line drawn along the
    // strip's edge falls outside it at every other position and vanishes.
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, PanelStyle::opacity(PanelStyle::primary(parent), 0.12));
    line->setPalette(palette);
    return line;
}
