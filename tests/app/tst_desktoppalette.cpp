/*
 * Drives DesktopPalette through the sources it listens to and watches the application's palette
 * change. Table tests cover the pure decisions: portal value to scheme, look to palette source,
 * and theme name to dark or not. Live tests first record the platform's palette, then create a
 * follower and change the portal, the XSETTINGS manager or a settings file. Changes arrive through
 * the event loop, so they are awaited with QTRY macros, while what must hold right after
 * construction is checked at once. The palette is global to the application, so init and cleanup
 * reset it around each test.
 */
#include "app/DesktopLook.h"
#include "app/DesktopPalette.h"
#include "app/PanelWindow.h"
#include "platform/files/WholeFile.h"
#include "platform/look/DesktopColorScheme.h"
#include "platform/portal/DesktopPortal.h"
#include "store/AttendanceStore.h"
#include "support/TestEnvironment.h"
#include "support/XSettingsManager.h"
#include "support/XSettingsWriter.h"
#include "views/AttendanceMenuView.h"
#include "views/PanelStyle.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The program's palette follows the desktop's look live, where the platform's palette is light: the dark
// style the desktop portal announces, the GTK theme an XSETTINGS manager names, the palette in LXQt's and
// KDE's settings files; and it gives the platform's back when the desktop turns light again. The portal
// is a peer on the test's own bus, the XSETTINGS manager a program of ours on the test's X server.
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
    void paletteSources_data();
    void paletteSources();
    void darkThemeNames_data();
    void darkThemeNames();
    void followsTheGtkThemeLive();
    void managerRunningBeforeTheProgram();
    void followsThePaletteFileLive_data();
    void followsThePaletteFileLive();

private:
    // One environment serves all the tests, so files a test leaves in its configuration folder
    // would be seen by later ones.
    TestEnvironment m_environment;
};

namespace {

using DesktopPortal::appearanceGroup;
const QString colorScheme = QStringLiteral("color-scheme");

// The value as a portal sends it: a uint32 in a variant, or in two (portals before ReadOne).
QVariant wrapped(const QVariant &value, int variants)
{
    // Each pass adds one layer: wrapped(1u, 2) is a variant holding a variant holding the number
    // 1, and 0 passes return the value bare.
    QVariant sent = value;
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
        // The object is registered before the service name, so a client that sees the name appear
        // can already call it.
        QVERIFY(m_bus.registerObject(DesktopPortal::path, this, QDBusConnection::ExportAllSlots));
        QVERIFY(m_bus.registerService(DesktopPortal::service));
    }
    ~PortalSettings() override
    {
        m_bus.unregisterService(DesktopPortal::service);
        // The connection is dropped by name so that the next test's portal opens a fresh one under
        // the same name.
        QDBusConnection::disconnectFromBus(m_bus.name());
    }

    // Only announces a value. m_scheme stays as it was, so a later Read would still answer with
    // the scheme given at construction.
    void change(const QString &group, const QString &key, uint scheme)
    {
        QDBusMessage signal = QDBusMessage::createSignal(DesktopPortal::path, DesktopPortal::settingsInterface,
                                                         QStringLiteral("SettingChanged"));
        // A change carries its value in one variant, whereas the reply of Read has two.
        signal.setArguments({group, key, wrapped(scheme, 1)});
        QVERIFY(m_bus.send(signal));
    }

    int reads = 0; // the program subscribes to changes before it reads

public slots:
    // Answers as portals before ReadOne do, or not at all when it has no scheme.
    QDBusVariant Read(const QString &group, const QString &key, const QDBusMessage &message)
    {
        // Counted before any answer, so a test can tell that the question arrived even when no
        // reply follows.
        ++reads;
        // The inner wrapping plus the returned QDBusVariant make the two layers of the older
        // reply.
        if (m_scheme && group == appearanceGroup && key == colorScheme)
            return QDBusVariant(wrapped(*m_scheme, 1));
        // Stops Qt from sending the return value as the reply. From here the caller gets either
        // the error below or, without a scheme, no answer at all, and the empty return value is
        // discarded.
        message.setDelayedReply(true);
        if (m_scheme)
            m_bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), key));
        return {};
    }

private:
    std::optional<uint> m_scheme;
    QDBusConnection m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
};

void DesktopPaletteTest::init()
{
    // A default-constructed palette drops what was set before and brings the platform's palette
    // back.
    QApplication::setPalette(QPalette());
}

void DesktopPaletteTest::cleanup()
{
    // Runs after the test's local follower is destroyed, so nothing replaces the reset palette.
    // The desktop name is cleared too, since followsThePaletteFileLive sets it.
    QApplication::setPalette(QPalette());
    qunsetenv("XDG_CURRENT_DESKTOP");
}

