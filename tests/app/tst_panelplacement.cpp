#include "app/PanelPlacement.h"

#include <QtTest>

Q_DECLARE_METATYPE(PanelOpening)
Q_DECLARE_METATYPE(StatusAreaCorner)
Q_DECLARE_METATYPE(ScaledScreen)
Q_DECLARE_METATYPE(CompositorOutput)

class PanelPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void panelStaysWholeOnTheScreenAndAttached_data();
    void panelStaysWholeOnTheScreenAndAttached();
    void reportedPointInProgramPixels_data();
    void reportedPointInProgramPixels();
    void statusAreaOfDesktop_data();
    void statusAreaOfDesktop();
};

namespace {

const QRect screen(0, 0, 1920, 1080);
const QSize signedOut(380, 300);
const QSize signedIn(480, 640);

// Reported point and pointer agree, so these rows don't depend on which of the two is chosen.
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
    QTest::addColumn<QList<CompositorOutput>>("outputs");
    QTest::addColumn<QPoint>("reported");
    QTest::addColumn<QPoint>("point");

    // Without word from a Wayland compositor, each screen's own ratio.
    const QList<CompositorOutput> none;
    const QList<ScaledScreen> single{{QRect(0, 0, 1280, 800), 2}}; // a 2560×1600 screen at 200 %
    QTest::newRow("unscaled") << QList<ScaledScreen>{{QRect(0, 0, 1920, 1080), 1}} << none << QPoint(1900, 10)
                              << QPoint(1900, 10);
    QTest::newRow("200 %, item at the left") << single << none << QPoint(1200, 32) << QPoint(600, 16);
    QTest::newRow("200 %, item at the right") << single << none << QPoint(2230, 32) << QPoint(1115, 16);
    QTest::newRow("125 %") << QList<ScaledScreen>{{QRect(0, 0, 1536, 864), 1.25}} << none << QPoint(1900, 20)
                           << QPoint(1520, 16);
    // A second screen at 100 % right of a 200 % one keeps its own origin.
    const QList<ScaledScreen> mixed{{QRect(0, 0, 1280, 800), 2}, {QRect(2560, 0, 1920, 1080), 1}};
    QTest::newRow("second screen") << mixed << none << QPoint(4000, 10) << QPoint(4000, 10);
    QTest::newRow("first of two") << mixed << none << QPoint(2000, 10) << QPoint(1000, 5);
    QTest::newRow("on no screen") << single << none << QPoint(3000, 10) << QPoint(3000, 10);

    // KDE Plasma scaling X11 programs itself: XWayland's screen has the output's logical size at a ratio of
    // 1, and the status area counts the output's device pixels.
    const QList<CompositorOutput> output200{{QPoint(0, 0), QSize(2560, 1600)}};
    const QList<ScaledScreen> logical{{QRect(0, 0, 1280, 800), 1}};
    QTest::newRow("KDE 200 %, item bottom right") << logical << output200 << QPoint(2152, 1554) << QPoint(1076, 777);
    QTest::newRow("KDE 125 %") << QList<ScaledScreen>{{QRect(0, 0, 1536, 864), 1}}
                               << QList<CompositorOutput>{{QPoint(0, 0), QSize(1920, 1080)}} << QPoint(1900, 1060)
                               << QPoint(1520, 848);
    // Where XWayland's screen has all the device pixels and the program scales them by 2 itself, the
    // outputs change nothing.
    QTest::newRow("device pixels, 200 %") << single << output200 << QPoint(2230, 32) << QPoint(1115, 16);
    // Two outputs, each scaled as its own: KDE lays them out logically, XWayland in device pixels by those.
    const QList<ScaledScreen> kdeTwo{{QRect(0, 0, 1280, 800), 1}, {QRect(1280, 0, 1920, 1080), 1}};
    const QList<CompositorOutput> kdeOutputs{{QPoint(0, 0), QSize(2560, 1600)}, {QPoint(1280, 0), QSize(1920, 1080)}};
    QTest::newRow("KDE, 200 % of two") << kdeTwo << kdeOutputs << QPoint(2152, 1554) << QPoint(1076, 777);
    QTest::newRow("KDE, 100 % of two") << kdeTwo << kdeOutputs << QPoint(3000, 1060) << QPoint(3000, 1060);
    const QList<ScaledScreen> deviceTwo{{QRect(0, 0, 1280, 800), 2}, {QRect(2560, 0, 960, 540), 2}};
    const QList<CompositorOutput> deviceOutputs{{QPoint(0, 0), QSize(2560, 1600)},
                                                {QPoint(2560, 0), QSize(1920, 1080)}};
    QTest::newRow("device pixels, second of two") << deviceTwo << deviceOutputs << QPoint(4000, 10) << QPoint(3280, 5);
    QTest::newRow("device pixels, first of two") << deviceTwo << deviceOutputs << QPoint(2230, 32) << QPoint(1115, 16);
    // An output at no screen's place says nothing of any screen.
    QTest::newRow("output elsewhere") << logical << QList<CompositorOutput>{{QPoint(1280, 0), QSize(2560, 1600)}}
                                      << QPoint(1000, 700) << QPoint(1000, 700);
}

void PanelPlacementTest::reportedPointInProgramPixels()
{
    QFETCH(QList<ScaledScreen>, screens);
    QFETCH(QList<CompositorOutput>, outputs);
    QFETCH(QPoint, reported);
    QFETCH(QPoint, point);
    QCOMPARE(fromDisplayPixels(reported, scaledAsOutputs(screens, outputs)), point);
}

void PanelPlacementTest::statusAreaOfDesktop_data()
{
    QTest::addColumn<QString>("currentDesktop");
    QTest::addColumn<StatusAreaCorner>("corner");
    QTest::addColumn<bool>("outputPixels"); // its clicks counted in the compositor's device pixels

    QTest::newRow("GNOME") << "GNOME" << StatusAreaCorner::TopRight << false;
    QTest::newRow("Ubuntu's GNOME") << "ubuntu:GNOME" << StatusAreaCorner::TopRight << false;
    QTest::newRow("KDE Plasma") << "KDE" << StatusAreaCorner::BottomRight << true;
    QTest::newRow("KDE named second") << "X-Custom:KDE" << StatusAreaCorner::BottomRight << true;
    QTest::newRow("sway") << "sway" << StatusAreaCorner::TopRight << false;
    QTest::newRow("unknown") << "" << StatusAreaCorner::TopRight << false;
    QTest::newRow("a name that only contains KDE") << "NotKDEish" << StatusAreaCorner::TopRight << false;
}

void PanelPlacementTest::statusAreaOfDesktop()
{
    QFETCH(QString, currentDesktop);
    QFETCH(StatusAreaCorner, corner);
    QFETCH(bool, outputPixels);
    QCOMPARE(statusAreaCorner(currentDesktop), corner);
    QCOMPARE(reportsInOutputPixels(currentDesktop), outputPixels);
}

QTEST_GUILESS_MAIN(PanelPlacementTest)
#include "tst_panelplacement.moc"
