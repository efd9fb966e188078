/*
 * Checks parseAttendanceTimestamp, minuteOfDay and dayFormatter against fixed instants. Each data
 * function fills a table, and Qt Test runs the slot it is named after once per row. The parse
 * table holds accepted forms with their instant and minute, then texts that must be refused.
 * Expected minutes and days are those of Shanghai, whatever zone the text carries.
 */
#include "worktime/ChinaCalendar.h"
#include "worktime/PunchTimestamp.h"

#include <QtTest>

class PunchTimestampTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void shanghaiDayOfAnInstant_data();
    void shanghaiDayOfAnInstant();
};

void PunchTimestampTest::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("instant"); // UTC with milliseconds; empty: absent
    QTest::addColumn<double>("minute");   // minuteOfDay in Shanghai

    QTest::newRow("offset") << "2024-05-06T09:00:00+08:00"
                            << "2024-05-06T01:00:00.000Z" << 540.0;
    QTest::newRow("fraction, Z") << "2024-05-06T01:00:00.123Z"
                                 << "2024-05-06T01:00:00.123Z" << 540.0;
    QTest::newRow("Z without fraction") << "2024-05-06T01:00:00Z"
                                        << "2024-05-06T01:00:00.000Z" << 540.0;
    // 9 × 60 + 30 + 45/60 = 570.75: seconds count as a fraction of the minute, while the 900
    // milliseconds, worth 0.015, are left out.
    QTest::newRow("seconds count") << "2024-05-06T09:30:45.900+08:00"
                                   << "2024-05-06T01:30:45.900Z" << 570.75;
    // 23:30 at -05:00 is 04:30 UTC on the next day and 12:30 in Shanghai, hence 12 × 60 + 30 =
    // 750.
    QTest::newRow("negative offset, next Shanghai day") << "2024-05-06T23:30:00-05:00"
                                                        << "2024-05-07T04:30:00.000Z" << 750.0;
    QTest::newRow("last second of the Shanghai day") << "2024-05-06T23:59:59+08:00"
                                                     << "2024-05-06T15:59:59.000Z" << 1439 + 59 / 60.0;
    QTest::newRow("Shanghai midnight") << "2024-05-06T16:00:00Z"
                                       << "2024-05-06T16:00:00.000Z" << 0.0;
    QTest::newRow("lower-case t and z") << "2024-05-06t01:00:00z"
                                        << "2024-05-06T01:00:00.000Z" << 540.0;
    // Rounding would give .124; digits past the third are dropped instead.
    QTest::newRow("six fraction digits are cut") << "2024-05-06T01:00:00.123999Z"
                                                 << "2024-05-06T01:00:00.123Z" << 540.0;
    QTest::newRow("one fraction digit") << "2024-05-06T01:00:00.5Z"
                                        << "2024-05-06T01:00:00.500Z" << 540.0;
    // Shanghai kept summer time until 1991; the zone's own rules still hold after a modern instant.
    QTest::newRow("summer time of 1988") << "1988-07-01T00:00:00Z"
                                         << "1988-07-01T00:00:00.000Z" << 540.0;
    QTest::newRow("leap day") << "2024-02-29T08:00:00+08:00"
                              << "2024-02-29T00:00:00.000Z" << 480.0;

    // The parser must refuse these outright, not trim, complete or roll them over to a nearby
    // valid time.
    const QStringList absent = {
        "2024-05-06 09:00:00+08:00", // space for T
        "2024-05-06T09:00:00",       // no zone
        "2024-05-06",                // date alone
        "09:00",
        "",
        " 2024-05-06T09:00:00+08:00",    // leading space
        "2024-05-06T09:00:00+08:00 ",    // trailing space
        "2024-05-06T09:00:00+0800",      // offset without colon
        "2024-05-06T09:00:00+08",        // offset without minutes
        "2024-05-06T09:00:00.+08:00",    // fraction without digits
        "2024-05-06T09:00+08:00",        // no seconds
        "2024-5-06T09:00:00+08:00",      // one-digit month
        "2024-02-30T09:00:00+08:00",     // no such day
        "2023-02-29T09:00:00+08:00",     // not a leap year
        "2024-05-06T24:00:00+08:00",     // hour 24
        "2024-05-06T09:60:00+08:00",     // minute 60
        "2024-05-06T09:00:60+08:00",     // leap second
        "2024-05-06T09:00:00+24:00",     // offset out of range
        "2024-05-06T09:00:00Z+08:00",    // two zones
        "２０２４-05-06T09:00:00+08:00", // full-width digits
    };
    // The text goes into the row name so that a failure shows it. The minute 0.0 is filler, since
    // parse() compares minutes only when a value came back.
    for (const QString &text : absent)
        QTest::newRow(qPrintable(QStringLiteral("absent: '%1'").arg(text))) << text << QString() << 0.0;
}

void PunchTimestampTest::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, instant);
    QFETCH(double, minute);

    const std::optional<QDateTime> parsed = parseAttendanceTimestamp(text);
    // An absent result becomes an empty string, so one comparison catches a text wrongly refused,
    // wrongly accepted or read as another instant.
    QCOMPARE(parsed ? parsed->toUTC().toString(Qt::ISODateWithMs) : QString(), instant);
    if (parsed)
        QCOMPARE(minuteOfDay(*parsed), minute);
}

void PunchTimestampTest::shanghaiDayOfAnInstant_data()
{
    QTest::addColumn<QString>("instant");
    QTest::addColumn<QString>("day");
    QTest::newRow("evening UTC is the next day") << "2024-05-06T16:30:00Z"
                                                 << "2024-05-07";
    // 15:59:59 UTC is 23:59:59 in Shanghai; one second later the day is 7 May.
    QTest::newRow("last second") << "2024-05-06T15:59:59Z"
                                 << "2024-05-06";
    QTest::newRow("year boundary") << "2024-12-31T16:00:00Z"
                                   << "2025-01-01";
    // Shanghai was nine hours ahead that summer, so 15:30 UTC is 00:30 on 2 July. A fixed eight
    // hours would give 23:30 on 1 July.
    QTest::newRow("summer time of 1988") << "1988-07-01T15:30:00Z"
                                         << "1988-07-02";
}

void PunchTimestampTest::shanghaiDayOfAnInstant()
{
    QFETCH(QString, instant);
    QFETCH(QString, day);
    // The trailing Z makes this a UTC instant, so the shift to Shanghai's day has to come from
    // dayFormatter.
    QCOMPARE(dayFormatter().string(QDateTime::fromString(instant, Qt::ISODate)), day);
}

QTEST_GUILESS_MAIN(PunchTimestampTest)
#include "tst_punchtimestamp.moc"