namespace {

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

// The colour the panel's footer draws its refresh symbol in.
QColor refreshSymbolColor(PanelWindow &panel)
{
    auto *button = panel.findChild<QToolButton *>(QStringLiteral("refreshButton"));
    if (!button)
        return {};
    // The format keeps colours unmultiplied by alpha, so a pixel's colour can be read directly.
    const QImage symbol = button->icon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            // Partly transparent edge pixels are skipped, and the first fully opaque one stands
            // for the whole symbol. A missing button or an empty icon gives an invalid colour.
            if (qAlpha(symbol.pixel(x, y)) == 255)
                return QColor(symbol.pixel(x, y));
        }
    }
    return {};
}

} // namespace

void DesktopPaletteTest::portalValues_data()
{
    using Scheme = DesktopColorScheme::Scheme;
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Scheme>("scheme");

    QTest::newRow("dark") << wrapped(1u, 1) << Scheme::Dark;
    QTest::newRow("dark, as older portals send it") << wrapped(1u, 2) << Scheme::Dark;
    QTest::newRow("light") << wrapped(2u, 1) << Scheme::Light;
    QTest::newRow("no preference") << wrapped(0u, 1) << Scheme::NoPreference;
    // A number outside the known ones counts as no preference rather than as an error.
    QTest::newRow("unknown value") << wrapped(3u, 1) << Scheme::NoPreference;
    // The type matters as well as the number: a signed 1 or the text "1" is not taken for dark.
    QTest::newRow("signed") << wrapped(1, 1) << Scheme::NoPreference;
    QTest::newRow("text") << wrapped(QStringLiteral("1"), 1) << Scheme::NoPreference;
    // Two layers are the deepest form a portal sends, so a third is not unwrapped.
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
    // The follower darkens only a light platform palette, so the test means nothing if the
    // platform starts dark.
    QVERIFY(platform.color(QPalette::Window).lightnessF() > 0.5);
    // The portal is there before the follower, so this first scheme comes from the answer to Read
    // and not from a signal.
    PortalSettings portal(1);
    DesktopPalette follower;

    QTRY_VERIFY(QApplication::palette().color(QPalette::Window).lightnessF() < 0.5);
    QVERIFY(QApplication::palette().color(QPalette::WindowText).lightnessF() > 0.5);
    // The dark palette keeps the platform's highlight colour.
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), platform.color(QPalette::Highlight));

    portal.change(QStringLiteral("org.gnome.desktop.interface"), colorScheme, 2); // another group's key
    portal.change(appearanceGroup, colorScheme, 2);
    // Compared whole, not just by lightness: light must give back the very palette recorded at the
    // start.
    QTRY_COMPARE(QApplication::palette(), platform);

    portal.change(appearanceGroup, colorScheme, 1);
    QTRY_COMPARE(QApplication::palette(), DesktopPalette::darkPalette(platform.color(QPalette::Highlight)));
    // No preference after dark also restores the platform's palette, just as an explicit light
    // does.
    portal.change(appearanceGroup, colorScheme, 0);
    QTRY_COMPARE(QApplication::palette(), platform);
}

void DesktopPaletteTest::platformDarkPaletteIsLeftAlone()
{
    // The arguments are the button and window colours, and both are dark.
    QPalette platformDark(QColor(0x40, 0x40, 0x50), QColor(0x30, 0x30, 0x38));
    QApplication::setPalette(platformDark);
    // Read back because the application may complete the palette it is given, and the final
    // comparison needs that completed form.
    platformDark = QApplication::palette();
    PortalSettings portal(0);
    DesktopPalette follower;
    // The program subscribes before it reads, so once the read is counted the announcement below
    // cannot be missed.
    QTRY_COMPARE(portal.reads, 1);
    portal.change(appearanceGroup, colorScheme, 1);
    // An absent change gives nothing to poll for, so the test waits a fixed time for a wrong one
    // to show.
    QTest::qWait(200);
    QCOMPARE(QApplication::palette(), platformDark);
}

void DesktopPaletteTest::silentPortalHoldsNothingUp()
{
    const QPalette platform = QApplication::palette();
    // With no scheme the portal takes the question and leaves it unanswered.
    PortalSettings portal(std::nullopt);
    DesktopPalette follower;
    QTRY_COMPARE(portal.reads, 1);
    // While the answer is outstanding the palette must stay the platform's.
    QCOMPARE(QApplication::palette(), platform);
    // Its announcements count even while its answer is outstanding.
    portal.change(appearanceGroup, colorScheme, 1);
    QTRY_VERIFY(QApplication::palette().color(QPalette::Window).lightnessF() < 0.5);
}

