#include "views/AttendanceTimeline.h"

#include "views/PanelStyle.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <iterator>

namespace {

// A text centred on its point, in a box the size of the track.
void drawCentred(QPainter &painter, const TimelineGeometry::Text &text, const QRectF &track)
{
    QRectF box(0, 0, track.width(), track.height());
    box.moveCenter(text.center);
    painter.drawText(box, Qt::AlignCenter, text.text);
}

void fillRounded(QPainter &painter, const QRectF &rect, double radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

AttendanceTimeline::AttendanceTimeline(QWidget *parent)
    : QWidget(parent),
      m_scale(PanelStyle::scale()),
      m_labelFont(PanelStyle::font(9)),
      m_punchFont(PanelStyle::font(9, QFont::Medium, true))
{
    setFixedHeight(qRound(TimelineGeometry::height * m_scale));
    setAccessibleName(timelineAccessibleName());
}

void AttendanceTimeline::setMoment(const WorkTime::DayFigures &figures)
{
    m_figures = figures;
    recompute();
}

void AttendanceTimeline::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    recompute();
}

void AttendanceTimeline::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    recompute();
}

void AttendanceTimeline::recompute()
{
    // Measuring loads the fonts, which a closed panel does without: a hidden timeline is measured when
    // shown.
    if (!isVisible())
        return;
    TimelineGeometry geometry =
        timelineGeometry(m_figures, width(), m_scale, [this](const QString &text) { return punchLabelWidth(text); });
    if (geometry == m_geometry)
        return;
    const std::optional<QRectF> changed = timelineChangedArea(m_geometry, geometry);
    if (geometry.description != m_geometry.description)
        setAccessibleDescription(geometry.description);
    m_geometry = std::move(geometry);
    // Edges are antialiased and glyphs may overhang their advance: a point more on every side.
    if (changed)
        update(changed->toAlignedRect().adjusted(-2, -2, 2, 2));
    else
        update();
}

double AttendanceTimeline::punchLabelWidth(const QString &text)
{
    // The label's clock times tick every second in a font whose digits share one width.
    QString shape = PanelStyle::digitShape(text);
    if (shape != m_measuredShape) {
        m_measuredShape = std::move(shape);
        m_measuredWidth = QFontMetricsF(m_punchFont).horizontalAdvance(text);
    }
    return m_measuredWidth;
}

double AttendanceTimeline::labelWidth(const QString &text)
{
    // The break and clock labels are fixed texts: each is measured once.
    auto width = m_labelWidths.constFind(text);
    if (width == m_labelWidths.cend())
        width = m_labelWidths.insert(text, QFontMetricsF(m_labelFont).horizontalAdvance(text));
    return *width;
}

void AttendanceTimeline::paintEvent(QPaintEvent *event)
{
    const TimelineGeometry &geometry = m_geometry;
    // A tick repaints part of the bar alone: the labels outside it are not laid out again, nor are the grid
    // lines elsewhere drawn. A point more on each side, for glyphs and lines that overhang.
    const QRectF area = QRectF(event->rect()).adjusted(-1, -1, 1, 1);
    const double lineHeight = QFontMetricsF(m_labelFont).height();
    const auto exposed = [&](const TimelineGeometry::Text &text) {
        const double width = labelWidth(text.text);
        return area.intersects(
            QRectF(text.center.x() - width / 2, text.center.y() - lineHeight / 2, width, lineHeight));
    };
    QList<QLineF> gridLines;
    std::copy_if(geometry.gridLines.cbegin(), geometry.gridLines.cend(), std::back_inserter(gridLines),
                 [&](const QLineF &line) { return line.x1() >= area.left() && line.x1() <= area.right(); });

    const QColor primary = PanelStyle::primary(this);
    const QColor secondary = PanelStyle::secondary(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    fillRounded(painter, geometry.track, 5 * m_scale, PanelStyle::opacity(primary, 0.04));
    painter.setFont(m_labelFont);
    for (const TimelineGeometry::Band &band : geometry.breaks) {
        painter.fillRect(band.rect, PanelStyle::opacity(primary, 0.04));
        painter.setPen(secondary);
        if (exposed(band.label))
            drawCentred(painter, band.label, geometry.track);
    }
    // The punch label inside a block is white: the block takes a shade it can be read on.
    const QColor blockColor =
        PanelStyle::readableOn(geometry.punchedOut ? PanelStyle::blue(this) : QColor::fromRgbF(0.12f, 0.65f, 0.43f),
                               Qt::white, PanelStyle::textContrast);
    for (const QRectF &block : geometry.blocks)
        fillRounded(painter, block, geometry.blockRadius, blockColor);
    painter.setPen(QPen(PanelStyle::opacity(primary, 0.10), 0.5));
    painter.drawLines(gridLines);
    painter.setPen(secondary);
    for (const TimelineGeometry::Text &label : geometry.clockLabels) {
        if (exposed(label))
            drawCentred(painter, label, geometry.track);
    }

    if (const auto &label = geometry.punchLabel) {
        painter.setFont(m_punchFont);
        if (label->inside) {
            painter.setPen(Qt::white);
        } else {
            fillRounded(painter, label->pill, 3 * m_scale, PanelStyle::windowBackground(this));
            painter.setPen(primary);
        }
        drawCentred(painter, label->text, geometry.track);
    }
}
