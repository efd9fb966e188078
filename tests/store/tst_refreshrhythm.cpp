/*
 * Checks the two pure calculations behind the timing of fetches: how long to wait before retrying
 * after a number of failures, and how far to put off a fetch so that it keeps its distance from
 * the previous one. Both work on plain milliseconds, so no store, clock or timer is involved.
 */
#include "store/RefreshRhythm.h"

#include <QtTest>

class RefreshRhythmTest : public QObject
{
    Q_OBJECT

private slots:
    void retriesBackOffToTheTicker();
    void spacedDelay_data();
    void spacedDelay();
};

void RefreshRhythmTest::retriesBackOffToTheTicker()
{
    QList<qint64> delays;
    // Collects delays until the function returns no value. The wait doubles from 5 s to 40 s, and
    // the fifth failure gets none, which leaves the next attempt to the ticker.
    for (int failures = 1; const std::optional<qint64> delay = RefreshRhythm::retryDelayMs(failures); ++failures)
        delays << *delay;
    QCOMPARE(delays, (QList<qint64>{5'000, 10'000, 20'000, 40'000}));
    QVERIFY(!RefreshRhythm::retryDelayMs(0));
    for (const qint64 delay : delays) {
        QVERIFY(delay >= RefreshRhythm::fetchSpacingMs);
        QVERIFY(delay < RefreshRhythm::tickMs);
    }
}

void RefreshRhythmTest::spacedDelay_data()
{
    QTest::addColumn<qint64>("wanted");
    QTest::addColumn<qint64>("sincePrevious"); // -1: no fetch yet
    QTest::addColumn<qint64>("delay");

    QTest::newRow("first fetch, at once") << qint64(0) << qint64(-1) << qint64(0);
    QTest::newRow("at once, long after the last") << qint64(0) << qint64(60'000) << qint64(0);
    // The spacing is 5,000 ms and 1,000 have passed, so 4,000 remain.
    QTest::newRow("at once, just after the last") << qint64(0) << qint64(1'000) << qint64(4'000);
    QTest::newRow("at once, as the last began") << qint64(0) << qint64(0) << qint64(5'000);
    // Spacing alone would ask for 5,000 − 2,000 = 3,000 ms; the longer wanted delay wins.
    QTest::newRow("a retry, later than the spacing") << qint64(10'000) << qint64(2'000) << qint64(10'000);
    // A negative age is not put into the subtraction, which would give 5,000 + 30,000 = 35,000 ms
    // of waiting.
    QTest::newRow("previous fetch ahead of a clock set back") << qint64(0) << qint64(-30'000) << qint64(0);
}

void RefreshRhythmTest::spacedDelay()
{
    QFETCH(qint64, wanted);
    QFETCH(qint64, sincePrevious);
    QFETCH(qint64, delay);
    QCOMPARE(RefreshRhythm::spacedDelayMs(wanted, sincePrevious == -1 ? std::nullopt : std::optional(sincePrevious)),
             delay);
}

QTEST_GUILESS_MAIN(RefreshRhythmTest)
#include "tst_refreshrhythm.moc"
