#include "worktime/DaySnapshot.h"
#include "worktime/DurationTexts.h"
#include "worktime/TargetMetric.h"

#include "WorkDayFixture.h"

#include <QtTest>

#include <cmath>

using namespace WorkDayFixture;
using namespace WorkTime;

Q_DECLARE_METATYPE(WorkDayFixture::Record)

class DaySnapshotTest : public QObject
{
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
};

void DaySnapshotTest::figures_data()
{
    QTest::addColumn<bool>("hasRecord");
    QTest::addColumn<Record>("record");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("punches"); // first and last, as the card writes them
    QTest::addColumn<double>("worked");
    QTest::addColumn<int>("next"); // index in targets; -1: all reached
    QTest::addColumn<QString>("countdown");
    QTest::addColumn<QStringList>("departures");

    const QStringList none{"—", "—", "—"};
    const QStringList fromNine{"15:30:00", "18:00:00", "20:00:00"};
    QTest::newRow("no record") << false << Record{} << at("15:00") << "— —" << absent << 0 << "—" << none;
    QTest::newRow("at work") << true << Record{"09:00"} << at("15:00") << "09:00:00 —" << 270.0 << 0 << "0时30分00秒"
                             << fromNine;
    QTest::newRow("punched out") << true << Record{"09:00", "18:30", 480} << at("19:00") << "09:00:00 18:30:00" << 480.0
                                 << 2 << "已结束" << fromNine;
    QTest::newRow("all targets reached") << true << Record{"08:30"} << at("21:00") << "08:30:00 —" << 540.0 << -1
                                         << "已达9h" << QStringList{"15:00:00", "17:30:00", "19:30:00"};
    QTest::newRow("before the day window and the first punch")
        << true << Record{"09:00"} << at("08:00") << "09:00:00 —" << 0.0 << 0 << "7时30分00秒" << fromNine;
    // A clock set back after the punch: nothing worked yet, nothing below zero.
    QTest::newRow("clock set back before the first punch")
        << true << Record{"10:00"} << at("09:30") << "10:00:00 —" << 0.0 << 0 << "7时00分00秒"
        << QStringList{"16:30:00", "19:30:00", "21:00:00"};
    QTest::newRow("clock set back to the day before")
        << true << Record{"09:00"} << at("23:00", "2024-05-05") << "09:00:00 —" << absent << 0 << "—" << none;
    QTest::newRow("unreadable first punch")
        << true << Record{"9 o'clock"} << at("15:00") << "— —" << absent << 0 << "—" << none;
}

void DaySnapshotTest::figures()
{
    QFETCH(bool, hasRecord);
    QFETCH(Record, record);
    QFETCH(QDateTime, now);
    QFETCH(double, worked);
    QFETCH(int, next);

    const DayFigures figures = daySnapshot(hasRecord ? std::optional(record.day()) : std::nullopt, now);
    QCOMPARE(figures.now, now);
    QTEST(clockText(figures.firstPunch) + ' ' + clockText(figures.lastPunch), "punches");
    QCOMPARE(figures.worked.value_or(absent), worked);
    QVERIFY(std::isnan(worked) == !figures.worked);
    QCOMPARE(figures.nextTarget ? int(*figures.nextTarget) : -1, next);
    QTEST(targetMetric(figures).value, "countdown");
    QStringList departures;
    for (const std::optional<QDateTime> &departure : figures.departures)
        departures << clockText(departure);
    QTEST(departures, "departures");
}

QTEST_GUILESS_MAIN(DaySnapshotTest)
#include "tst_daysnapshot.moc"
