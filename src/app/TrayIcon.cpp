#include "app/TrayIcon.h"

#include "config.h"
#include "worktime/WorkingDay.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QColor faceColor(AttendanceState state)
{
    switch (state) {
    case AttendanceState::AtWork:
        return QColor::fromRgbF(0.12f, 0.65f, 0.43f);
    case AttendanceState::OffWork:
        return QColor(0, 122, 255);
    case AttendanceState::SignedOut:
    case AttendanceState::Syncing:
    case AttendanceState::NoData:
    case AttendanceState::Unverified:
        break;
    }
    return QColor(142, 142, 147);
}

bool countsHours(AttendanceState state)
{
    return state == AttendanceState::AtWork || state == AttendanceState::OffWork;
}

// The plain face: a disc (a ring when signed out) with the hands of a clock.
void paintFace(QPainter &painter, AttendanceState state)
{
    const QColor face = faceColor(state);
    const bool outline = state == AttendanceState::SignedOut;
    painter.setPen(QPen(face, 2));
    painter.setBrush(outline ? Qt::NoBrush : QBrush(face));
    painter.drawEllipse(QRectF(2, 2, 18, 18));
    painter.setPen(QPen(outline ? face : Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({{11, 6}, {11, 11}, {14.5, 13}}));
}

// A ring around a pale disc with a solid wedge from twelve o'clock, clockwise, for the share worked:
// at 16 px it still reads as "this much of the way".
void paintProgress(QPainter &painter, AttendanceState state, int progress)
{
    const QColor face = faceColor(state);
    QColor pale = face;
    pale.setAlphaF(0.3f);
    const QRectF disc(2, 2, 18, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pale);
    painter.drawEllipse(disc);
    painter.setBrush(face);
    constexpr int fullCircle = 360 * 16; // QPainter counts sixteenths of a degree, anticlockwise
    painter.drawPie(disc, fullCircle / 4, -fullCircle * progress / trayIconProgressSteps);
    painter.setPen(QPen(face, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc);
}

} // namespace

TrayIconLook trayIconLook(AttendanceState state, std::optional<double> worked)
{
    if (!countsHours(state) || !worked)
        return {state, std::nullopt};
    const auto *next = std::find_if(std::begin(WorkTime::targets), std::end(WorkTime::targets),
                                    [&](const WorkTime::Target &target) { return *worked < target.minutes; });
    if (next == std::end(WorkTime::targets))
        return {state, trayIconProgressSteps};
    // Rounded down, so the face is whole only once the last target is really reached.
    const int step = int(std::floor(std::max(*worked, 0.0) / next->minutes * trayIconProgressSteps));
    return {state, std::min(step, trayIconProgressSteps - 1)};
}

QList<TrayIconLook> allTrayIconLooks()
{
    QList<TrayIconLook> looks;
    for (AttendanceState state : {AttendanceState::SignedOut, AttendanceState::Syncing, AttendanceState::NoData,
                                  AttendanceState::Unverified, AttendanceState::AtWork, AttendanceState::OffWork}) {
        if (!countsHours(state)) {
            looks.append({state, std::nullopt});
            continue;
        }
        for (int step = 0; step <= trayIconProgressSteps; ++step)
            looks.append({state, step});
    }
    return looks;
}

QString trayIconName(const TrayIconLook &look)
{
    // Joined with "_": a panel that looks the name up in the desktop's icon theme before the item's own
    // folder (LXQt's) cuts it at each "-" until something matches, and a cut to the program's name would
    // find the program's installed icon instead of the day's.
    QString name = QStringLiteral(DYX_PROGRAM_NAME "_") + attendanceStateName(look.state);
    if (look.progress)
        name += QStringLiteral("-%1").arg(*look.progress, 2, 10, QLatin1Char('0'));
    return name;
}

QImage trayIconImage(const TrayIconLook &look, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 22.0, size / 22.0);
    if (look.progress && *look.progress < trayIconProgressSteps)
        paintProgress(painter, look.state, *look.progress);
    else
        paintFace(painter, look.state);
    return image;
}
