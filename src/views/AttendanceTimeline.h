#pragma once

#include "service/AttendanceDay.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

// The working day drawn as a bar: track, breaks, the spans worked, hour grid, clock and punch labels.
// It only paints what timelineGeometry() returns for its record, its instant and its size.
class AttendanceTimeline : public QWidget
{
    Q_OBJECT

public:
    explicit AttendanceTimeline(QWidget *parent = nullptr);

    void setMoment(const std::optional<AttendanceDay> &day, const QDateTime &now);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<AttendanceDay> m_day;
    QDateTime m_now;
};
