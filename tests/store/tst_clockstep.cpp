/*
 * Checks the function that compares two clock readings and names what happened between them. Each
 * row gives how far the wall clock, the awake clock and the since-boot clock moved, with the
 * expected verdict. The test adds those amounts to one fixed reading and passes both readings on.
 * A gap between since-boot and awake time tells of a suspend, and a gap between wall and awake
 * time without one tells of a clock that was set.
 */
#include "store/ClockStep.h"

#include <QtTest>

class ClockStepTest : public QObject
{
    Q_OBJECT

private slots:
    void clockStepBetween_data();
    void clockStepBetween();
};

Q_DECLARE_METATYPE(ClockStep)

void ClockStepTest::clockStepBetween_data()
{
    QTest::addColumn<qint64>("wall");
    QTest::addColumn<qint64>("awake");
    QTest::addColumn<qint64>("sinceBoot");
    QTest::addColumn<ClockStep>("step");

    constexpr qint64 hour = 3'600'000;
    // Each row: how far each clock moved between two checks 5 s apart.
    QTest::newRow("five seconds awake") << qint64(5'000) << qint64(5'000) << qint64(5'000) << ClockStep::Steady;
    // The wall clock gains 7,900 − 5,000 = 2,900 ms on the other two, which still counts as drift.
    QTest::newRow("drift within the tolerance") << qint64(7'900) << qint64(5'000) << qint64(5'000) << ClockStep::Steady;
    QTest::newRow("a check held up by a busy machine")
        << qint64(40'000) << qint64(40'000) << qint64(40'000) << ClockStep::Steady;
    // Since-boot time runs on through the suspend while awake time moves only 5 s, and that
    // difference makes it a resume.
    QTest::newRow("overnight suspend") << 10 * hour << qint64(5'000) << 10 * hour << ClockStep::Resumed;
    QTest::newRow("short suspend") << qint64(20'000) << qint64(5'000) << qint64(20'000) << ClockStep::Resumed;
    // The clock set while asleep is still a resume: both call for the same catching up.
    QTest::newRow("suspend, then set back") << -hour << qint64(5'000) << 2 * hour << ClockStep::Resumed;
    // Five seconds of ordinary running plus the step: the wall clock ends exactly 7,200,000 ms
    // behind the others.
    QTest::newRow("set back two hours") << -2 * hour + 5'000 << qint64(5'000) << qint64(5'000)
                                        << ClockStep::SteppedBack;
    QTest::newRow("hardware clock in Shanghai time, synced")
        << -8 * hour + 5'000 << qint64(5'000) << qint64(5'000) << ClockStep::SteppedBack;
    // 1,900 − 5,000 = −3,100 ms, so together with the drift row this pins the tolerance between
    // 2,900 and 3,100 ms.
    QTest::newRow("set back just beyond the tolerance")
        << qint64(1'900) << qint64(5'000) << qint64(5'000) << ClockStep::SteppedBack;
    QTest::newRow("set forward past midnight")
        << 3 * hour << qint64(5'000) << qint64(5'000) << ClockStep::SteppedForward;
    // No backward movement is needed: standing still for 60 s leaves the wall clock 60 s behind.
    QTest::newRow("wall clock stood still") << qint64(0) << qint64(60'000) << qint64(60'000) << ClockStep::SteppedBack;
}

void ClockStepTest::clockStepBetween()
{
    QFETCH(qint64, wall);
    QFETCH(qint64, awake);
    QFETCH(qint64, sinceBoot);
    QFETCH(ClockStep, step);

    const ClockReading before{1'700'000'000'000, 123'456, 234'567};
    const ClockReading after{before.wallMs + wall, before.awakeMs + awake, before.sinceBootMs + sinceBoot};
    // The leading :: is needed, since inside this class the bare name finds the test slot instead
    // of the function under test.
    QCOMPARE(::clockStepBetween(before, after), step);
}

QTEST_GUILESS_MAIN(ClockStepTest)
#include "tst_clockstep.moc"
