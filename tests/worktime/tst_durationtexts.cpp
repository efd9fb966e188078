#include "store/MenuTitle.h"
#include "worktime/DurationTexts.h"

#include "WorkDayFixture.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace WorkDayFixture;
using namespace WorkTime;

// Makes the fixture's Record known to Qt's type system so that table columns can hold it; the
// macro belongs at global scope, with the type's full name.
Q_DECLARE_METATYPE(WorkDayFixture::Record)

class DurationTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void duration_data();
    void duration();
    void seconds_data();
    void seconds();
    void dayTexts_data();
    void dayTexts();
    void title_data();
    void title();
};

void DurationTextsTest::duration_data()
{
    QTest::addColumn<double>("minutes");
    QTest::addColumn<QString>("text");
    // 425.9 minutes are 7 hours (420) and 5.9 minutes; the fraction is cut, not rounded.
    QTest::newRow("example") << 425.9 << "7时5分";
    QTest::newRow("below a minute") << 0.4 << "0时0分";
    QTest::newRow("negative") << -3.0 << "0时0分";
    QTest::newRow("an hour") << 60.0 << "1时0分";
    QTest::newRow("just under an hour") << 59.99 << "0时59分";
    QTest::newRow("beyond a day") << 1500.0 << "25时0分";
    // Any finite number may come from the service; the texts stop at a bound instead of wrapping round.
    QTest::newRow("huge") << 1e20 << "1000000时0分";
    // The bound of 1,000,000 hours is 60,000,000 minutes and applies to the whole duration:
    // capping the hours alone would leave 59 minutes here.
    QTest::newRow("just beyond the bound") << 60e6 + 59 << "1000000时0分";
    QTest::newRow("huge negative") << -1e20 << "0时0分";
    QTest::newRow("not a number") << std::nan("") << "0时0分";
}

void DurationTextsTest::duration()
{
    QFETCH(double, minutes);
    QFETCH(QString, text);
    QCOMPARE(durationText(minutes), text);
}

void DurationTextsTest::seconds_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("roundUp");
    QTest::addColumn<QString>("text");
    QTest::newRow("example") << 3725.0 << false << "1时02分05秒";
    QTest::newRow("zero") << 0.0 << false << "0时00分00秒";
    QTest::newRow("down: half second") << 59.5 << false << "0时00分59秒";
    // Rounding down forgives up to a microsecond of floating-point error: 59.9999995 is half a
    // microsecond short of 60 and counts as 60, while 59.999998 in the next row is two short and
    // gives 59.
    QTest::newRow("down: within a microsecond below") << 59.9999995 << false << "0时01分00秒";
    QTest::newRow("down: more than a microsecond below") << 59.999998 << false << "0时00分59秒";
    QTest::newRow("down: beyond a day") << 90000.0 << false << "25时00分00秒";
    QTest::newRow("down: negative") << -10.0 << false << "0时00分00秒";
    QTest::newRow("up: half second") << 59.5 << true << "0时01分00秒";
    QTest::newRow("up: sub-microsecond") << 0.0000005 << true << "0时00分00秒";
    QTest::newRow("up: negative") << -10.0 << true << "0时00分00秒";
    // The same tolerance the other way: half a microsecond above 60 stays 60, two microseconds
    // above give 61.
    QTest::newRow("up: within a microsecond above") << 60.0000005 << true << "0时01分00秒";
    QTest::newRow("up: more than a microsecond above") << 60.000002 << true << "0时01分01秒";
    QTest::newRow("down: huge") << 6e21 << false << "1000000时00分00秒";
    QTest::newRow("up: huge") << 6e21 << true << "1000000时00分00秒";
    QTest::newRow("up: huge negative") << -6e21 << true << "0时00分00秒";
}

void DurationTextsTest::seconds()
{
    QFETCH(double, seconds);
    QFETCH(bool, roundUp);
    QFETCH(QString, text);
    QCOMPARE(secondsDuration(seconds, roundUp), text);
}

