#include "app/AttendanceMenuBarApp.h"
#include "app/PanelWindow.h"
#include "app/SingleInstance.h"
#include "platform/secrets/Keychain.h"
#include "support/PanelSignIn.h"
#include "support/StandinProcess.h"
#include "support/StatusWatcherProcess.h"
#include "support/TestEnvironment.h"
#include "support/X11Windows.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <algorithm>

// The panel on a laptop with a second screen docked: two monitors side by side on the X server's one
// wide screen, the left one on its output and the right one free. The test has an X server of its own
// (tests/support/own-display, 2560x800), as it plugs and unplugs monitors.
class ManyScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void panelStaysOnTheItemsMonitorAsItGrows_data();
    void panelStaysOnTheItemsMonitorAsItGrows();
    void panelLeavesAMonitorThatGoesAway();
    void panelStaysWholeAsMonitorsChange_data();
    void panelStaysWholeAsMonitorsChange();

private:
    // The signed-out tray program, its panel opened by a click on the item at `item`, whole on a screen.
    std::unique_ptr<AttendanceMenuBarApp> openedAt(const QPoint &item);
    void signIn(AttendanceMenuBarApp &app);

    TestEnvironment m_environment;
    Keychain m_keychain;
    StandinProcess m_standin;
    std::unique_ptr<StatusWatcherProcess> m_watcher;
};

namespace {

const QRect left(0, 0, 1280, 800);
const QRect right(1280, 0, 1280, 800);

bool randr(const QStringList &arguments)
{
    QProcess xrandr;
    xrandr.setProcessChannelMode(QProcess::ForwardedErrorChannel); // its chatter on stdout is dropped
    xrandr.start(QStringLiteral("xrandr"), arguments);
    return xrandr.waitForFinished(10000) && xrandr.exitStatus() == QProcess::NormalExit && xrandr.exitCode() == 0;
}

// xrandr's call for a monitor at about 96 dpi; `output` is "screen" for the one on the X server's
// output, "none" for one free of it. Xvfb does not redefine a monitor in place: it goes first.
QStringList setMonitor(const QString &name, const QRect &area, const QString &output)
{
    const auto millimetres = [](int pixels) { return pixels * 254 / 960; };
    return {"--setmonitor", name,
            QStringLiteral("%1/%2x%3/%4+%5+%6")
                .arg(area.width())
                .arg(millimetres(area.width()))
                .arg(area.height())
                .arg(millimetres(area.height()))
                .arg(area.x())
                .arg(area.y()),
            output};
}

QStringList dropMonitor(const QString &name)
{
    return {"--delmonitor", name};
}

// The monitors as the program sees them, left to right.
QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->geometry();
    std::sort(areas.begin(), areas.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
    return areas;
}

QRect placedAt(const PanelWindow &panel)
{
    return windowGeometry(quint32(panel.winId()));
}

// As the X server has it: the whole panel on that monitor.
bool wholeOn(const PanelWindow &panel, const QRect &monitor)
{
    const QRect at = placedAt(panel);
    return at.size() == panel.size() && monitor.contains(at);
}

bool wholeOnAScreen(const PanelWindow &panel)
{
    const QList<QRect> areas = screenAreas();
    return std::any_of(areas.begin(), areas.end(), [&](const QRect &area) { return wholeOn(panel, area); });
}

QString described(const QRect &area)
{
    return QStringLiteral("%1,%2 %3x%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
}

} // namespace

void ManyScreensTest::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty(),
             "xrandr is not installed; see scripts/install-deps");
    QVERIFY(m_standin.isRunning());
    m_environment.writeSettings(
        {{"dyx.service.host", m_standin.host()}, {"dyx.service.caCertificates", m_standin.caPath()}});
}

void ManyScreensTest::init()
{
    QVERIFY(randr(setMonitor("L", left, "screen")));
    QVERIFY(randr(setMonitor("R", right, "none")));
    QTRY_COMPARE(screenAreas(), (QList<QRect>{left, right}));
    m_watcher = std::make_unique<StatusWatcherProcess>();
    QVERIFY(m_watcher->start());
    QCoro::waitFor(m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount));
}

void ManyScreensTest::cleanup()
{
    m_watcher.reset();
    QDBusConnection::sessionBus().unregisterService(SingleInstance::busName());
    randr(dropMonitor("R"));
    randr(dropMonitor("L"));
    QTRY_COMPARE(QGuiApplication::screens().size(), 1);
}

std::unique_ptr<AttendanceMenuBarApp> ManyScreensTest::openedAt(const QPoint &item)
{
    auto app = std::make_unique<AttendanceMenuBarApp>(m_keychain);
    app->store().setClock([] { return QDateTime::fromString(QStringLiteral("2024-05-06T08:00:00Z"), Qt::ISODate); });
    if (m_watcher->waitForEvent("registered").isEmpty())
        qWarning("the status item was not registered");
    QCursor::setPos(item);
    m_watcher->activate(item.x(), item.y());
    if (!QTest::qWaitFor([&] { return app->panel().isVisible() && wholeOnAScreen(app->panel()); }))
        qWarning("the panel did not open whole on a screen");
    return app;
}

