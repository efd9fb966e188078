/*
 * Turns a day's punches into the rectangles, lines and label positions of the timeline, and works
 * out how little of it has to be repainted. timelineGeometry first clips the punched span to the
 * work windows, then decides whether the punch label fits inside the longest block, and only then
 * fixes the axis width, because a label after the blocks may need a shorter axis. The positions
 * along the track then come from that one Axis, which keeps blocks, breaks and labels aligned.
 * timelineChangedArea compares two such results; no state is kept between calls.
 */
#include "views/TimelineGeometry.h"

#include "worktime/DurationTexts.h"
#include "worktime/PunchTimestamp.h"
#include "worktime/WorkingDay.h"

#include <algorithm>
#include <cmath>

namespace {

using WorkTime::Span;

constexpr double dayStart = WorkTime::dayWindow.start;
constexpr double dayEnd = WorkTime::dayWindow.end;
constexpr double dayLength = dayEnd - dayStart;
// The canvas' measures, in the panel's points.
namespace points {
constexpr double barTop = 20;
constexpr double barHeight = 24;
constexpr double clockLabelY = 7;
constexpr double labelInset = 16;
constexpr double blockRadius = 4;
// Around the punch label: the room it needs inside a block, and after the blocks the gap before its pill
// and the pill's padding.
constexpr double insideMargin = 12;
constexpr double pillGap = 3;
constexpr double pillPadding = 3;
constexpr double pillHeight = 18;
} // namespace points
// The clock times written above the track: the day's ends and where the breaks are.
constexpr double clockLabelMinutes[] = {dayStart, WorkTime::lunch.span.start, WorkTime::lunch.span.end,
                                        WorkTime::supper.span.start, dayEnd};

// Maps minutes since midnight to x, clamping those outside the day window to its ends. For a
// window of 08:30–22:30 (510 to 1350) and a width of 840, 12:30 is minute 750 and lands at x =
// 240.
class Axis
{
public:
    Axis(double width, double labelInset) : m_width(width), m_labelInset(labelInset) {}

    double x(double minute) const
    {
        return minute < dayStart ? 0 : (std::min(minute, dayEnd) - dayStart) / dayLength * m_width;
    }
    // Where a label centred on the minute may go without leaving the axis.
    double labelX(double minute) const { return std::min(std::max(x(minute), m_labelInset), m_width - m_labelInset); }

private:
    double m_width;
    double m_labelInset;
};

// Intersects the punched span with each work window, leaving out windows it does not reach. With
// one window ending at 12:30 and the next starting at 14:00, punches at 09:00 and 16:00 give
// 09:00–12:30 and 14:00–16:00.
QList<Span> workedBlocks(double first, double end)
{
    QList<Span> blocks;
    for (const Span &window : WorkTime::workWindows) {
        const double start = first >= window.start ? first : window.start;
        const double stop = end < window.end ? end : window.end;
        if (stop > start)
            blocks.append({start, stop});
    }
    return blocks;
}

QString clockLabel(double minute)
{
    // Truncated, not rounded: minute 750.9 is still 12:30.
    const int m = int(minute);
    return QString::asprintf("%02d:%02d", m / 60, m % 60);
}

} // namespace

