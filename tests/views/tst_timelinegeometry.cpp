/*
 * Checks the timeline's layout as plain numbers, with no widget and no painting. Helpers turn
 * clock times on one fixed day into a record and an instant, pass them through
 * WorkTime::daySnapshot, and hand the snapshot to timelineGeometry with a label measurer of
 * constant width. The tests then compare rectangles, label centres and texts with positions worked
 * out from minutes since midnight. Two of them set one geometry against another: a moment later,
 * for the area to repaint, and at double scale, for proportional growth.
 */
#include "views/TimelineGeometry.h"

#include <QtTest>

#include <algorithm>
#include <utility>

namespace {

// The canvas width used unless a row narrows it. The axis takes all of it as long as the punch
// label fits.
constexpr double W = 428;

// Places a minute of the day on the axis, which runs from 08:30 (510) to 22:30 (1350), 840 minutes
// in all. For example, 12:30 is minute 750 and lands at 240 / 840 * 428, about 122.3. Minutes
// outside the window are not clamped here, so expected values must stay within it.
double x(double minute, double axisWidth = W)
{
    return (minute - 510) / 840 * axisWidth;
}

// The +08:00 offset is part of the text, so an instant parsed from it does not depend on the time
// zone of the machine running the tests.
QString at(const char *clock)
{
    return QStringLiteral("2024-05-06T%1+08:00").arg(QLatin1String(clock));
}

QDateTime instant(const char *clock)
{
    return QDateTime::fromString(at(clock), Qt::ISODate);
}

// Without a second clock time `last` stays unset, which stands for someone still at work; the
// geometry then counts up to the `now` of the snapshot.
AttendanceDay day(const char *first, const char *last = nullptr)
{
    AttendanceDay record{QStringLiteral("2024-05-06"), at(first)};
    if (last)
        record.last = at(last);
    return record;
}

// Every punch label measures `width` points.
TimelineGeometry geometry(const std::optional<AttendanceDay> &record, const char *now, double width = 80,
                          double canvasWidth = W, double scale = 1)
{
    // The measurer ignores the text it is given, so label placement depends on the width a test
    // picks and not on the fonts installed.
    return timelineGeometry(WorkTime::daySnapshot(record, instant(now)), canvasWidth, scale,
                            [width](const QString &) { return width; });
}

// The same picture, `factor` times as large.
TimelineGeometry enlarged(TimelineGeometry drawn, double factor)
{
    // Works on its own copy of the geometry. Only lengths and positions are multiplied; texts and
    // flags stay as they are. A new measure in the geometry has to be scaled here as well, or
    // growsWithTheText would compare it unscaled.
    const auto point = [factor](QPointF &p) { p *= factor; };
    const auto rect = [factor](QRectF &r) { r = QRectF(r.topLeft() * factor, r.size() * factor); };
    drawn.axisWidth *= factor;
    drawn.blockRadius *= factor;
    rect(drawn.track);
    for (TimelineGeometry::Band &band : drawn.breaks) {
        rect(band.rect);
        point(band.label.center);
    }
    for (QRectF &block : drawn.blocks)
        rect(block);
    for (QLineF &line : drawn.gridLines)
        line = QLineF(line.p1() * factor, line.p2() * factor);
    for (TimelineGeometry::Text &label : drawn.clockLabels)
        point(label.center);
    if (drawn.punchLabel) {
        point(drawn.punchLabel->text.center);
        rect(drawn.punchLabel->pill);
        rect(drawn.punchLabel->extent);
    }
    return drawn;
}

} // namespace

// Qt Test runs a slot once for each row that its namesake ending in _data adds;
// bareDayWithoutARecord has no such table and loops over its cases itself.
class TimelineGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void bareDayWithoutARecord();
    void blocksAndLabelPlacement_data();
    void blocksAndLabelPlacement();
    void labelPastTheRightEdgeCompressesTheAxis_data();
    void labelPastTheRightEdgeCompressesTheAxis();
    void changedAreaCoversWhatMoved_data();
    void changedAreaCoversWhatMoved();
    void spansInWords_data();
    void spansInWords();
    void growsWithTheText_data();
    void growsWithTheText();
};