void DurationTextsTest::dayTexts_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<QString>("now");
    QTest::addColumn<double>("target");
    QTest::addColumn<QString>("elapsed");
    QTest::addColumn<QString>("countdown");
    QTest::addColumn<QString>("departure");

    // From 09:00 to 15:00 are 6 hours, of which 4:30 count, so 90 minutes are left out as a break.
    // The target of 300 minutes is then met at 09:00 + 5:00 + 1:30 = 15:30, half an hour from now.
    QTest::newRow("at work") << Record{"09:00"} << "15:00" << 300.0 << "4时30分00秒"
                             << "0时30分00秒"
                             << "15:30:00";
    QTest::newRow("half a minute worked") << Record{"09:00"} << "17:35:30" << 450.0 << "7时05分30秒"
                                          << "0时24分30秒"
                                          << "18:00:00";
    QTest::newRow("target reached") << Record{"09:00"} << "16:00" << 300.0 << "5时30分00秒"
                                    << "0时00分00秒"
                                    << "15:30:00";
    // With a last punch the elapsed time is the record's total of 480 minutes and no longer grows
    // with the clock, which already shows 19:00.
    QTest::newRow("last punch, target reached") << Record{"09:00", "18:30", 480} << "19:00" << 450.0 << "8时00分00秒"
                                                << "0时00分00秒"
                                                << "18:00:00";
    // The total of 480 stays below 540, and after the last punch there is nothing left to count
    // down. Nine hours from 09:00 end at 20:00, so two hours are left out on this longer day and
    // not only 90 minutes.
    QTest::newRow("last punch, target missed") << Record{"09:00", "18:30", 480} << "19:00" << 540.0 << "8时00分00秒"
                                               << "已结束"
                                               << "20:00:00";
    // Nine hours from 21:00 would end after midnight, so there is no departure time to show.
    QTest::newRow("out of reach today") << Record{"21:00"} << "21:30" << 540.0 << "0时30分00秒"
                                        << "今日无法达成"
                                        << "—";
    QTest::newRow("no first punch") << Record{} << "10:00" << 450.0 << "0时00分00秒"
                                    << "今日无法达成"
                                    << "—";
    QTest::newRow("record of yesterday") << Record{"09:00", {}, 0, 0, false, false, "2024-05-05"} << "10:00" << 300.0
                                         << "—"
                                         << "—"
                                         << "—";
}

void DurationTextsTest::dayTexts()
{
    QFETCH(Record, record);
    QFETCH(QString, now);
    QFETCH(double, target);

    const AttendanceDay day = record.day();
    const DayFigures figures = daySnapshot(day, at(now));
    const auto goal = std::find_if(std::begin(targets), std::end(targets),
                                   [target](const Target &each) { return each.minutes == target; });
    QTEST(elapsedText(figures.worked), "elapsed");
    QTEST(countdownText(figures, std::size_t(goal - std::begin(targets))), "countdown");
    QTEST(departureText(day, target, at(now)), "departure");
}

void DurationTextsTest::title_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("hasRecord");
    QTest::addColumn<Record>("record");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDateTime>("changes"); // with the clock alone; invalid: never

    const Record atWork{"09:00"};
    const QDateTime midnight = at("00:00", "2024-05-07");
    // The record and the running refresh are there on purpose: being signed out goes before both.
    QTest::newRow("signed out") << false << true << atWork << true << at("15:00") << "考勤 登录" << QDateTime();
    QTest::newRow("syncing") << true << false << Record{} << true << at("15:00") << "考勤 同步中" << QDateTime();
    QTest::newRow("no data") << true << false << Record{} << false << at("15:00") << "考勤 暂无数据" << QDateTime();
    QTest::newRow("yesterday's record after midnight")
        << true << true << atWork << false << at("00:00:30", "2024-05-07") << "考勤 数据待核对" << QDateTime();
    // 8:35:54 after the first punch less the 90 minutes is 7:05:54, so the shown minute turns 6
    // seconds later. A refresh in progress does not hide a time that is already known.
    QTest::newRow("worked time, busy refresh")
        << true << true << atWork << true << at("17:35:54") << "已打卡 7时5分" << at("17:36:00");
    QTest::newRow("under a minute") << true << true << atWork << false << at("09:00:24") << "已打卡 0时0分"
                                    << at("09:01:00");
    // The capped total no longer moves, so the next change comes at midnight, when the record
    // turns into yesterday's.
    QTest::newRow("service total beyond any day")
        << true << true << Record{"09:00", "18:30", 1e20} << false << at("19:00") << "已打卡 1000000时0分" << midnight;
}

void DurationTextsTest::title()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, hasRecord);
    QFETCH(Record, record);
    QFETCH(bool, busy);
    QFETCH(QDateTime, now);

    QFETCH(QString, title);
    QFETCH(QDateTime, changes);

    const std::optional<AttendanceDay> day = hasRecord ? std::optional(record.day()) : std::nullopt;
    QCOMPARE(menuTitleFor(signedIn, day, busy, now), title);
    // No further change comes back as an empty optional, which is mapped to the invalid QDateTime
    // that the table uses for "never".
    QCOMPARE(nextMenuTitleChange(signedIn, day, now).value_or(QDateTime()), changes);
    if (changes.isValid()) {
        // The title holds up to the instant given, and changes then.
        QCOMPARE(menuTitleFor(signedIn, day, busy, changes.addMSecs(-1)), title);
        QVERIFY(menuTitleFor(signedIn, day, busy, changes) != title);
    }
}

QTEST_GUILESS_MAIN(DurationTextsTest)
#include "tst_durationtexts.moc"
