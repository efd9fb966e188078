/*
 * Checks which working-time target (300, 450 or 540 minutes) is due for a reminder, and how the
 * last one given is kept in the settings under a key of user id and date. nextTarget only reads:
 * it weighs the day's punches and the minutes worked against the stored target. markThrough stores
 * a target and prunes old days, so a caller asks first and marks afterwards. One settings store
 * serves the whole run, so the tests keep apart by using different users, dates or row names.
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
    void staleLedgerKeys_data();
    void staleLedgerKeys();
    void markingForgetsDaysOlderThanAWeek();

private:
    // Gives a day that can still get reminders: a first punch with its date and UTC offset, and no
    // last punch. Rows that need another kind of day copy it and change one field.
    static AttendanceDay atWork()
    {
        AttendanceDay day;
        day.date = QStringLiteral("2024-05-06");
        day.first = QStringLiteral("2024-05-06T09:00:00+08:00");
        return day;
    }

    TestEnvironment m_environment;
};

void PunchReminderLedgerTest::nextTarget_data()
{
    QTest::addColumn<AttendanceDay>("day");
    QTest::addColumn<int>("stored"); // 0: nothing stored
    QTest::addColumn<double>("worked");
    QTest::addColumn<int>("target"); // 0: absent

    const AttendanceDay day = atWork();
    QTest::newRow("new day, just under 5h") << day << 0 << 299.9 << 0;
    QTest::newRow("new day, 5h") << day << 0 << 300.0 << 300;
    QTest::newRow("after 5h, under 7.5h") << day << 300 << 449.0 << 0;
    QTest::newRow("after 5h, 7.5h") << day << 300 << 450.0 << 450;
    QTest::newRow("after 7.5h, under 9h") << day << 450 << 539.9 << 0;
    QTest::newRow("after 7.5h, 9h") << day << 450 << 540.0 << 540;
    QTest::newRow("after 9h") << day << 540 << 900.0 << 0;
    // 600 minutes are past all three targets but only the highest is returned, so a late start
    // gives one reminder instead of three.
    QTest::newRow("late start") << day << 0 << 600.0 << 540;
    QTest::newRow("late start after 5h") << day << 300 << 460.0 << 450;
    // Comparisons with NaN are false, but infinity is above every target and would give 540 if it
    // were merely compared. Both must give nothing.
    QTest::newRow("not a number") << day << 0 << std::nan("") << 0;
    QTest::newRow("infinite") << day << 0 << std::numeric_limits<double>::infinity() << 0;

    AttendanceDay punchedOut = day;
    // From here on the minutes reach a target in each row, so an absent result can only come from
    // the day itself.
    punchedOut.last = QStringLiteral("2024-05-06T18:00:00+08:00");
    QTest::newRow("last punch") << punchedOut << 0 << 600.0 << 0;
    AttendanceDay out = day;
    out.approvedOut = true;
    QTest::newRow("approved out") << out << 0 << 600.0 << 0;
    AttendanceDay notOut = day;
    notOut.approvedOut = false;
    QTest::newRow("approved out false") << notOut << 0 << 300.0 << 300;
    AttendanceDay noPunch = day;
    noPunch.first.reset();
    QTest::newRow("no first punch") << noPunch << 0 << 600.0 << 0;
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

    // The row's name is passed as the date, which gives each row its own key. With a shared key, a
    // target marked by one row would silence the next.
    const PunchReminderLedger ledger(QStringLiteral("u123"), QString::fromLatin1(QTest::currentDataTag()),
                                     m_environment.settings());
    if (stored)
        ledger.markThrough(stored);
    // The targets start at 300, so 0 can stand for an empty optional without being mistaken for
    // one of them.
    QCOMPARE(ledger.nextTarget(day, worked).value_or(0), target);
}

void PunchReminderLedgerTest::highestDueTargetWinsAndLowerOnesNeverFollow()
{
    const PunchReminderLedger ledger(QStringLiteral("u123"), QStringLiteral("2024-05-06"), m_environment.settings());
    QCOMPARE(ledger.key, QStringLiteral("dyx.punchReminders.u123.2024-05-06"));
    QCOMPARE(ledger.nextTarget(atWork(), 600), 540);
    // With 540 stored, 620 minutes give nothing: 300 and 450 were passed over and must not come up
    // afterwards.
    ledger.markThrough(540);
    QVERIFY(!ledger.nextTarget(atWork(), 620));
    QCOMPARE(m_environment.settings().value(ledger.key).toInt(), 540);
}

void PunchReminderLedgerTest::keysAreSeparatePerEmployeeAndDay()
{
    // Marks the highest target for u1, so a key shared with the other user or the other date would
    // leave the checks below with no target.
    PunchReminderLedger(QStringLiteral("u1"), QStringLiteral("2024-05-07"), m_environment.settings()).markThrough(540);
    QCOMPARE(PunchReminderLedger(QStringLiteral("u2"), QStringLiteral("2024-05-07"), m_environment.settings())
                 .nextTarget(atWork(), 300),
             300);
    QCOMPARE(PunchReminderLedger(QStringLiteral("u1"), QStringLiteral("2024-05-08"), m_environment.settings())
                 .nextTarget(atWork(), 300),
             300);
}

void PunchReminderLedgerTest::staleLedgerKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("stale");

    // Against a ledger written for 2024-05-10.
    QTest::newRow("a week before") << "dyx.punchReminders.u123.2024-05-03" << false;
    // The limit is seven days: 2024-05-03 is kept, and 2024-05-02 is the newest date to go.
    QTest::newRow("eight days before") << "dyx.punchReminders.u123.2024-05-02" << true;
    QTest::newRow("the year before") << "dyx.punchReminders.u123.2023-12-31" << true;
    QTest::newRow("the same day") << "dyx.punchReminders.u123.2024-05-10" << false;
    QTest::newRow("a later day (clock set back)") << "dyx.punchReminders.u123.2024-06-01" << false;
    QTest::newRow("another employee") << "dyx.punchReminders.u9.2024-04-01" << true;
    // The id may hold full stops itself, so the date has to be found from the end of the key.
    // Expecting exactly four parts would miss this one, which has five.
    QTest::newRow("a user id with full stops") << "dyx.punchReminders.a.b.2024-04-01" << true;
    QTest::newRow("the reminder switch") << "dyx.punchReminders.enabled" << false;
    QTest::newRow("no user id") << "dyx.punchReminders..2024-04-01" << false;
    QTest::newRow("another program's key") << "other.punchReminders.u123.2024-04-01" << false;
    QTest::newRow("the account") << "dyx.menubar.username" << false;
    // Keys that merely resemble a ledger's are kept: a month 13, a date without leading zeros, or
    // text after the date.
    QTest::newRow("not a date") << "dyx.punchReminders.u123.2024-13-01" << false;
    QTest::newRow("a date without zeros") << "dyx.punchReminders.u123.2024-4-1" << false;
    QTest::newRow("a date and more") << "dyx.punchReminders.u123.2024-04-01.300" << false;
}

void PunchReminderLedgerTest::staleLedgerKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, stale);
    // The leading :: is needed because the test slot of the same name hides the free function.
    QCOMPARE(::staleLedgerKeys({key}, QStringLiteral("2024-05-10")), stale ? QStringList{key} : QStringList{});
}

void PunchReminderLedgerTest::markingForgetsDaysOlderThanAWeek()
{
    const Settings defaults = m_environment.settings();
    // Seen from 2024-05-08 these are 18 and 8 days old, and one belongs to another user, since
    // marking prunes for everyone. The u1 key in the next list is exactly 7 days old and stays.
    const QStringList old{"dyx.punchReminders.u1.2024-04-20", "dyx.punchReminders.u2.2024-04-30"};
    const QStringList kept{"dyx.punchReminders.u1.2024-05-01", "dyx.punchReminders.enabled", "dyx.service.host"};
    for (const QString &key : old + kept)
        defaults.setValue(key, key.endsWith("enabled") ? QVariant(false) : QVariant(300));

    // Reading and asking change nothing; marking prunes.
    const PunchReminderLedger ledger(QStringLiteral("u1"), QStringLiteral("2024-05-08"), m_environment.settings());
    QVERIFY(!ledger.nextTarget(atWork(), 10));
    QVERIFY(defaults.keys().contains(old.first()));
    ledger.markThrough(300);

    // Parses the file itself, so the checks cover what has reached the disk and not only what a
    // settings object holds.
    const QVariantMap file = *Settings::parse([&] {
        QFile settings(m_environment.settingsPath());
        settings.open(QIODevice::ReadOnly);
        return settings.readAll();
    }());
    QCOMPARE(file.value(ledger.key), QVariant(300));
    for (const QString &key : old)
        QVERIFY2(!file.contains(key), qPrintable(key));
    for (const QString &key : kept)
        QVERIFY2(file.contains(key), qPrintable(key));
    QCOMPARE(file.value("dyx.punchReminders.enabled"), QVariant(false));
}

QTEST_GUILESS_MAIN(PunchReminderLedgerTest)
#include "tst_punchreminderledger.moc"