void ManyScreensTest::signIn(AttendanceMenuBarApp &app)
{
    PanelWindow &panel = app.panel();
    const QSize signedOut = panel.size();
    QVERIFY(signInThroughTheForm(panel, app.store(), m_standin));
    QTRY_VERIFY(panel.width() > signedOut.width() && panel.height() > signedOut.height());
}

void ManyScreensTest::panelStaysOnTheItemsMonitorAsItGrows_data()
{
    QTest::addColumn<QPoint>("item");
    QTest::addColumn<QRect>("monitor");
    // Near the edge the monitors share, the panel must not spill over onto the other one.
    QTest::newRow("left monitor, by the edge to the right one") << QPoint(1270, 10) << left;
    QTest::newRow("right monitor, by the edge to the left one") << QPoint(1290, 10) << right;
    QTest::newRow("right monitor, top right") << QPoint(2550, 10) << right;
    QTest::newRow("right monitor, bottom right") << QPoint(2550, 790) << right;
}

void ManyScreensTest::panelStaysOnTheItemsMonitorAsItGrows()
{
    QFETCH(QPoint, item);
    QFETCH(QRect, monitor);
    const auto app = openedAt(item);
    PanelWindow &panel = app->panel();
    QVERIFY2(QTest::qWaitFor([&] { return wholeOn(panel, monitor); }), qPrintable(described(placedAt(panel))));

    signIn(*app); // wider and taller
    const auto byTheItem = [&] {
        const QRect at = placedAt(panel);
        return wholeOn(panel, monitor) && at.left() <= item.x() && item.x() <= at.right();
    };
    QVERIFY2(QTest::qWaitFor(byTheItem), qPrintable(described(placedAt(panel))));
    QVERIFY(panel.isVisible());
}

void ManyScreensTest::panelLeavesAMonitorThatGoesAway()
{
    const auto app = openedAt(QPoint(2550, 10));
    PanelWindow &panel = app->panel();
    QTRY_VERIFY(wholeOn(panel, right));

    QVERIFY(randr(dropMonitor("R"))); // undocked while the panel is open
    QTRY_COMPARE(screenAreas(), QList<QRect>{left});
    QVERIFY2(QTest::qWaitFor([&] { return wholeOn(panel, left); }), qPrintable(described(placedAt(panel))));
    QVERIFY(panel.isVisible());

    // Growing there, it stays on the monitor that is left.
    signIn(*app);
    QVERIFY2(QTest::qWaitFor([&] { return wholeOn(panel, left); }), qPrintable(described(placedAt(panel))));
}

void ManyScreensTest::panelStaysWholeAsMonitorsChange_data()
{
    QTest::addColumn<QPoint>("item");
    QTest::addColumn<QList<QStringList>>("before"); // xrandr's calls before the panel opens
    QTest::addColumn<QList<QStringList>>("change"); // and while it is open
    QTest::addColumn<QList<QRect>>("monitors");     // as they are after that
    QTest::addColumn<bool>("staysPut");             // the panel keeps its place to the pixel

    const QRect smallRight(1280, 0, 1024, 768);
    const QList<QStringList> lowerRight{dropMonitor("R"), setMonitor("R", smallRight, "none")};
    QTest::newRow("a monitor plugged in beside it")
        << QPoint(1270, 10) << QList<QStringList>{dropMonitor("R")}
        << QList<QStringList>{setMonitor("R", right, "none")} << QList<QRect>{left, right} << true;
    QTest::newRow("the other monitor at a lower resolution")
        << QPoint(1270, 10) << QList<QStringList>{} << lowerRight << QList<QRect>{left, smallRight} << true;
    QTest::newRow("its monitor at a lower resolution, the item now off it")
        << QPoint(2550, 10) << QList<QStringList>{} << lowerRight << QList<QRect>{left, smallRight} << false;
    QTest::newRow("the monitors swapped")
        << QPoint(2550, 10) << QList<QStringList>{}
        << QList<QStringList>{dropMonitor("R"), dropMonitor("L"), setMonitor("R", left, "none"),
                              setMonitor("L", right, "screen")}
        << QList<QRect>{left, right} << false;
}

void ManyScreensTest::panelStaysWholeAsMonitorsChange()
{
    QFETCH(QPoint, item);
    QFETCH(QList<QStringList>, before);
    QFETCH(QList<QStringList>, change);
    QFETCH(QList<QRect>, monitors);
    QFETCH(bool, staysPut);
    for (const QStringList &call : before)
        QVERIFY(randr(call));
    const auto app = openedAt(item);
    PanelWindow &panel = app->panel();
    QVERIFY(wholeOnAScreen(panel));
    const QRect placed = placedAt(panel);

    for (const QStringList &call : change) {
        QVERIFY(randr(call));
        // One step at a time, as display settings take them: a monitor dropped and set again at once
        // reaches Qt 6.4 as no change at all.
        QTest::qWait(500);
    }
    QTRY_COMPARE(screenAreas(), monitors);
    QVERIFY2(QTest::qWaitFor([&] { return wholeOnAScreen(panel); }), qPrintable(described(placedAt(panel))));
    QVERIFY(panel.isVisible());
    if (staysPut)
        QCOMPARE(placedAt(panel), placed);
}

QTEST_MAIN(ManyScreensTest)
#include "tst_manyscreens.moc"
