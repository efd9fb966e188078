/*
 * Checks the three calculations on a day's record: minutes worked so far, the moment a target is
 * reached, and the moment the shown minute next changes. They share one set of rules, which the
 * rows pin down: counting runs from 08:30 to 12:30, from 14:00 to 18:30 and again from 19:00, up
 * to a cap of 540 minutes, or 360 at home. Tables feed the slots through Record and at() from the
 * fixture. A change to a break or cap therefore moves expected values in several tables.
 */
#include "worktime/WorkedTime.h"

#include "WorkDayFixture.h"

#include <QtTest>

using namespace WorkDayFixture;
using namespace WorkTime;

// Lets Record travel as a column type through addColumn and QFETCH. The rows fill it by position:
// first punch, last punch, service total, leave minutes, work from home, approved out, date.
Q_DECLARE_METATYPE(WorkDayFixture::Record)

class WorkedTimeTest : public QObject
{
    Q_OBJECT

private slots:
    void worked_data();
    void worked();
    void departure_data();
    void departure();
    void nextWorkedMinute_data();
    void nextWorkedMinute();
    void noRecordHasNoWorkedTime();
};

void WorkedTimeTest::worked_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<QString>("now");
    QTest::addColumn<double>("minutes"); // NaN: absent

    // Counting starts at 08:30 despite the earlier punch: 08:30 to 12:00 is 210 minutes.
    QTest::newRow("morning") << Record{"08:00"} << "12:00" << 210.0;
    QTest::newRow("inside lunch") << Record{"08:00"} << "13:30" << 240.0;
    QTest::newRow("example 08:00 to 15:00") << Record{"08:00"} << "15:00" << 300.0;
    QTest::newRow("seconds count") << Record{"09:00"} << "15:00:30" << 270.5;
    // 240 before lunch, 270 until supper and at least 30 after it reach the cap of 540.
    QTest::newRow("day window ends, capped") << Record{"08:00"} << "23:00" << 540.0;
    QTest::newRow("work from home cap") << Record{"08:00", {}, 0, 0, true} << "23:00" << 360.0;
    // Leave comes on top of the home cap: 360 + 120 = 480.
    QTest::newRow("leave above the cap") << Record{"08:00", {}, 0, 120, true} << "23:00" << 480.0;
    QTest::newRow("leave added before the cap") << Record{"09:00", {}, 0, 60} << "10:00" << 120.0;
    QTest::newRow("both inside lunch") << Record{"12:45"} << "13:30" << 0.0;
    QTest::newRow("clock behind the punch") << Record{"10:00"} << "09:59" << 0.0;
    QTest::newRow("punch after the day window") << Record{"23:00"} << "23:30" << 0.0;
    // 18:00 to 18:30 and 19:00 to 19:30 count, 30 minutes each; the half hour between them does
    // not.
    QTest::newRow("supper break") << Record{"18:00"} << "19:30" << 60.0;
    QTest::newRow("last punch: service total") << Record{"08:00", "21:00", 600} << "21:30" << 600.0;
    // With a last punch the service's total is used, so an unreadable first punch does no harm
    // here. Without one, as in "unparsable first" below, the result is absent.
    QTest::newRow("last punch, unparsable first") << Record{"garbage", "18:00", 480} << "18:30" << 480.0;
    // The service's 123 is taken as it stands; the 60 minutes of leave are not added.
    QTest::newRow("approved out: service total") << Record{"08:00", {}, 123, 60, false, true} << "15:00" << 123.0;
    QTest::newRow("no first punch: service total") << Record{{}, {}, 0, 60} << "15:00" << 0.0;
    QTest::newRow("unparsable first") << Record{"2024-05-06 09:00:00"} << "15:00" << absent;
    QTest::newRow("record of yesterday") << Record{"08:00", {}, 0, 0, false, false, "2024-05-05"} << "15:00" << absent;
    QTest::newRow("punch in another zone") << Record{"2024-05-06T01:00:00Z"} << "15:00" << 270.0;
}

void WorkedTimeTest::worked()
{
    QFETCH(Record, record);
    QFETCH(QString, now);
    QFETCH(double, minutes);

    const std::optional<double> worked = workedMinutes(record.day(), at(now));
    // NaN marks an absent result and equals nothing, itself included, so it needs isnan rather
    // than a comparison.
    if (std::isnan(minutes))
        QVERIFY2(!worked, qPrintable(QString::number(worked.value_or(0))));
    else
        QCOMPARE(worked.value_or(-1), minutes);
}

