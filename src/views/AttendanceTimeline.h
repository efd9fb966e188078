#pragma once

#include "views/TimelineGeometry.h"
#include "worktime/DaySnapshot.h"

#include <QFont>
#include <QHash>
#include <QWidget>

// The working day drawn as a bar: track, breaks, the spans worked, hour grid, clock and punch labels.
// It only paints what timelineGeometry() returns for the day's figures at an instant and its size, and it is
// repainted only when that changes, and only where it does.
class AttendanceTimeline : public QWidget
{
    Q_OBJECT

public:
    explicit AttendanceTimeline(QWidget *parent = nullptr);

    void setMoment(const WorkTime::DayFigures &figures);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void recompute();
    double punchLabelWidth(const QString &text);
    double labelWidth(const QString &text);

    const double m_scale; // the panel's scale as it was made: a new text size makes a new panel
    const QFont m_labelFont;
    const QFont m_punchFont;
    QString m_measuredShape; // the punch label last measured, its digits as zeros
    double m_measuredWidth = 0;
    QHash<QString, double> m_labelWidths;
    WorkTime::DayFigures m_figures;
    TimelineGeometry m_geometry;
};
