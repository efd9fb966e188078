/*
 * Checks how PunchReminderLedger picks the next target from a day's record, the minutes worked and
 * the highest target already marked, and that marks are kept apart by employee and date.
 * markThrough() writes to UserDefaults, which outlives a ledger object, so the tests and table
 * rows each use keys of their own. The targets that appear are 300, 450 and 540 minutes.
 */
#include "reminders/PunchReminderLedger.h"

#include "support/TestEnvironment.h"

#include <QtTest>

#include <cmath>
#include <limits>

class PunchReminderLedgerTest : public QObject
{
    Q_OBJECT

private slots:
    void nextTarget_data();
    void nextTarget();
    void highestDueTargetWinsAndLowerOnesNeverFollow();
    void keysAreSeparatePerEmployeeAndDay();

private:
    // A day with a first punch and no sign of leaving; rows copy it and change one field.
    static AttendanceDay atWork()
    {
        AttendanceDay day;
        day.date = QStringLiteral("2024-05-06");
        day.first = QStringLiteral("2024-05-06T09:00:00+08:00");
        return day;
    }

    // A member of the test object, so it exists before the first test function runs and until
    // after the last.
    TestEnvironment m_environment;
};

void PunchReminderLedgerTest::nextTarget_data()
{
    QTest::addColumn<AttendanceDay>("day");
    QTest::addColumn<int>("stored"); // 0: nothing stored
    QTest::addColumn<double>("worked");
    QTest::addColumn<int>("target"); // 0: absent

    const AttendanceDay day = atWork();
    // A target is due from its exact minute on: 299.9 gives none, 300.0 gives 300.
    QTest::newRow("new day, just under 5h") << day << 0 << 299.9 << 0;
    QTest::newRow("new day, 5h") << day << 0 << 300.0 << 300;
    QTest::newRow("after 5h, under 7.5h") << day << 300 << 449.0 << 0;
    QTest::newRow("after 5h, 7.5h") << day << 300 << 450.0 << 450;
    QTest::newRow("after 7.5h, under 9h") << day << 450 << 539.9 << 0;
    QTest::newRow("after 7.5h, 9h") << day << 450 << 540.0 << 540;
    // 540 is the last target; once it is marked, even 900 minutes bring no other.
    QTest::newRow("after 9h") << day << 540 << 900.0 << 0;
    QTest::newRow("late start") << day << 0 << 600.0 << 540;
    QTest::newRow("late start after 5h") << day << 300 << 460.0 << 450;
    QTest::newRow("not a number") << day << 0 << std::nan("") << 0;
    // Infinity is above every target, so without a check of its own it would yield 540.
    QTest::newRow("infinite") << day << 0 << std::numeric_limits<double>::infinity() << 0;

    AttendanceDay punchedOut = day;
    punchedOut.last = QStringLiteral("2024-05-06T18:00:00+08:00");
    QTest::newRow("last punch") << punchedOut << 0 << 600.0 << 0;
    AttendanceDay out = day;
    out.approvedOut = true;
    QTest::newRow("approved out") << out << 0 << 600.0 << 0;
    // approvedOut can be unset, true or false; false counts the same as unset.
    AttendanceDay notOut = day;
    notOut.approvedOut = false;
    QTest::newRow("approved out false") << notOut << 0 << 300.0 << 300;
    AttendanceDay noPunch = day;
    noPunch.first.reset();
    QTest::newRow("no first punch") << noPunch << 0 << 600.0 << 0;
    // A time without a date does not parse and is treated like a missing punch, although 600
    // minutes are given.
    AttendanceDay unparsable = day;
    unparsable.first = QStringLiteral("09:00");
    QTest::newRow("unparsable first punch") << unparsable << 0 << 600.0 << 0;
}

void PunchReminderLedgerTest::nextTarget()
{
    QFETCH(AttendanceDay, day);
    QFETCH(int, stored);
    QFETCH(double, worked);
    QFETCH(int, target);

    // The row's tag takes the place of the date, so each row has its own key and cannot see a mark
    // stored by another row.
    const PunchReminderLedger ledger(QStringLiteral("u123"), QString::fromLatin1(QTest::currentDataTag()));
    if (stored)
        ledger.markThrough(stored);
    // Folds "no target" into the 0 that the table uses for absent.
    QCOMPARE(ledger.nextTarget(day, worked).value_or(0), target);
}

void PunchReminderLedgerTest::highestDueTargetWinsAndLowerOnesNeverFollow()
{
    const PunchReminderLedger ledger(QStringLiteral("u123"), QStringLiteral("2024-05-06"));
    QCOMPARE(ledger.key, QStringLiteral("dyx.punchReminders.u123.2024-05-06"));
    QCOMPARE(ledger.nextTarget(atWork(), 600), 540);
    ledger.markThrough(540);
    // Marking 540 also settles the skipped 300 and 450, so 620 minutes bring nothing.
    QVERIFY(!ledger.nextTarget(atWork(), 620));
    QCOMPARE(UserDefaults::standard().value(ledger.key).toInt(), 540);
}

void PunchReminderLedgerTest::keysAreSeparatePerEmployeeAndDay()
{
    // The ledger is a temporary: its mark has to persist in UserDefaults to matter to the lines
    // below.
    PunchReminderLedger(QStringLiteral("u1"), QStringLiteral("2024-05-07")).markThrough(540);
    // atWork() is dated 2024-05-06 while these ledgers are for other dates; the mark is looked up
    // by the ledger's own date, not by the record's.
    QCOMPARE(PunchReminderLedger(QStringLiteral("u2"), QStringLiteral("2024-05-07")).nextTarget(atWork(), 300), 300);
    QCOMPARE(PunchReminderLedger(QStringLiteral("u1"), QStringLiteral("2024-05-08")).nextTarget(atWork(), 300), 300);
}

QTEST_GUILESS_MAIN(PunchReminderLedgerTest)
#include "tst_punchreminderledger.moc"
