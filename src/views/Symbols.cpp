/*
 * Supplies the panel's icons, taking the desktop theme's when it has one and otherwise drawing a
 * line picture in the caller's colour. themeName() and draw() each handle every symbol, so a new
 * one needs a case in both.
 */
#include "views/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QString themeName(Symbol symbol)
{
    switch (symbol) {
    case Symbol::Refresh:
        return QStringLiteral("view-refresh");
    case Symbol::OpenExternal:
        return QStringLiteral("external-link");
    case Symbol::More:
        return QStringLiteral("view-more-horizontal");
    case Symbol::Clock:
        return QStringLiteral("appointment-soon");
    case Symbol::ArrowToLine:
        break;
    }
    return QStringLiteral("go-last");
}

// Drawn on a 16-unit grid.
void draw(Symbol symbol, QPainter &painter)
{
    switch (symbol) {
    case Symbol::Refresh: {
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. The
        // arc runs from 100° through 290° to 30°, leaving a 70° gap at the upper right for the
        // arrowhead.
        painter.drawArc(QRectF(2.5, 2.5, 11, 11), 100 * 16, 290 * 16);
        painter.drawPolyline(QPolygonF({{8.5, 0.5}, {10.5, 2.6}, {8.5, 4.7}}));
        break;
    }
    case Symbol::OpenExternal:
        painter.drawPolyline(QPolygonF({{7, 3}, {3, 3}, {3, 13}, {13, 13}, {13, 9}}));
        painter.drawLine(QPointF(7.5, 8.5), QPointF(13.5, 2.5));
        painter.drawPolyline(QPolygonF({{9, 2.5}, {13.5, 2.5}, {13.5, 7}}));
        break;
    case Symbol::More:
        // Only the dots are filled; the other symbols keep the painter's default empty brush, so
        // the clock's circle stays an outline.
        painter.setBrush(painter.pen().color());
        for (double x : {3.0, 8.0, 13.0})
            painter.drawEllipse(QPointF(x, 8), 1.3, 1.3);
        break;
    case Symbol::Clock:
        painter.drawEllipse(QRectF(2, 2, 12, 12));
        painter.drawPolyline(QPolygonF({{8, 4.5}, {8, 8}, {10.5, 9.5}}));
        break;
    case Symbol::ArrowToLine:
        painter.drawLine(QPointF(2, 8), QPointF(11, 8));
        painter.drawPolyline(QPolygonF({{7.5, 4.5}, {11, 8}, {7.5, 11.5}}));
        painter.drawLine(QPointF(14, 3), QPointF(14, 13));
        break;
    }
}

} // namespace

// The colour applies to the drawn picture only; a themed icon is returned as the theme has it.
QIcon symbolIcon(Symbol symbol, const QColor &color)
{
    const QIcon themed = QIcon::fromTheme(themeName(symbol));
    if (!themed.isNull())
        return themed;
    // 32 pixels at a ratio of 2 make 16 logical units, the grid draw() works on, with double the
    // detail for dense screens. The ratio is set before the painter opens, so its coordinates are
    // already scaled.
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(symbol, painter);
    return QIcon(pixmap);
}

// Looks each icon up and drops the result: the call is made for the theme loading it causes. The
// list is written by hand, so a new symbol has to be added here too.
void loadSymbolTheme()
{
    for (Symbol symbol : {Symbol::Refresh, Symbol::OpenExternal, Symbol::More, Symbol::Clock, Symbol::ArrowToLine})
        QIcon::fromTheme(themeName(symbol));
}
