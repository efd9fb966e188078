#include "app/TrayIcon.h"

#include <QPainter>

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

} // namespace

QImage trayIconImage(AttendanceState state, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 22.0, size / 22.0);
    const QColor face = faceColor(state);
    const bool outline = state == AttendanceState::SignedOut;
    painter.setPen(QPen(face, 2));
    painter.setBrush(outline ? Qt::NoBrush : QBrush(face));
    painter.drawEllipse(QRectF(2, 2, 18, 18));
    painter.setPen(QPen(outline ? face : Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({{11, 6}, {11, 11}, {14.5, 13}}));
    return image;
}