TimelineGeometry timelineGeometry(const WorkTime::DayFigures &figures, double width, double scale,
                                  const TextWidth &punchLabelWidth)
{
    const double barTop = points::barTop * scale;
    const double barHeight = points::barHeight * scale;
    const double barMiddle = barTop + barHeight / 2;
    const double pillGap = points::pillGap * scale;
    const double pillPadding = points::pillPadding * scale;
    const double pillHeight = points::pillHeight * scale;
    TimelineGeometry geometry;
    geometry.blockRadius = points::blockRadius * scale;
    geometry.punchedOut = figures.punchedOut;

    const std::optional<QDateTime> &first = figures.firstPunch;
    const QDateTime end = figures.lastPunch.value_or(figures.now);

    QList<Span> blocks;
    QString labelText;
    double labelWidth = 0;
    // Without a first punch, or with an end before it, there is neither a label nor a block, and
    // the steps below have to work with both empty.
    const bool hasLabel = first && end >= *first;
    if (hasLabel) {
        labelText = WorkTime::clockText(first) + QChar(0x2013) + WorkTime::clockText(end);
        blocks = workedBlocks(minuteOfDay(*first), minuteOfDay(end));
        labelWidth = punchLabelWidth(labelText);
    }

    // The longest block holds the label when it is wide enough; otherwise the label follows the blocks.
    std::optional<Span> longest;
    for (const Span &block : blocks) {
        // Strictly longer, so of two equal blocks the earlier one holds the label.
        if (!longest || block.end - block.start > longest->end - longest->start)
            longest = block;
    }
    // Measured at the full canvas width, which holds because a label inside leaves the axis
    // unshortened. At scale 1 and a width of 400, a block of 210 of the 840 minutes is 100 pixels
    // wide and takes a label of up to 88.
    const bool fitsInside =
        longest && (longest->end - longest->start) / dayLength * width >= labelWidth + points::insideMargin * scale;
    // The label follows the last block; when the punches touch no work window it follows the first
    // punch instead.
    const double anchorMinute = !blocks.isEmpty() ? blocks.last().end : first ? minuteOfDay(*first) : dayStart;
    // The same clamping as in Axis::x, needed here before the axis exists.
    const double anchorOffset = anchorMinute < dayStart  ? 0
                                : anchorMinute >= dayEnd ? dayLength
                                                         : anchorMinute - dayStart;
    const double anchorFraction = anchorOffset / dayLength;

    double axisWidth = width;
    const double labelRoom = labelWidth + pillGap + 2 * pillPadding;
    // Solves axisWidth * anchorFraction + labelRoom = width, so that the pill ends at the canvas'
    // right edge. With a width of 400, a room of 100 and an anchor at 0.9 of the day, the axis
    // becomes 300 / 0.9 = 333.3 and the anchor sits at 300. The lower bounds avoid a division by
    // zero and a negative width when the label is wider than the canvas.
    if (hasLabel && !fitsInside && width * anchorFraction + labelRoom > width)
        axisWidth = std::max((width - labelRoom) / std::max(anchorFraction, 0.001), 1.0);
    const Axis axis(axisWidth, points::labelInset * scale);
    geometry.axisWidth = axisWidth;
    geometry.track = QRectF(0, barTop, axisWidth, barHeight);

    for (const WorkTime::Break &pause : WorkTime::breaks) {
        const Span &span = pause.span;
        geometry.breaks.append(
            {QRectF(QPointF(axis.x(span.start), barTop), QPointF(axis.x(span.end), barTop + barHeight)),
             {pause.label.toString(), QPointF(axis.labelX((span.start + span.end) / 2), barMiddle)}});
    }
    QStringList spoken;
    for (const Span &block : blocks) {
        geometry.blocks.append(
            QRectF(QPointF(axis.x(block.start), barTop), QPointF(axis.x(block.end), barTop + barHeight)));
        spoken.append(clockLabel(block.start) + QChar(0x2013) + clockLabel(block.end));
    }
    geometry.description =
        spoken.isEmpty() ? QStringLiteral("没有已打卡时段") : QStringLiteral("已打卡时段 ") + spoken.join(QChar(u'、'));
    for (double minute = std::ceil(dayStart / 60) * 60; minute <= dayEnd; minute += 60)
        geometry.gridLines.append(QLineF(axis.x(minute), barTop, axis.x(minute), barTop + barHeight));
    for (double minute : clockLabelMinutes)
        geometry.clockLabels.append({clockLabel(minute), QPointF(axis.labelX(minute), points::clockLabelY * scale)});

    if (hasLabel) {
        TimelineGeometry::PunchLabel label;
        label.inside = fitsInside;
        if (fitsInside) {
            label.text = {labelText, QPointF((axis.x(longest->start) + axis.x(longest->end)) / 2, barMiddle)};
            label.extent = QRectF(label.text.center.x() - labelWidth / 2, barTop, labelWidth, barHeight);
        } else {
            const double anchorX = axis.x(anchorMinute);
            label.pill =
                QRectF(anchorX + pillGap, barMiddle - pillHeight / 2, labelWidth + 2 * pillPadding, pillHeight);
            const double textLeft = anchorX + pillGap + pillPadding;
            label.text = {labelText, QPointF(textLeft + labelWidth / 2, barMiddle)};
            // The text's box has the bar's height, more than the pill's, so the extent is the
            // union of both.
            label.extent = label.pill.united(QRectF(textLeft, barTop, labelWidth, barHeight));
        }
        geometry.punchLabel = label;
    }
    return geometry;
}

std::optional<QRectF> timelineChangedArea(const TimelineGeometry &before, const TimelineGeometry &after)
{
    // A shortened axis depends on where the last block ends, so growth there changes axisWidth and
    // asks for a full redraw. So does a block that appears after a break.
    if (before.axisWidth != after.axisWidth || before.track != after.track || before.breaks != after.breaks ||
        before.punchedOut != after.punchedOut || before.gridLines != after.gridLines ||
        before.clockLabels != after.clockLabels || before.blocks.size() != after.blocks.size() ||
        before.punchLabel.has_value() != after.punchLabel.has_value())
        return std::nullopt;
    // A null rectangle adds nothing to a union. It is returned as it is when nothing differs,
    // which means no area to repaint, whereas nullopt means all of it.
    QRectF area;
    for (qsizetype i = 0; i < before.blocks.size(); ++i) {
        const QRectF &was = before.blocks[i];
        const QRectF &is = after.blocks[i];
        if (was == is)
            continue;
        // A block with its right edge going from 200 to 201 and a radius of 4 yields the strip
        // from 196 to 201, since the old rounding has to be painted over too. The bound at the
        // left edge is for blocks narrower than the radius.
        if (was.left() == is.left()) {
            // The rounded end moved; the rest of the block is drawn as it was.
            const double from = std::max(std::min(was.right(), is.right()) - after.blockRadius, is.left());
            area |= QRectF(QPointF(from, is.top()), QPointF(std::max(was.right(), is.right()), is.bottom()));
        } else {
            area |= was | is;
        }
    }
    // Both labels are present or both absent after the check above. The old extent is included so
    // that a label that moved or shrank leaves no remains.
    if (before.punchLabel && before.punchLabel != after.punchLabel)
        area |= before.punchLabel->extent | after.punchLabel->extent;
    return area;
}

QString timelineAccessibleName()
{
    return QStringLiteral("打卡时间轴，%1至%2。午休%3至%4，晚休%5至%6")
        .arg(clockLabel(dayStart), clockLabel(dayEnd), clockLabel(WorkTime::lunch.span.start),
             clockLabel(WorkTime::lunch.span.end), clockLabel(WorkTime::supper.span.start),
             clockLabel(WorkTime::supper.span.end));
}
