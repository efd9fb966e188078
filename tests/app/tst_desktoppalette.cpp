/*
 * Plays the desktop portal on the session bus and watches what DesktopPalette does to the
 * application's palette. The bus tests create a PortalSettings first and the follower second, then
 * send changes and wait, since replies and signals arrive through the event loop. The palette is
 * shared by the whole application, so it is reset before and after each test. The decoding of
 * portal values is tested apart, without the bus.
 */
#include "app/DesktopPalette.h"
#include "platform/DesktopColorScheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QtTest>

// The program's palette follows the dark style the desktop portal announces, where the platform's
// palette is light, and gives the platform's back when the desktop turns light again. The portal is a
// peer on the test's own bus.
class DesktopPaletteTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void portalValues_data();
    void portalValues();
    void followsTheDesktopsScheme();
    void platformDarkPaletteIsLeftAlone();
    void silentPortalHoldsNothingUp();
};

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// The value as a portal sends it: a uint32 in a variant, or in two (portals before ReadOne).
QVariant wrapped(const QVariant &value, int variants)
{
    QVariant sent = value;
    // With 2, the value goes into one variant and that one into another; 0 would leave it bare.
    for (int i = 0; i < variants; ++i)
        sent = QVariant::fromValue(QDBusVariant(sent));
    return sent;
}

} // namespace

// The settings part of the desktop portal, on a connection of its own.
class PortalSettings : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit PortalSettings(std::optional<uint> scheme) : m_scheme(scheme)
    {
        // The object goes first, so that whoever sees the service name appear finds something to
        // call behind it.
        QVERIFY(m_bus.registerObject(portalPath, this, QDBusConnection::ExportAllSlots));
        QVERIFY(m_bus.registerService(portalService));
    }
    ~PortalSettings() override
    {
        m_bus.unregisterService(portalService);
        // The named connection is closed too; otherwise the next test's portal would be given this
        // one back instead of a fresh one.
        QDBusConnection::disconnectFromBus(m_bus.name());
    }

    void change(const QString &group, const QString &key, uint scheme)
    {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        // The signal carries its value in a single variant, while the reply of Read below has two.
        signal.setArguments({group, key, wrapped(scheme, 1)});
        QVERIFY(m_bus.send(signal));
    }

    int reads = 0; // the program subscribes to changes before it reads

public slots:
    // Answers as portals before ReadOne do, or not at all when it has no scheme.
    QDBusVariant Read(const QString &group, const QString &key, const QDBusMessage &message)
    {
        ++reads;
        // Here wrapped adds one variant and the return type another, which makes the two layers of
        // older portals.
        if (m_scheme && group == appearance && key == colorScheme)
            return QDBusVariant(wrapped(*m_scheme, 1));
        // Keeps Qt from sending the empty return value as a reply. A portal with a scheme then
        // sends an error for a key it does not know; one without a scheme stays silent.
        message.setDelayedReply(true);
        if (m_scheme)
            m_bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), key));
        return {};
    }

private:
    std::optional<uint> m_scheme;
    // A connection under its own name is separate from QDBusConnection::sessionBus(), so it can be
    // dropped together with this object.
    QDBusConnection m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
};

void DesktopPaletteTest::init()
{
    // A default palette sets no colours of its own, so this brings the platform's back.
    QApplication::setPalette(QPalette());
}

void DesktopPaletteTest::cleanup()
{
    QApplication::setPalette(QPalette());
}

void DesktopPaletteTest::portalValues_data()
{
    using Scheme = DesktopColorScheme::Scheme;
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Scheme>("scheme");

    QTest::newRow("dark") << wrapped(1u, 1) << Scheme::Dark;
    QTest::newRow("dark, as older portals send it") << wrapped(1u, 2) << Scheme::Dark;
    QTest::newRow("light") << wrapped(2u, 1) << Scheme::Light;
    QTest::newRow("no preference") << wrapped(0u, 1) << Scheme::NoPreference;
    QTest::newRow("unknown value") << wrapped(3u, 1) << Scheme::NoPreference;
    // The type counts as well as the number: neither a signed 1 nor the text 1 is taken for dark.
    QTest::newRow("signed") << wrapped(1, 1) << Scheme::NoPreference;
    QTest::newRow("text") << wrapped(QStringLiteral("1"), 1) << Scheme::NoPreference;
    QTest::newRow("three variants deep") << wrapped(1u, 3) << Scheme::NoPreference;
    QTest::newRow("nothing") << QVariant() << Scheme::NoPreference;
}

void DesktopPaletteTest::portalValues()
{
    QFETCH(QVariant, value);
    QFETCH(DesktopColorScheme::Scheme, scheme);
    QCOMPARE(DesktopColorScheme::fromPortalValue(value), scheme);
}

void DesktopPaletteTest::followsTheDesktopsScheme()
{
    const QPalette platform = QApplication::palette();
    // The steps below make sense only where the platform's own palette starts out light.
    QVERIFY(platform.color(QPalette::Window).lightnessF() > 0.5);
    PortalSettings portal(1);
    // Made after the portal, so that its first read finds someone to answer, and therefore
    // destroyed before it.
    DesktopPalette follower;

    // The answer arrives later, so the check is repeated until it holds or its time runs out.
    QTRY_VERIFY(QApplication::palette().color(QPalette::Window).lightnessF() < 0.5);
    QVERIFY(QApplication::palette().color(QPalette::WindowText).lightnessF() > 0.5);
    // The dark palette keeps the platform's highlight colour.
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), platform.color(QPalette::Highlight));

    portal.change(QStringLiteral("org.gnome.desktop.interface"), colorScheme, 2); // another group's key
    portal.change(appearance, colorScheme, 2);
    QTRY_COMPARE(QApplication::palette(), platform);

    portal.change(appearance, colorScheme, 1);
    QTRY_COMPARE(QApplication::palette(), DesktopPalette::darkPalette(platform.color(QPalette::Highlight)));
    // No preference gives the platform's palette back just as light does.
    portal.change(appearance, colorScheme, 0);
    QTRY_COMPARE(QApplication::palette(), platform);
}

void DesktopPaletteTest::platformDarkPaletteIsLeftAlone()
{
    QPalette platformDark(QColor(0x40, 0x40, 0x50), QColor(0x30, 0x30, 0x38));
    QApplication::setPalette(platformDark);
    // Read back, so that the comparison at the end is with the palette as the application holds
    // it.
    platformDark = QApplication::palette();
    PortalSettings portal(0);
    DesktopPalette follower;
    // Once the read has come in, the program is already subscribed, so the change sent next cannot
    // slip past it.
    QTRY_COMPARE(portal.reads, 1);
    portal.change(appearance, colorScheme, 1);
    // No change is expected, so there is no condition to wait for; the pause gives an unwanted one
    // time to show.
    QTest::qWait(200);
    QCOMPARE(QApplication::palette(), platformDark);
}

void DesktopPaletteTest::silentPortalHoldsNothingUp()
{
    const QPalette platform = QApplication::palette();
    PortalSettings portal(std::nullopt);
    DesktopPalette follower;
    QTRY_COMPARE(portal.reads, 1);
    // The read has come in but has no answer, so the platform's palette must still be in place.
    QCOMPARE(QApplication::palette(), platform);
    // Its announcements count even while its answer is outstanding.
    portal.change(appearance, colorScheme, 1);
    QTRY_VERIFY(QApplication::palette().color(QPalette::Window).lightnessF() < 0.5);
}

// Palettes belong to a QApplication, so this test needs the full main function rather than the one
// without a GUI.
QTEST_MAIN(DesktopPaletteTest)
#include "tst_desktoppalette.moc"
