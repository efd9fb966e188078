#pragma once

#include "worktime/WorkingDay.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

class AttendanceStore;
class AttendanceTimeline;
class BadgeLabel;
class CountdownTile;
class FigureLabel;
class MetricView;
class QLabel;
class SymbolLabel;

// Today's attendance of the signed-in employee: who and whether the last sync worked, then a card with
// the punches, the timeline, the time worked, the next target and the departure time for each target.
// The card is brought up to date every second, and only while the dashboard is shown: its widgets stay,
// only their texts and the timeline change.
class DayDashboard : public QWidget
{
    Q_OBJECT

public:
    explicit DayDashboard(AttendanceStore &store, QWidget *parent = nullptr);

    // The card as of an instant; the one-second schedule calls it with the store's now.
    void updateCard(const QDateTime &now);
    bool isTicking() const { return m_schedule.isActive(); }
    // The time worked, which a screen reader then reads.
    void focusMainFigure();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();
    QWidget *buildCard();
    void tick();

    AttendanceStore &m_store;
    QTimer m_schedule;
    SymbolLabel *m_name;
    QLabel *m_syncStatus;
    QLabel *m_noData;
    QLabel *m_cardDate = nullptr;
    BadgeLabel *m_badge = nullptr;
    FigureLabel *m_firstPunch = nullptr;
    QLabel *m_lastPunchLabel = nullptr;
    FigureLabel *m_lastPunch = nullptr;
    AttendanceTimeline *m_timeline = nullptr;
    MetricView *m_worked = nullptr;
    MetricView *m_target = nullptr;
    CountdownTile *m_departures[std::size(WorkTime::targets)] = {};
};
