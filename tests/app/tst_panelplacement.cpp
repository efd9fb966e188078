#include "app/PanelPlacement.h"

#include <QtTest>

Q_DECLARE_METATYPE(PanelOpening)
Q_DECLARE_METATYPE(StatusAreaCorner)
Q_DECLARE_METATYPE(ScaledScreen)

class PanelPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void panelStaysWholeOnTheScreenAndAttached_data();
    void panelStaysWholeOnTheScreenAndAttached();
    void reportedPointInProgramPixels_data();
    void reportedPointInProgramPixels();
    void statusAreaCornerOfDesktop_data();
    void statusAreaCornerOfDesktop();
};

namespace {

const QRect screen(0, 0, 1920, 1080);
const QSize signedOut(380, 300);
const QSize signedIn(480, 640);

PanelOpening at(QPoint point)
{
    return {point, point};
}

} // namespace

void PanelPlacementTest::panelStaysWholeOnTheScreenAndAttached_data()
{
    QTest::addColumn<PanelOpening>("opening");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QPoint>("position");

    // A 1920×1080 screen; 6 pixels between the panel and its item or the screen's edge.
    QTest::newRow("top, middle") << at({1000, 16}) << signedIn << QPoint(760, 22);
    QTest::newRow("top, left corner") << at({5, 16}) << signedIn << QPoint(6, 22);
    QTest::newRow("top right, signed out") << at({1910, 16}) << signedOut << QPoint(1920 - 6 - 380, 22);
    QTest::newRow("top right, grown by signing in") << at({1910, 16}) << signedIn << QPoint(1920 - 6 - 480, 22);
    QTest::newRow("bottom right, signed out")
        << at({1910, 1064}) << signedOut << QPoint(1920 - 6 - 380, 1064 - 6 - 300);
    QTest::newRow("bottom right, grown by signing in")
        << at({1910, 1064}) << signedIn << QPoint(1920 - 6 - 480, 1064 - 6 - 640);
    QTest::newRow("taller than the room above the item") << at({1000, 600}) << signedIn << QPoint(760, 6);
    QTest::newRow("click below the screen") << at({1000, 2000}) << signedIn << QPoint(760, 1080 - 6 - 640);
    QTest::newRow("top, screen shorter than the panel") << at({1000, 16}) << QSize(480, 1080) << QPoint(760, 6);
    QTest::newRow("bottom, screen shorter than the panel") << at({1000, 1064}) << QSize(480, 1080) << QPoint(760, 6);

    // Which point the panel hangs from.
    QTest::newRow("no reported point") << PanelOpening{std::nullopt, QPoint(1000, 16)} << signedIn << QPoint(760, 22);
    QTest::newRow("reported point near the pointer")
        << PanelOpening{QPoint(1000 - reportedPointNearPointer, 16), QPoint(1000, 16)} << signedIn
        << QPoint(1000 - reportedPointNearPointer - 240, 22);
    QTest::newRow("reported point just too far from the pointer")
        << PanelOpening{QPoint(1000 - reportedPointNearPointer - 1, 16), QPoint(1000, 16)} << signedIn
        << QPoint(760, 22);
    QTest::newRow("applet-relative point, item top right")
        << PanelOpening{QPoint(0, 25), QPoint(1900, 12)} << signedIn << QPoint(1920 - 6 - 480, 18);
    QTest::newRow("applet-relative point, item bottom right")
        << PanelOpening{QPoint(0, 25), QPoint(1900, 1068)} << signedIn << QPoint(1920 - 6 - 480, 1068 - 6 - 640);

    // Opened away from the item: from the screen's edge nearest the pointer.
    QTest::newRow("from the item's menu, under a top panel")
        << PanelOpening{std::nullopt, QPoint(1000, 60), false} << signedIn << QPoint(760, 6);
    QTest::newRow("from the item's menu, over a bottom panel")
        << PanelOpening{std::nullopt, QPoint(1000, 800), false} << signedIn << QPoint(760, 1080 - 6 - 640);

    // A pointer that cannot be told (an X11 program on a Wayland desktop): the status area's word holds,
    // however far it is from where the pointer was last seen.
    QTest::newRow("pointer unknown, reported point top right")
        << PanelOpening{QPoint(1090, 16), std::nullopt} << signedIn << QPoint(1090 - 240, 22);
    QTest::newRow("pointer unknown, from the menu, the item's last point")
        << PanelOpening{QPoint(1090, 16), std::nullopt, false} << signedIn << QPoint(1090 - 240, 22);
    QTest::newRow("nothing known, status area top right")
        << PanelOpening{std::nullopt, std::nullopt, false} << signedIn << QPoint(1920 - 6 - 480, 6);
    QTest::newRow("nothing known, status area bottom right")
        << PanelOpening{std::nullopt, std::nullopt, false, StatusAreaCorner::BottomRight} << signedIn
        << QPoint(1920 - 6 - 480, 1080 - 6 - 640);
}

