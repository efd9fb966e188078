#include "views/TimelineGeometry.h"

#include "worktime/DurationTexts.h"
#include "worktime/PunchTimestamp.h"

#include <algorithm>

namespace {

constexpr double dayStart = 510;
constexpr double dayEnd = 1350;
constexpr double dayLength = dayEnd - dayStart;
constexpr double barTop = 20;
constexpr double barHeight = 24;
constexpr double barMiddle = 32;
constexpr double clockLabelY = 7;
constexpr double labelInset = 16;

struct Span
{
    double lo;
    double hi;
};
constexpr Span workWindows[] = {{510, 750}, {840, 1110}, {1140, 1350}};
constexpr Span breakWindows[] = {{750, 840}, {1110, 1140}};

class Axis
{
public:
    explicit Axis(double width) : m_width(width) {}

    double x(double minute) const
    {
        return minute < dayStart ? 0 : (std::min(minute, dayEnd) - dayStart) / dayLength * m_width;
    }
    // Where a label centred on the minute may go without leaving the axis.
    double labelX(double minute) const
    {
        return std::min(std::max(x(minute), labelInset), m_width - labelInset);
    }

private:
    double m_width;
};

std::optional<QDateTime> punch(const std::optional<AttendanceDay> &day, std::optional<QString> AttendanceDay::*member)
{
    if (!day || !((*day).*member))
        return std::nullopt;
    return parseAttendanceTimestamp(*((*day).*member));
}

QList<Span> workedBlocks(double first, double end)
{
    QList<Span> blocks;
    for (const Span &window : workWindows) {
        const double lo = first >= window.lo ? first : window.lo;
        const double hi = end < window.hi ? end : window.hi;
        if (hi > lo)
            blocks.append({lo, hi});
    }
    return blocks;
}

QString clockLabel(double minute)
{
    const int m = int(minute);
    return QString::asprintf("%02d:%02d", m / 60, m % 60);
}

} // namespace

TimelineGeometry timelineGeometry(const std::optional<AttendanceDay> &day, const QDateTime &now,
                                  const QSizeF &size, const TextWidth &punchLabelWidth)
{
    const double width = size.width();
    TimelineGeometry geometry;
    geometry.punchedOut = day && day->last;

    const std::optional<QDateTime> first = punch(day, &AttendanceDay::first);
    const std::optional<QDateTime> last = punch(day, &AttendanceDay::last);
    const QDateTime end = last.value_or(now);

    QList<Span> blocks;
    QString labelText;
    double labelWidth = 0;
    const bool hasLabel = first && end >= *first;
    if (hasLabel) {
        labelText = WorkTime::clockText(first) + QChar(0x2013) + WorkTime::clockText(end);
        blocks = workedBlocks(minuteOfDay(*first), minuteOfDay(end));
        labelWidth = punchLabelWidth(labelText);
    }

    // The longest block holds the label when it is wide enough; otherwise the label follows the blocks.
    std::optional<Span> longest;
    for (const Span &block : blocks) {
        if (!longest || block.hi - block.lo > longest->hi - longest->lo)
            longest = block;
    }
    const bool fitsInside = longest && (longest->hi - longest->lo) / dayLength * width >= labelWidth + 12;
    const double anchorMinute = !blocks.isEmpty() ? blocks.last().hi : first ? minuteOfDay(*first) : dayStart;
    const double anchorOffset = anchorMinute < dayStart ? 0 : anchorMinute >= dayEnd ? dayLength : anchorMinute - dayStart;
    const double anchorFraction = anchorOffset / dayLength;

    double axisWidth = width;
    if (hasLabel && !fitsInside && width * anchorFraction + labelWidth + 9 > width)
        axisWidth = std::max((width - labelWidth - 9) / std::max(anchorFraction, 0.001), 1.0);
    const Axis axis(axisWidth);
    geometry.axisWidth = axisWidth;
    geometry.track = QRectF(0, barTop, axisWidth, barHeight);

    for (const Span &pause : breakWindows) {
        const QString label = pause.hi - pause.lo > 30 ? QStringLiteral("休息") : QStringLiteral("休");
        geometry.breaks.append({QRectF(QPointF(axis.x(pause.lo), barTop), QPointF(axis.x(pause.hi), barTop + barHeight)),
                                {label, QPointF(axis.labelX((pause.lo + pause.hi) / 2), barMiddle)}});
    }
    for (const Span &block : blocks)
        geometry.blocks.append(QRectF(QPointF(axis.x(block.lo), barTop), QPointF(axis.x(block.hi), barTop + barHeight)));
    for (int minute = 540; minute <= 1320; minute += 60)
        geometry.gridLines.append(QLineF(axis.x(minute), barTop, axis.x(minute), barTop + barHeight));
    for (double minute : {510.0, 750.0, 840.0, 1110.0, 1350.0})
        geometry.clockLabels.append({clockLabel(minute), QPointF(axis.labelX(minute), clockLabelY)});

    if (hasLabel) {
        TimelineGeometry::PunchLabel label;
        label.inside = fitsInside;
        if (fitsInside) {
            label.text = {labelText, QPointF((axis.x(longest->lo) + axis.x(longest->hi)) / 2, barMiddle)};
        } else {
            const double anchorX = axis.x(anchorMinute);
            label.pill = QRectF(anchorX + 3, 23, labelWidth + 6, 18);
            label.text = {labelText, QPointF(anchorX + 6 + labelWidth / 2, barMiddle)};
        }
        geometry.punchLabel = label;
    }
    return geometry;
}

QString timelineAccessibleName()
{
    return QStringLiteral("打卡时间轴，08:30至22:30。午休12:30至14:00，晚休18:30至19:00");
}