void TimelineGeometryTest::bareDayWithoutARecord()
{
    // Three records that yield no punched time: none at all, a first punch that is not a time, and
    // a last punch earlier than the first. Each must leave the same empty axis, with neither block
    // nor punch label.
    for (const std::optional<AttendanceDay> &record :
         {std::optional<AttendanceDay>(), std::optional(AttendanceDay{"2024-05-06", QStringLiteral("garbled")}),
          std::optional(day("18:00:00", "09:00:00"))}) {
        const TimelineGeometry bare = geometry(record, "10:00:00");
        QCOMPARE(bare.axisWidth, W);
        QCOMPARE(bare.track, QRectF(0, 20, W, 24));
        QVERIFY(bare.blocks.isEmpty());
        QVERIFY(!bare.punchLabel);
        QCOMPARE(bare.breaks.size(), 2);
        QCOMPARE(bare.breaks[0].rect, QRectF(QPointF(x(750), 20), QPointF(x(840), 44)));
        QCOMPARE(bare.breaks[0].label.text, "休息");
        QCOMPARE(bare.breaks[0].label.center, QPointF(x(795), 32));
        // The evening break lasts 30 minutes, about 15 units at this width, and carries one
        // character where the 90-minute lunch break carries two.
        QCOMPARE(bare.breaks[1].label.text, "休");
        // One line for each full hour from 09:00 to 22:00: (1320 - 540) / 60 + 1 = 14. The axis
        // ends fall on half hours and get none.
        QCOMPARE(bare.gridLines.size(), 14);
        QCOMPARE(bare.gridLines.first(), QLineF(x(540), 20, x(540), 44));
        QCOMPARE(bare.gridLines.last(), QLineF(x(1320), 20, x(1320), 44));
        QStringList clocks;
        for (const auto &label : bare.clockLabels)
            clocks << label.text;
        QCOMPARE(clocks, (QStringList{"08:30", "12:30", "14:00", "18:30", "22:30"}));
        QCOMPARE(bare.clockLabels.first().center, QPointF(16, 7)); // pulled in from 0
        QCOMPARE(bare.clockLabels.last().center, QPointF(W - 16, 7));
        QCOMPARE(bare.clockLabels[1].center, QPointF(x(750), 7));
    }
    QCOMPARE(timelineAccessibleName(), "打卡时间轴，08:30至22:30。午休12:30至14:00，晚休18:30至19:00");
}

void TimelineGeometryTest::blocksAndLabelPlacement_data()
{
    QTest::addColumn<AttendanceDay>("record");
    QTest::addColumn<QString>("now");
    QTest::addColumn<double>("labelWidth");
    QTest::addColumn<QList<QPointF>>("blockMinutes");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<double>("labelCenterX"); // the pill starts 3 before the label text when not inside

    QTest::newRow("one short block, label after it")
        << day("09:00:00") << "10:00:00" << 80.0 << QList<QPointF>{{540, 600}} << false << x(600) + 6 + 40;
    // The blocks last 210 and 270 minutes, so the label goes to the second, about 138 wide. `now`
    // is later than the punch-out and must not lengthen anything.
    QTest::newRow("punched out, label in the longest block")
        << day("09:00:00", "18:30:00") << "20:00:00" << 80.0 << QList<QPointF>{{540, 750}, {840, 1110}} << true
        << (x(840) + x(1110)) / 2;
    // Both blocks last 90 minutes, about 46 units, so a label of 30 fits either and the tie goes
    // to the earlier. The usual 80 would not fit and would be placed after the blocks.
    QTest::newRow("equal blocks, label in the earlier")
        << day("11:00:00") << "15:30:00" << 30.0 << QList<QPointF>{{660, 750}, {840, 930}} << true
        << (x(660) + x(750)) / 2;
    // Both times precede 08:30, so no block is left and the label starts from the left end of the
    // axis.
    QTest::newRow("before the day window")
        << day("07:30:00") << "08:10:00" << 80.0 << QList<QPointF>{} << false << 0 + 6 + 40.0;
    // With no block to follow, the label starts from the first punch at 12:45 (765), not from
    // `now`.
    QTest::newRow("inside the lunch break")
        << day("12:45:00") << "13:30:00" << 80.0 << QList<QPointF>{} << false << x(765) + 6 + 40;
    // Work from 08:00 to 23:10 is cut to the axis, 510 to 1350, and split by both breaks into 240,
    // 270 and 210 minutes; the middle block holds the label.
    QTest::newRow("all three windows, until the end")
        << day("08:00:00") << "23:10:00" << 80.0 << QList<QPointF>{{510, 750}, {840, 1110}, {1140, 1350}} << true
        << (x(840) + x(1110)) / 2;
}