void PanelPlacementTest::panelStaysWholeOnTheScreenAndAttached()
{
    QFETCH(PanelOpening, opening);
    QFETCH(QSize, panel);
    QFETCH(QPoint, position);
    panel = panel.boundedTo(panelMaximumSize(screen)); // beyond it, the panel's content scrolls
    QCOMPARE(panelPosition(screen, opening, panel), position);
    QVERIFY(screen.contains(QRect(position, panel)));
}

void PanelPlacementTest::reportedPointInProgramPixels_data()
{
    QTest::addColumn<QList<ScaledScreen>>("screens");
    QTest::addColumn<QPoint>("reported");
    QTest::addColumn<QPoint>("point");

    const QList<ScaledScreen> single{{QRect(0, 0, 1280, 800), 2}}; // a 2560×1600 screen at 200 %
    QTest::newRow("unscaled") << QList<ScaledScreen>{{QRect(0, 0, 1920, 1080), 1}} << QPoint(1900, 10)
                              << QPoint(1900, 10);
    QTest::newRow("200 %, item at the left") << single << QPoint(1200, 32) << QPoint(600, 16);
    QTest::newRow("200 %, item at the right") << single << QPoint(2230, 32) << QPoint(1115, 16);
    QTest::newRow("125 %") << QList<ScaledScreen>{{QRect(0, 0, 1536, 864), 1.25}} << QPoint(1900, 20)
                           << QPoint(1520, 16);
    // A second screen at 100 % right of a 200 % one keeps its own origin.
    const QList<ScaledScreen> mixed{{QRect(0, 0, 1280, 800), 2}, {QRect(2560, 0, 1920, 1080), 1}};
    QTest::newRow("second screen") << mixed << QPoint(4000, 10) << QPoint(4000, 10);
    QTest::newRow("first of two") << mixed << QPoint(2000, 10) << QPoint(1000, 5);
    QTest::newRow("on no screen") << single << QPoint(3000, 10) << QPoint(3000, 10);
}

void PanelPlacementTest::reportedPointInProgramPixels()
{
    QFETCH(QList<ScaledScreen>, screens);
    QFETCH(QPoint, reported);
    QFETCH(QPoint, point);
    QCOMPARE(fromDisplayPixels(reported, screens), point);
}

void PanelPlacementTest::statusAreaCornerOfDesktop_data()
{
    QTest::addColumn<QString>("currentDesktop");
    QTest::addColumn<StatusAreaCorner>("corner");

    QTest::newRow("GNOME") << "GNOME" << StatusAreaCorner::TopRight;
    QTest::newRow("Ubuntu's GNOME") << "ubuntu:GNOME" << StatusAreaCorner::TopRight;
    QTest::newRow("KDE Plasma") << "KDE" << StatusAreaCorner::BottomRight;
    QTest::newRow("KDE named second") << "X-Custom:KDE" << StatusAreaCorner::BottomRight;
    QTest::newRow("sway") << "sway" << StatusAreaCorner::TopRight;
    QTest::newRow("unknown") << "" << StatusAreaCorner::TopRight;
    QTest::newRow("a name that only contains KDE") << "NotKDEish" << StatusAreaCorner::TopRight;
}

void PanelPlacementTest::statusAreaCornerOfDesktop()
{
    QFETCH(QString, currentDesktop);
    QFETCH(StatusAreaCorner, corner);
    QCOMPARE(statusAreaCorner(currentDesktop), corner);
}

QTEST_GUILESS_MAIN(PanelPlacementTest)
#include "tst_panelplacement.moc"