void DesktopPaletteTest::paletteSources_data()
{
    using Scheme = DesktopColorScheme::Scheme;
    QTest::addColumn<DesktopLook>("look");
    QTest::addColumn<bool>("platformIsDark");
    QTest::addColumn<PaletteSource>("source");

    const QString dark = QStringLiteral("Adwaita-dark");
    const QString light = QStringLiteral("Adwaita");
    // With no scheme, theme or palette file to go by, the platform's palette stays.
    QTest::newRow("nothing said") << DesktopLook{} << false << PaletteSource::Platform;
    QTest::newRow("GNOME, dark style") << DesktopLook{Scheme::Dark, light} << false << PaletteSource::Dark;
    // Without a preference from the portal, the GTK theme's name decides.
    QTest::newRow("GNOME, default style, a dark GTK theme")
        << DesktopLook{Scheme::NoPreference, dark} << false << PaletteSource::Dark;
    QTest::newRow("Xfce, dark theme") << DesktopLook{Scheme::NoPreference, QStringLiteral("Greybird-dark")} << false
                                      << PaletteSource::Dark;
    QTest::newRow("Xfce, light theme") << DesktopLook{Scheme::NoPreference, QStringLiteral("Greybird")} << false
                                       << PaletteSource::Platform;
    // An explicit wish for light outweighs a dark theme name.
    QTest::newRow("light asked for, a dark GTK theme")
        << DesktopLook{Scheme::Light, dark} << false << PaletteSource::Platform;
    // The platform's own dark palette is kept rather than replaced by the program's dark one.
    QTest::newRow("dark asked for, platform dark already")
        << DesktopLook{Scheme::Dark, dark} << true << PaletteSource::Platform;
    // The third value says that the desktop's settings file supplies a palette, which is then used
    // as it is.
    QTest::newRow("LXQt's palette") << DesktopLook{Scheme::NoPreference, std::nullopt, true} << false
                                    << PaletteSource::Desktop;
    // A palette from the file wins even when the scheme asks for light and the platform is already
    // dark, so later edits of the file still show.
    QTest::newRow("KDE's palette, read dark at start by Qt")
        << DesktopLook{Scheme::Light, std::nullopt, true} << true << PaletteSource::Desktop;
}

void DesktopPaletteTest::paletteSources()
{
    QFETCH(DesktopLook, look);
    QFETCH(bool, platformIsDark);
    QFETCH(PaletteSource, source);
    QCOMPARE(paletteSource(look, platformIsDark), source);
}

