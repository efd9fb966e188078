/*
 * Runs PunchReminder::decide() over a table of input snapshots and compares the answer: do
 * nothing, fetch a newer record first, or post a reminder for a target in minutes. The rows build
 * on dueNow(), a state in which the 300-minute reminder is due, and change only what they are
 * about, so a failing row points straight at the rule it covers. decide_data() fills the table and
 * decide() then runs once per row, with nothing carried over between rows.
 */
#include "reminders/PunchReminderDecision.h"

#include <QtTest>

using PunchReminder::Decision;
using PunchReminder::Inputs;

// Lets both types travel as QVariant columns through addColumn and QFETCH.
Q_DECLARE_METATYPE(Inputs)
Q_DECLARE_METATYPE(Decision)

class PunchReminderDecisionTest : public QObject
{
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
};

namespace {

// Signed in with a fresh record, at work since 09:00 and 330 minutes in, nothing sent yet.
Inputs dueNow()
{
    // last and approvedOut stay unset, which keeps the day open; "punched out" and "out on
    // approval" below set one each and expect nothing.
    AttendanceDay day;
    day.date = QStringLiteral("2024-05-06");
    day.first = QStringLiteral("2024-05-06T09:00:00+08:00");
    // Fields not named here keep their defaults, so the record age and remindedThrough must
    // default to values that let a reminder through. 330 lies between 300 and 450, so only the
    // first target is due.
    return {.enabled = true, .signedIn = true, .employee = QStringLiteral("u123"), .day = day, .worked = 330};
}

// Applies the change to a fresh copy, so rows cannot affect one another.
template <typename Change>
Inputs dueNowBut(Change change)
{
    Inputs inputs = dueNow();
    change(inputs);
    return inputs;
}

} // namespace

void PunchReminderDecisionTest::decide_data()
{
    QTest::addColumn<Inputs>("inputs");
    QTest::addColumn<Decision>("decision");

    using PunchReminder::freshRecordMs;
    using PunchReminder::usableRecordMs;
    // The target is compared as well, so rows expecting nothing also pin the default target.
    const Decision nothing;
    const Decision fetchFirst{Decision::Step::FetchFirst};
    const Decision post5h{Decision::Step::Post, 300};

    QTest::newRow("due") << dueNow() << post5h;
    QTest::newRow("switch off") << dueNowBut([](Inputs &i) { i.enabled = false; }) << nothing;
    QTest::newRow("busy") << dueNowBut([](Inputs &i) { i.busy = true; }) << nothing;
    QTest::newRow("notifying") << dueNowBut([](Inputs &i) { i.notifying = true; }) << nothing;
    QTest::newRow("signed out") << dueNowBut([](Inputs &i) { i.signedIn = false; }) << nothing;
    QTest::newRow("last fetch failed") << dueNowBut([](Inputs &i) { i.message = QStringLiteral("服务返回格式异常"); })
                                       << nothing;
    QTest::newRow("no employee") << dueNowBut([](Inputs &i) { i.employee.clear(); }) << nothing;
    QTest::newRow("no record") << dueNowBut([](Inputs &i) { i.day.reset(); }) << nothing;
    QTest::newRow("worked unknown") << dueNowBut([](Inputs &i) { i.worked.reset(); }) << nothing;
    // Minutes are fractional and not rounded up: 299.9 has not reached 300.
    QTest::newRow("not due yet") << dueNowBut([](Inputs &i) { i.worked = 299.9; }) << nothing;
    QTest::newRow("sent already") << dueNowBut([](Inputs &i) { i.remindedThrough = 300; }) << nothing;
    QTest::newRow("late start: the highest due")
        << dueNowBut([](Inputs &i) { i.worked = 600; }) << Decision{Decision::Step::Post, 540};
    QTest::newRow("next after the one sent") << dueNowBut([](Inputs &i) {
        i.worked = 460;
        i.remindedThrough = 300;
    }) << Decision{Decision::Step::Post, 450};
    QTest::newRow("punched out") << dueNowBut([](Inputs &i) {
        i.day->last = QStringLiteral("2024-05-06T14:30:00+08:00");
    }) << nothing;
    QTest::newRow("out on approval") << dueNowBut([](Inputs &i) { i.day->approvedOut = true; }) << nothing;

    // Together these four rows pin both age limits: up to and including freshRecordMs the reminder
    // is posted, above it and below usableRecordMs a fetch comes first, and from usableRecordMs on
    // nothing happens.
    QTest::newRow("record at the fresh limit") << dueNowBut([](Inputs &i) { i.recordAgeMs = freshRecordMs; }) << post5h;
    QTest::newRow("record past the fresh limit")
        << dueNowBut([](Inputs &i) { i.recordAgeMs = freshRecordMs + 1; }) << fetchFirst;
    QTest::newRow("record under the usable limit")
        << dueNowBut([](Inputs &i) { i.recordAgeMs = usableRecordMs - 1; }) << fetchFirst;
    QTest::newRow("record at the usable limit")
        << dueNowBut([](Inputs &i) { i.recordAgeMs = usableRecordMs; }) << nothing;
    // An old record alone is no reason to fetch: at 299.8 minutes no target is due.
    QTest::newRow("old record, nothing due") << dueNowBut([](Inputs &i) {
        i.recordAgeMs = 40'000;
        i.worked = 299.8;
    }) << nothing;
    QTest::newRow("old record, sent already") << dueNowBut([](Inputs &i) {
        i.recordAgeMs = 40'000;
        i.remindedThrough = 300;
    }) << nothing;
    QTest::newRow("not shown from this record, which is fresh")
        << dueNowBut([](Inputs &i) { i.undelivered = true; }) << post5h;
    // The undelivered flag turns an older record's answer into nothing, while the fresh record
    // above still posts.
    QTest::newRow("not shown from this record, which is older: no fetch for it") << dueNowBut([](Inputs &i) {
        i.recordAgeMs = 40'000;
        i.undelivered = true;
    }) << nothing;
}

void PunchReminderDecisionTest::decide()
{
    QFETCH(Inputs, inputs);
    QFETCH(Decision, decision);

    const Decision decided = PunchReminder::decide(inputs);
    // Compared as int so that a mismatch prints both numbers.
    QCOMPARE(int(decided.step), int(decision.step));
    QCOMPARE(decided.target, decision.target);
}

QTEST_APPLESS_MAIN(PunchReminderDecisionTest)
#include "tst_punchreminderdecision.moc"