void TimelineGeometryTest::blocksAndLabelPlacement()
{
    QFETCH(AttendanceDay, record);
    QFETCH(QString, now);
    QFETCH(double, labelWidth);
    QFETCH(QList<QPointF>, blockMinutes);
    QFETCH(bool, inside);
    QFETCH(double, labelCenterX);

    const TimelineGeometry drawn = geometry(record, qPrintable(now), labelWidth);
    QCOMPARE(drawn.axisWidth, W);
    QCOMPARE(drawn.punchedOut, record.last.has_value());
    QCOMPARE(drawn.blocks.size(), blockMinutes.size());
    for (qsizetype i = 0; i < blockMinutes.size(); ++i)
        QCOMPARE(drawn.blocks[i], QRectF(QPointF(x(blockMinutes[i].x()), 20), QPointF(x(blockMinutes[i].y()), 44)));
    QVERIFY(drawn.punchLabel);
    // The date and the T take 11 characters, so mid(11, 8) is the clock time with seconds. The
    // label ends with the last punch if there is one, otherwise with `now`.
    QCOMPARE(drawn.punchLabel->text.text,
             record.first->mid(11, 8) + QChar(0x2013) + (record.last ? record.last->mid(11, 8) : now));
    QCOMPARE(drawn.punchLabel->inside, inside);
    QCOMPARE(drawn.punchLabel->text.center, QPointF(labelCenterX, 32));
    if (!inside)
        QCOMPARE(drawn.punchLabel->pill, QRectF(labelCenterX - labelWidth / 2 - 3, 23, labelWidth + 6, 18));
}

void TimelineGeometryTest::labelPastTheRightEdgeCompressesTheAxis_data()
{
    QTest::addColumn<double>("canvasWidth");
    QTest::addColumn<double>("axisWidth");

    // The label must fit after the last block, which ends at 21:50, 800 of the 840 minutes along.
    // It needs 6 before the text, 80 for the text and 3 for the rest of the pill, leaving 200 - 89
    // = 111 for those 800 minutes: an axis of 116.55.
    QTest::newRow("narrow canvas") << 200.0 << (200.0 - 80 - 9) / (800.0 / 840);
    // Here 50 - 89 is negative, so the axis stops at its least width of 1 instead of turning
    // negative.
    QTest::newRow("narrower than the label") << 50.0 << 1.0;
}

void TimelineGeometryTest::labelPastTheRightEdgeCompressesTheAxis()
{
    QFETCH(double, canvasWidth);
    QFETCH(double, axisWidth);

    const TimelineGeometry drawn = geometry(day("09:00:00", "21:50:00"), "22:00:00", 80, canvasWidth);
    QCOMPARE(drawn.axisWidth, axisWidth);
    QCOMPARE(drawn.track.width(), axisWidth);
    QVERIFY(!drawn.punchLabel->inside);
    QCOMPARE(drawn.blocks.last().right(), x(1310, axisWidth));
    // At the least width the label cannot fit, so only the other row can ask that it end exactly
    // at the canvas edge.
    if (axisWidth > 1)
        QCOMPARE(x(1310, axisWidth) + 80 + 9, canvasWidth);
    QCOMPARE(drawn.clockLabels.last().center.x(), axisWidth - 16);
}

void TimelineGeometryTest::changedAreaCoversWhatMoved_data()
{
    QTest::addColumn<AttendanceDay>("before");
    QTest::addColumn<AttendanceDay>("after");
    QTest::addColumn<QString>("thenClock");
    QTest::addColumn<QString>("nowClock");
    QTest::addColumn<double>("canvasWidth");
    QTest::addColumn<bool>("partial");

    // One second moves the block's edge by 428 / 840 / 60, less than a hundredth of a unit, and
    // the label after it moves along.
    QTest::newRow("a second at work, label after the block") << day("09:00:00") << day("09:00:00") << "10:00:00"
                                                             << "10:00:01" << W << true;
    // The label sits in the morning block while the afternoon block grows, so the area has to span
    // two separate places.
    QTest::newRow("a second at work, label in the morning block") << day("09:00:00") << day("09:00:00") << "15:00:00"
                                                                  << "15:00:01" << W << true;
    QTest::newRow("a second in the lunch break") << day("09:00:00") << day("09:00:00") << "13:00:00"
                                                 << "13:00:01" << W << true;
    // The number of blocks goes from one to two, and no partial area is given.
    QTest::newRow("a new block after the break") << day("09:00:00") << day("09:00:00") << "13:59:59"
                                                 << "14:00:01" << W << false;
    // The blocks end at 18:00 both times; what differs is that the day is now punched out, which
    // also rules out a partial area.
    QTest::newRow("punched out") << day("09:00:00") << day("09:00:00", "18:00:00") << "18:00:00"
                                 << "18:00:01" << W << false;
    // The axis shrinks as the last block's end advances, so everything placed along it shifts and
    // no partial area would do.
    QTest::newRow("a second with the axis compressed") << day("09:00:00") << day("09:00:00") << "22:00:00"
                                                       << "22:00:01" << 200.0 << false;
}

