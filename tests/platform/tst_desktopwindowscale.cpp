/*
 * Calls DesktopWindowScale::follow() with and without an XSettings manager and checks the flag it
 * returns and the scale variable it leaves. A test that needs settings starts its own manager and
 * sends them with publish() before the call. The environment belongs to the whole process, so
 * init() and cleanup() bring it to a known state around each row.
 */
#include "platform/look/DesktopWindowScale.h"
#include "platform/look/WindowScaleChoice.h"
#include "platform/session/QtPlatform.h"
#include "support/XSettingsManager.h"
#include "support/XSettingsWriter.h"

#include <QtTest>

// The window scale read from the test's X server before any Qt application is made, as the tray program
// and the web sign-in window start: told to Qt in the environment where Qt on X11 would miss it, and
// kept from the programs started afterwards. Without a settings daemon, or after it ended, nothing is
// told and nothing waits.
class DesktopWindowScaleTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void withoutManager();
    void fromTheManager_data();
    void fromTheManager();
    void afterTheManagerEnded();
};

namespace {

using Settings = QList<std::pair<QByteArray, QVariant>>;

const char *const scaleVariable = qtScaleFactorVariable;
const char *const platformVariable = QtPlatform::choiceVariable;

// Xft/DPI counts in 1024ths of a dot per inch, so this is a plain 96 DPI beside a window factor of
// 2.
const Settings xfce2x{{"Gdk/WindowScalingFactor", 2}, {"Xft/DPI", 96 * 1024}};

bool publish(XSettingsManager &manager, const Settings &settings)
{
    // The blob is binary, so it travels as hex digits inside a text value.
    return manager.send({{"blob", QString::fromLatin1(XSettingsWriter().blob(settings).toHex())}});
}

} // namespace

void DesktopWindowScaleTest::init()
{
    // A test run from a Wayland session has to give the same results as one from an X11 session.
    qputenv("XDG_SESSION_TYPE", "x11");
    qunsetenv("WAYLAND_DISPLAY");
}

// Qt Test calls this after a failed row too. A scale left behind would look like the user's own in
// the next row.
void DesktopWindowScaleTest::cleanup()
{
    qunsetenv(scaleVariable);
    qunsetenv(platformVariable);
}

void DesktopWindowScaleTest::withoutManager()
{
    QVERIFY(!DesktopWindowScale::follow());
    QVERIFY(!qEnvironmentVariableIsSet(scaleVariable));
}

void DesktopWindowScaleTest::fromTheManager_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QByteArray>("platform"); // empty: none chosen
    QTest::addColumn<QByteArray>("usersScale");
    QTest::addColumn<QByteArray>("told"); // empty: nothing

    QTest::newRow("Xfce at 2x") << xfce2x << QByteArray() << QByteArray() << QByteArray("2");
    QTest::newRow("Xfce at 2x, on XWayland first")
        << xfce2x << QByteArray("xcb;wayland") << QByteArray() << QByteArray("2");
    // With xcb first in the list the scale is told; with Wayland as the only choice it is not.
    QTest::newRow("Xfce at 2x, as a Wayland client") << xfce2x << QByteArray("wayland") << QByteArray() << QByteArray();
    // The user's 1.5 has to stay as it is, neither replaced by 2 nor multiplied by it.
    QTest::newRow("Xfce at 2x, the user's own scale")
        << xfce2x << QByteArray() << QByteArray("1.5") << QByteArray("1.5");
    // Xft/DPI is 192 here, twice the unscaled 96, so the doubling is already in the DPI. Telling a
    // factor of 2 as well would enlarge everything twice.
    QTest::newRow("GNOME at 200 %") << Settings{{"Gdk/WindowScalingFactor", 2},
                                                {"Gdk/UnscaledDPI", 96 * 1024},
                                                {"Xft/DPI", 192 * 1024}}
                                    << QByteArray() << QByteArray() << QByteArray();
}

void DesktopWindowScaleTest::fromTheManager()
{
    QFETCH(Settings, settings);
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, usersScale);
    QFETCH(QByteArray, told);
    XSettingsManager manager;
    QVERIFY(manager.start(QStringLiteral("Greybird")));
    QVERIFY(publish(manager, settings));
    // An environment variable set to empty text still counts as set, so an empty column leaves it
    // alone.
    if (!platform.isEmpty())
        qputenv(platformVariable, platform);
    if (!usersScale.isEmpty())
        qputenv(scaleVariable, usersScale);

    const bool followed = DesktopWindowScale::follow();
    QCOMPARE(qgetenv(scaleVariable), told);
    // The flag is true only if follow() set the variable itself: with the user's 1.5 the variable
    // is filled, yet the flag is false.
    QCOMPARE(followed, usersScale.isEmpty() && !told.isEmpty());
    if (followed) {
        DesktopWindowScale::keepFromChildren();
        QVERIFY(!qEnvironmentVariableIsSet(scaleVariable));
    }
}

void DesktopWindowScaleTest::afterTheManagerEnded()
{
    XSettingsManager manager;
    QVERIFY(manager.start(QStringLiteral("Greybird")));
    QVERIFY(publish(manager, xfce2x));
    // The settings were published before the manager leaves, so a follow() that still found the
    // old factor of 2 would fail here.
    QVERIFY(manager.send({{"leave", true}}));
    QVERIFY(!DesktopWindowScale::follow());
    QVERIFY(!qEnvironmentVariableIsSet(scaleVariable));
}

QTEST_GUILESS_MAIN(DesktopWindowScaleTest)
#include "tst_desktopwindowscale.moc"