void WorkedTimeTest::departure_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<double>("target");
    QTest::addColumn<QString>("departure"); // Shanghai clock time; empty: absent

    // 210 minutes are done at 12:30; the other 90 run from 14:00 to 15:30.
    QTest::newRow("5h from 09:00") << Record{"09:00"} << 300.0 << "15:30:00";
    QTest::newRow("7.5h from 09:00") << Record{"09:00"} << 450.0 << "18:00:00";
    QTest::newRow("9h from 09:00") << Record{"09:00"} << 540.0 << "20:00:00";
    // From 08:30 the two windows give 240 + 270 = 510, and the last 30 run from 19:00.
    QTest::newRow("counting starts at 08:30") << Record{"07:45"} << 540.0 << "19:30:00";
    QTest::newRow("morning window skipped") << Record{"13:00"} << 300.0 << "19:30:00";
    QTest::newRow("seconds of the punch carry") << Record{"09:00:30"} << 300.0 << "15:30:30";
    QTest::newRow("out of reach today") << Record{"21:00"} << 300.0 << "";
    QTest::newRow("above the home cap") << Record{"09:00", {}, 0, 0, true} << 450.0 << "";
    QTest::newRow("home, within the cap") << Record{"09:00", {}, 0, 0, true} << 300.0 << "15:30:00";
    // Leave covers 240 of the 300 minutes, so one hour from 09:00 is enough.
    QTest::newRow("leave shortens the day") << Record{"09:00", {}, 0, 240} << 300.0 << "10:00:00";
    // Nothing is left to work, but 13:20 lies in the lunch break, so the answer moves to 14:00.
    QTest::newRow("covered by leave, next open window") << Record{"13:20", {}, 0, 300} << 300.0 << "14:00:00";
    QTest::newRow("after the last punch still from the first") << Record{"09:00", "19:00", 500} << 450.0 << "18:00:00";
    QTest::newRow("approved out") << Record{"09:00", {}, 0, 0, false, true} << 300.0 << "";
    QTest::newRow("no first punch") << Record{} << 300.0 << "";
    QTest::newRow("unparsable first") << Record{"nine"} << 300.0 << "";
    QTest::newRow("record of yesterday") << Record{"09:00", {}, 0, 0, false, false, "2024-05-05"} << 300.0 << "";
}

void WorkedTimeTest::departure()
{
    QFETCH(Record, record);
    QFETCH(double, target);
    QFETCH(QString, departure);

    // The clock is 15:00 in each row, yet one expected departure is 10:00: a target already
    // reached still gives its own moment.
    const std::optional<QDateTime> reached = departureDate(record.day(), target, at("15:00"));
    if (departure.isEmpty()) {
        QVERIFY(!reached);
        return;
    }
    QVERIFY(reached);
    QCOMPARE(*reached, at(departure));
}

void WorkedTimeTest::nextWorkedMinute_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QDateTime>("next"); // invalid: absent

    // The end of the day stands for "no further change today", unlike an absent result, which
    // means that nothing can be worked out from the record.
    const QDateTime midnight = at("00:00", "2024-05-07");
    QTest::newRow("mid-minute") << Record{"09:00"} << "10:15:30.250" << at("10:16:00");
    // The answer must lie after now, even when now is itself a turn.
    QTest::newRow("on the turn, the next minute") << Record{"09:00"} << "10:16" << at("10:17:00");
    QTest::newRow("seconds of the punch carry") << Record{"09:00:20"} << "10:15:30" << at("10:16:20");
    // 08:37:11 gives 6.999… worked minutes in floating point: the shown minute turns a second later.
    QTest::newRow("rounding holds the turn a second") << Record{"08:30:11"} << "08:36:48" << at("08:37:12");
    // At 10:15:00 the count is 75 + 0.5 minutes, so 76 is reached 30 seconds later.
    QTest::newRow("leave seconds") << Record{"09:00", {}, 0, 0.5} << "10:15:00" << at("10:15:30");
    QTest::newRow("before the day window") << Record{"08:00"} << "08:10" << at("08:31:00");
    QTest::newRow("clock behind the punch") << Record{"10:00"} << "09:59" << at("10:01:00");
    QTest::newRow("last minute before lunch") << Record{"09:00"} << "12:29:59" << at("12:30:00");
    // The count stands at 210 through lunch; minute 211 is complete at 14:01.
    QTest::newRow("lunch pauses the count") << Record{"09:00"} << "12:30" << at("14:01:00");
    QTest::newRow("supper pauses the count") << Record{"09:00"} << "18:45" << at("19:01:00");
    QTest::newRow("cap reached: the day's end") << Record{"08:00"} << "19:30" << midnight;
    QTest::newRow("day window over: the day's end") << Record{"14:00"} << "22:40" << midnight;
    QTest::newRow("punched out: the day's end") << Record{"09:00", "18:00", 480} << "18:30" << midnight;
    QTest::newRow("approved out: the day's end") << Record{"09:00", {}, 300, 0, false, true} << "15:00" << midnight;
    QTest::newRow("no first punch: the day's end") << Record{} << "15:00" << midnight;
    QTest::newRow("record of yesterday") << Record{"09:00", {}, 0, 0, false, false, "2024-05-05"} << "15:00"
                                         << QDateTime();
    QTest::newRow("unparsable first") << Record{"nine"} << "15:00" << QDateTime();
    // 1e20 is beyond a 64-bit integer, and adding 1 to a double of that size changes nothing, so
    // looking for the next whole minute must still end at midnight.
    QTest::newRow("leave beyond any day") << Record{"09:00", {}, 0, 1e20} << "15:00" << midnight;
}

void WorkedTimeTest::nextWorkedMinute()
{
    QFETCH(Record, record);
    QFETCH(QString, now);
    QFETCH(QDateTime, next);

    // The qualifier is needed: inside the class the plain name finds this test slot, which hides
    // the function. An absent result becomes an invalid QDateTime, as in the table.
    QCOMPARE(WorkTime::nextWorkedMinute(record.day(), at(now)).value_or(QDateTime()), next);
}

void WorkedTimeTest::noRecordHasNoWorkedTime()
{
    QVERIFY(!workedMinutes(std::nullopt, at("15:00")));
    QVERIFY(!departureDate(std::nullopt, 300, at("15:00")));
    QVERIFY(!WorkTime::nextWorkedMinute(std::nullopt, at("15:00")));
}

QTEST_GUILESS_MAIN(WorkedTimeTest)
#include "tst_workedtime.moc"