void TimelineGeometryTest::changedAreaCoversWhatMoved()
{
    QFETCH(AttendanceDay, before);
    QFETCH(AttendanceDay, after);
    QFETCH(QString, thenClock);
    QFETCH(QString, nowClock);
    QFETCH(double, canvasWidth);
    QFETCH(bool, partial);

    const TimelineGeometry then = geometry(before, qPrintable(thenClock), 80, canvasWidth);
    const TimelineGeometry now = geometry(after, qPrintable(nowClock), 80, canvasWidth);
    // Guards the rows themselves: a pair of equal pictures would prove nothing about the area.
    QVERIFY(then != now);
    const std::optional<QRectF> area = timelineChangedArea(then, now);
    QCOMPARE(area.has_value(), partial);
    if (!area)
        return;
    // Each block edge that moved is inside, with the rounded corners on both of its places and all between.
    for (qsizetype i = 0; i < then.blocks.size(); ++i) {
        // Indexing both lists alike relies on a partial area being given only when the block
        // counts match, as they do in the rows that expect one.
        const QRectF &was = then.blocks[i];
        const QRectF &is = now.blocks[i];
        const double r = now.blockRadius;
        for (const auto &[from, to] : {std::pair(was.left(), is.left()), std::pair(was.right(), is.right())}) {
            if (from != to)
                QVERIFY(area->contains(
                    QRectF(QPointF(std::min(from, to) - r, was.top()), QPointF(std::max(from, to) + r, was.bottom()))
                        .intersected(was | is)));
        }
    }
    // Both extents count: the old label has to be erased and the new one drawn.
    QVERIFY(area->contains(then.punchLabel->extent | now.punchLabel->extent));
    // The label's text lies within what it covers, the pill too when it follows the blocks.
    for (const TimelineGeometry &drawn : {then, now}) {
        const TimelineGeometry::PunchLabel &label = *drawn.punchLabel;
        QVERIFY(label.extent.contains(QRectF(label.text.center.x() - 40, 20, 80, 24)));
        if (!label.inside)
            QVERIFY(label.extent.contains(label.pill));
    }
    // Most of the track is left alone.
    QVERIFY(area->width() < canvasWidth / 2);
}

void TimelineGeometryTest::spansInWords_data()
{
    QTest::addColumn<std::optional<AttendanceDay>>("record");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("description");

    QTest::newRow("no record") << std::optional<AttendanceDay>() << "10:00:00"
                               << "没有已打卡时段";
    QTest::newRow("before the day starts") << std::optional(day("08:00:00")) << "08:10:00"
                                           << "没有已打卡时段";
    // Seconds are dropped, not rounded: 11:02:59 reads 11:02.
    QTest::newRow("at work, morning") << std::optional(day("08:56:10")) << "11:02:59"
                                      << "已打卡时段 08:56–11:02";
    QTest::newRow("across lunch") << std::optional(day("08:56:00")) << "16:20:00"
                                  << "已打卡时段 08:56–12:30、14:00–16:20";
    // The spans leave out both breaks and end at the last punch, 20:00, although `now` is 23:00.
    QTest::newRow("punched out, evening") << std::optional(day("09:00:00", "20:00:00")) << "23:00:00"
                                          << "已打卡时段 09:00–12:30、14:00–18:30、19:00–20:00";
}

void TimelineGeometryTest::spansInWords()
{
    QFETCH(std::optional<AttendanceDay>, record);
    QFETCH(QString, now);
    QFETCH(QString, description);
    QCOMPARE(geometry(record, qPrintable(now)).description, description);
}

void TimelineGeometryTest::growsWithTheText_data()
{
    QTest::addColumn<std::optional<AttendanceDay>>("record");
    QTest::addColumn<QString>("now");
    QTest::addColumn<double>("canvasWidth");

    QTest::newRow("no record") << std::optional<AttendanceDay>() << "10:00:00" << W;
    QTest::newRow("label after the block") << std::optional(day("09:00:00")) << "10:00:00" << W;
    QTest::newRow("label in a block") << std::optional(day("09:00:00", "18:30:00")) << "20:00:00" << W;
    QTest::newRow("axis compressed") << std::optional(day("09:00:00", "21:50:00")) << "22:00:00" << 200.0;
}

void TimelineGeometryTest::growsWithTheText()
{
    // At twice the text size, on a canvas twice as wide and with a label twice as long, every measure is
    // twice what it was: no height, inset or gap stays behind at its size in pixels.
    QFETCH(std::optional<AttendanceDay>, record);
    QFETCH(QString, now);
    QFETCH(double, canvasWidth);
    const TimelineGeometry grown = geometry(record, qPrintable(now), 160, 2 * canvasWidth, 2);
    // Doubling is exact in binary floating point, so the factor 2 adds no rounding error of its
    // own to the comparison.
    QVERIFY(grown == enlarged(geometry(record, qPrintable(now), 80, canvasWidth), 2));
    QVERIFY(grown.track.bottom() <= TimelineGeometry::height * 2);
}

// No GUI application is started, which suffices because label widths come from the fixed measurer
// and no font is needed.
QTEST_GUILESS_MAIN(TimelineGeometryTest)
#include "tst_timelinegeometry.moc"