void DesktopPaletteTest::darkThemeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dark");

    // "Dark" counts as a separate word in either case, at the end or in the middle, after a
    // hyphen, colon, underscore or space. The last three names are dark without containing the
    // word.
    for (const char *name : {"Adwaita-dark", "Greybird-dark", "Mint-Y-Dark", "Mint-Y-Dark-Aqua", "Yaru-blue-dark",
                             "Arc-Dark", "Materia-dark-compact", "Breeze-Dark", "Adwaita:dark", "Kali_Dark", "Pop dark",
                             "BlackMATE", "HighContrastInverse", "ContrastHighInverse"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // "Darker" and "Darkroom" only begin with the word and must not match; a lone separator has no
    // word at all.
    for (const char *name : {"Adwaita", "Greybird", "Mint-Y", "Arc-Darker", "Darkroom", "Menta", "TraditionalOk",
                             "HighContrast", "Numix", "-"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
    QTest::newRow("no name") << QString() << false;
}

void DesktopPaletteTest::darkThemeNames()
{
    QFETCH(QString, name);
    QFETCH(bool, dark);
    QCOMPARE(isDarkThemeName(name), dark);
}

void DesktopPaletteTest::followsTheGtkThemeLive()
{
    const QPalette platform = QApplication::palette();
    QVERIFY(!isDark(platform));
    AttendanceStore store(m_environment.shared(), false);
    PanelWindow panel(store);
    DesktopPalette follower;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Taken under the light palette, where the symbol itself is dark. It is the reference for the
    // return to light further down.
    const QColor lightSymbol = refreshSymbolColor(panel);
    QVERIFY(lightSymbol.lightnessF() < 0.5);

    // The settings daemon starts after the program.
    XSettingsManager manager;
    QVERIFY(manager.start(QStringLiteral("Greybird-dark")));
    QTRY_VERIFY(isDark(QApplication::palette()));
    // The view and the footer's icon are checked apart from the application's palette, because an
    // icon already drawn keeps its old colour unless it is made again.
    QTRY_VERIFY(PanelStyle::isDark(panel.findChild<AttendanceMenuView *>()));
    QTRY_VERIFY(refreshSymbolColor(panel).lightnessF() > 0.5);

    QVERIFY(manager.send({{"theme", "Greybird"}}));
    QTRY_COMPARE(QApplication::palette(), platform);
    QTRY_COMPARE(refreshSymbolColor(panel), lightSymbol);
    // Back to dark first, so that the unreadable blob below has a visible effect.
    QVERIFY(manager.send({{"theme", "Mint-Y-Dark-Aqua"}}));
    QTRY_VERIFY(isDark(QApplication::palette()));
    // A blob that cannot be read names no theme.
    const QByteArray cutShort = XSettingsWriter().blob({{"Net/ThemeName", QStringLiteral("Adwaita-dark")}}).chopped(2);
    // Sent as hex because a JSON string cannot carry raw bytes. The shortened blob did name a dark
    // theme, so a reader that accepted it in part would leave the palette dark and fail here.
    QVERIFY(manager.send({{"blob", QString::fromLatin1(cutShort.toHex())}}));
    QTRY_COMPARE(QApplication::palette(), platform);
    QVERIFY(manager.send({{"theme", "Adwaita-dark"}}));
    QTRY_VERIFY(isDark(QApplication::palette()));
    // The daemon ends.
    QVERIFY(manager.send({{"leave", true}}));
    // Once the manager has gone its last theme no longer counts, although it was a dark one.
    QTRY_COMPARE(QApplication::palette(), platform);
}

void DesktopPaletteTest::managerRunningBeforeTheProgram()
{
    XSettingsManager manager;
    QVERIFY(manager.start(QStringLiteral("Adwaita-dark")));
    DesktopPalette follower;
    // Checked without waiting: a theme already announced must apply during construction, before
    // the event loop runs.
    QVERIFY(isDark(QApplication::palette()));
    QVERIFY(manager.send({{"theme", "Adwaita"}}));
    QTRY_VERIFY(!isDark(QApplication::palette()));
}

void DesktopPaletteTest::followsThePaletteFileLive_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("dark");
    QTest::addColumn<QByteArray>("light");

    // Each row pairs a desktop name with its settings file, relative to the configuration folder,
    // and a dark and a light version of its window colour.
    QTest::newRow("LXQt") << "LXQt"
                          << "lxqt/lxqt.conf" << QByteArray("[Palette]\nwindow_color=#31363b\n")
                          << QByteArray("[General]\ntheme=frost\n[Palette]\nwindow_color=#f0f0f0\n");
    QTest::newRow("KDE Plasma") << "KDE"
                                << "kdeglobals" << QByteArray("[Colors:Window]\nBackgroundNormal=42,46,50\n")
                                << QByteArray("[Colors:Window]\nBackgroundNormal=239,240,241\n");
}

void DesktopPaletteTest::followsThePaletteFileLive()
{
    QFETCH(QString, desktop);
    QFETCH(QString, file);
    QFETCH(QByteArray, dark);
    QFETCH(QByteArray, light);
    const QPalette platform = QApplication::palette();
    // Set before the follower is created, together with the dark file, so that both are there when
    // it first looks.
    qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
    const QString path = m_environment.configHome() + u'/' + file;
    // The LXQt file lies in a subfolder that may not exist yet.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(writeWholeFile(path, dark));
    DesktopPalette follower;
    // Must hold straight after construction, so the file is read then and not on a later event.
    QVERIFY(isDark(QApplication::palette()));

    // Saved as most programs save: a new file renamed over the old one.
    QVERIFY(writeWholeFile(path, light));
    QTRY_VERIFY(!isDark(QApplication::palette()));
    // Light again, but from the file's own colours. Equality here would mean the file had been
    // ignored and the platform's palette used instead.
    QVERIFY(QApplication::palette() != platform);
    // Written in place.
    QFile inPlace(path);
    // Truncating and writing can be noticed as two changes, with an empty file between them, so
    // only the final state is awaited.
    QVERIFY(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate));
    inPlace.write(dark);
    inPlace.close();
    QTRY_VERIFY(isDark(QApplication::palette()));
    // Gone, then made again.
    QVERIFY(QFile::remove(path));
    // Without the file there is no desktop palette, so the platform's must return exactly.
    QTRY_COMPARE(QApplication::palette(), platform);
    // The file removed above is not the one created here, so a watch tied to the old file alone
    // would miss it.
    QVERIFY(writeWholeFile(path, dark));
    QTRY_VERIFY(isDark(QApplication::palette()));
    // Also leaves the shared configuration folder without this file for the tests that follow.
    QVERIFY(QFile::remove(path));
    QTRY_COMPARE(QApplication::palette(), platform);
}

// Palettes and the panel need a full QApplication, so the variant without a GUI would not do here.
QTEST_MAIN(DesktopPaletteTest)
#include "tst_desktoppalette.moc"
