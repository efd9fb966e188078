#include "views/Symbols.h"

#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// The symbols are designed on a square of 16 units; a stroke is 1.2 units wide.
constexpr double gridUnits = 16;
constexpr double strokeUnits = 1.2;
// Disabled, a symbol fades as the text beside it does.
constexpr double disabledOpacity = 0.35;

// Draws on a square of `pixels` device pixels. Straight strokes are laid on whole pixels, so a
// symbol is as sharp at 125 % as at 100 %: a line of w pixels whose centre sits on a pixel's edge (w
// even) or its middle (w odd).
class SymbolCanvas
{
public:
    SymbolCanvas(QPainter &painter, int pixels)
        : m_painter(painter), m_scale(pixels / gridUnits), m_stroke(std::max(1.0, std::round(strokeUnits * m_scale)))
    {
    }

    // A stroke's position on the pixel grid.
    double snapped(double units) const { return std::round(units * m_scale - m_stroke / 2) + m_stroke / 2; }
    QPointF point(double x, double y) const { return {snapped(x), snapped(y)}; }
    double length(double units) const { return units * m_scale; }

    void line(double x1, double y1, double x2, double y2) { m_painter.drawLine(point(x1, y1), point(x2, y2)); }
    void polyline(std::initializer_list<QPointF> units)
    {
        QPolygonF points;
        for (const QPointF &unit : units)
            points << point(unit.x(), unit.y());
        m_painter.drawPolyline(points);
    }
    // A circle through the pixel grid, or the part of it from `startDegrees` over `spanDegrees`
    // (counter-clockwise, 0 at three o'clock).
    void circle(double cx, double cy, double radius, int startDegrees = 0, int spanDegrees = 360)
    {
        const QPointF centre = point(cx, cy);
        const double r = std::round(length(radius));
        const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        if (spanDegrees == 360)
            m_painter.drawEllipse(box);
        else
            m_painter.drawArc(box, startDegrees * 16, spanDegrees * 16);
    }
    void dot(double cx, double cy, double radius)
    {
        const double r = std::max(length(radius), 1.0);
        fill([&] { m_painter.drawEllipse(point(cx, cy), r, r); });
    }
    void triangle(QPointF a, QPointF b, QPointF c)
    {
        fill([&] {
            m_painter.drawPolygon(QPolygonF({point(a.x(), a.y()), point(b.x(), b.y()), point(c.x(), c.y())}));
        });
    }
    double stroke() const { return m_stroke; }

private:
    // A filled shape in the strokes' colour.
    template <typename Draw>
    void fill(Draw draw)
    {
        m_painter.save();
        m_painter.setBrush(m_painter.pen().color());
        m_painter.setPen(Qt::NoPen);
        draw();
        m_painter.restore();
    }

    QPainter &m_painter;
    double m_scale;
    double m_stroke;
};

void draw(Symbol symbol, SymbolCanvas &canvas)
{
    switch (symbol) {
    case Symbol::Refresh:
        // A clockwise circular arrow, open at the top right, its head where it opens.
        canvas.circle(8, 8.5, 5.5, 90, 285);
        canvas.triangle({8, 0.4}, {11.4, 3}, {8, 5.6});
        break;
    case Symbol::OpenExternal:
        // An arrow leaving a square by its open top right corner.
        canvas.polyline({{7, 4}, {2.6, 4}, {2.6, 13.4}, {12, 13.4}, {12, 9}});
        canvas.line(7.4, 8.6, 13.4, 2.6);
        canvas.polyline({{9.4, 2.6}, {13.4, 2.6}, {13.4, 6.6}});
        break;
    case Symbol::More:
        for (double x : {3.0, 8.0, 13.0})
            canvas.dot(x, 8, 1.4);
        break;
    case Symbol::Clock:
        canvas.circle(8, 8, 6);
        canvas.polyline({{8, 4.4}, {8, 8}, {10.6, 9.6}});
        break;
    case Symbol::ArrowToLine:
        // An arrow pointing right onto a bar.
        canvas.line(1.6, 8, 11, 8);
        canvas.polyline({{7.4, 4.4}, {11, 8}, {7.4, 11.6}});
        canvas.line(14, 2.6, 14, 13.4);
        break;
    }
}

class SymbolEngine : public QIconEngine
{
public:
    SymbolEngine(Symbol symbol, const QColor &color) : m_symbol(symbol), m_color(color) {}

    QIconEngine *clone() const override { return new SymbolEngine(m_symbol, m_color); }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const int pixels = std::min(size.width(), size.height());
        if (pixels <= 0)
            return {};
        if (m_cached.width() == pixels && m_cachedMode == mode)
            return m_cached;
        QPixmap pixmap(pixels, pixels);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolCanvas canvas(painter, pixels);
        painter.setPen(QPen(m_color, canvas.stroke(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw(m_symbol, canvas);
        if (mode == QIcon::Disabled) {
            // Faded as a whole, so that strokes that cross do not show darker where they meet.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.fillRect(pixmap.rect(), QColor(0, 0, 0, qRound(255 * disabledOpacity)));
        }
        painter.end();
        // A panel paints the same few sizes over and over (the card each second).
        m_cached = pixmap;
        m_cachedMode = mode;
        return pixmap;
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return pixmap(size, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device()->devicePixelRatio();
        QPixmap drawn = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), drawn);
    }

private:
    Symbol m_symbol;
    QColor m_color;
    QPixmap m_cached;
    QIcon::Mode m_cachedMode = QIcon::Normal;
};

} // namespace

QIcon symbolIcon(Symbol symbol, const QColor &color)
{
    return QIcon(new SymbolEngine(symbol, color));
}
