#include "platform/look/WindowScaleChoice.h"
#include "support/XSettingsWriter.h"

#include <QtTest>

// The factor Qt is told on top of the DPI it reads, from what each desktop's settings daemon publishes:
// Xfce's window scale is told, GNOME's and KDE's, which their DPI carries, are not doubled again, and the
// user's own choice for Qt programs, a display without settings or with damaged ones leave Qt alone.
class WindowScaleChoiceTest : public QObject
{
    Q_OBJECT

private slots:
    void factors_data();
    void factors();
};

namespace {

using Settings = QList<std::pair<QByteArray, QVariant>>;

// XSETTINGS state DPIs in 1024ths.
int dpi(int dotsPerInch)
{
    return dotsPerInch * 1024;
}

QByteArray blob(const Settings &settings)
{
    return XSettingsWriter().blob(settings);
}

QByteArray resourceDpi(const QByteArray &dotsPerInch)
{
    return "Xft.antialias:\t1\nXft.dpi:\t" + dotsPerInch + "\nXft.hinting:\t1\n";
}

} // namespace

void WindowScaleChoiceTest::factors_data()
{
    QTest::addColumn<QByteArray>("settingsBlob");
    QTest::addColumn<QByteArray>("resources");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("factor"); // 0: Qt is left alone

    // xfsettingsd: the window scale apart, Xft/DPI and the resource at the unscaled text DPI.
    const QByteArray xfce2x =
        blob({{"Net/ThemeName", QStringLiteral("Greybird")}, {"Gdk/WindowScalingFactor", 2}, {"Xft/DPI", dpi(96)}});
    QTest::newRow("Xfce at 2x") << xfce2x << resourceDpi("96") << QStringList() << 2;
    QTest::newRow("Xfce at 3x") << blob({{"Gdk/WindowScalingFactor", 3}, {"Xft/DPI", dpi(96)}}) << resourceDpi("96")
                                << QStringList() << 3;
    QTest::newRow("Xfce at 2x with larger text")
        << blob({{"Gdk/WindowScalingFactor", 2}, {"Xft/DPI", dpi(120)}}) << resourceDpi("120") << QStringList() << 2;
    QTest::newRow("Xfce at 2x with its DPI unset")
        << blob({{"Gdk/WindowScalingFactor", 2}, {"Xft/DPI", -1}}) << QByteArray() << QStringList() << 2;
    QTest::newRow("Xfce at 1x") << blob({{"Gdk/WindowScalingFactor", 1}, {"Xft/DPI", dpi(96)}}) << resourceDpi("96")
                                << QStringList() << 0;
    QTest::newRow("no window scale stated") << blob({{"Net/ThemeName", QStringLiteral("Mint-Y")}, {"Xft/DPI", dpi(96)}})
                                            << resourceDpi("96") << QStringList() << 0;
    // Qt reads XSETTINGS' DPI over the resource.
    QTest::newRow("Xfce at 2x under a resource at 192 dpi") << xfce2x << resourceDpi("192") << QStringList() << 2;

    // gsd-xsettings: Xft/DPI = Gdk/UnscaledDPI × the window scale, and so the resource.
    QTest::newRow("GNOME at 200 %") << blob({{"Gdk/WindowScalingFactor", 2},
                                             {"Gdk/UnscaledDPI", dpi(96)},
                                             {"Xft/DPI", dpi(192)}})
                                    << resourceDpi("192") << QStringList() << 0;
    QTest::newRow("GNOME at 200 % with large text")
        << blob({{"Gdk/WindowScalingFactor", 2}, {"Gdk/UnscaledDPI", 122880}, {"Xft/DPI", 245760}})
        << resourceDpi("240") << QStringList() << 0;
    QTest::newRow("GNOME at 300 %") << blob({{"Gdk/WindowScalingFactor", 3},
                                             {"Gdk/UnscaledDPI", dpi(96)},
                                             {"Xft/DPI", dpi(288)}})
                                    << resourceDpi("288") << QStringList() << 0;
    QTest::newRow("GNOME at 100 %") << blob({{"Gdk/WindowScalingFactor", 1},
                                             {"Gdk/UnscaledDPI", dpi(96)},
                                             {"Xft/DPI", dpi(96)}})
                                    << resourceDpi("96") << QStringList() << 0;
    // Plasma's settings for GTK: no Xft/DPI, so Qt reads the resource, where Plasma puts its scale.
    const QByteArray plasma2x = blob({{"Gdk/WindowScalingFactor", 2}, {"Gdk/UnscaledDPI", dpi(96)}});
    QTest::newRow("Plasma at 200 %") << plasma2x << resourceDpi("192") << QStringList() << 0;
    QTest::newRow("Plasma at 200 %, the resource with a fraction")
        << plasma2x << resourceDpi("191.8") << QStringList() << 0;
    QTest::newRow("the last resource counts")
        << plasma2x << resourceDpi("96") + resourceDpi("192") << QStringList() << 0;
    QTest::newRow("a scale that no DPI carries") << plasma2x << QByteArray() << QStringList() << 2;
    QTest::newRow("a resource that is no number") << plasma2x << resourceDpi("large") << QStringList() << 2;

    // The user's own choices for Qt programs.
    for (const QString &own :
         {QStringLiteral("QT_SCALE_FACTOR=1.5"), QStringLiteral("QT_SCALE_FACTOR="),
          QStringLiteral("QT_SCREEN_SCALE_FACTORS=eDP-1=1.25"), QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR=0"),
          QStringLiteral("QT_ENABLE_HIGHDPI_SCALING=0"), QStringLiteral("QT_FONT_DPI=144"),
          QStringLiteral("QT_USE_PHYSICAL_DPI=1")})
        QTest::addRow("Xfce at 2x, the user's %s", qPrintable(own))
            << xfce2x << resourceDpi("96") << QStringList{own} << 0;
    QTest::newRow("Xfce at 2x, another Qt setting of the user's")
        << xfce2x << resourceDpi("96") << QStringList{QStringLiteral("QT_QPA_PLATFORMTHEME=qt6ct")} << 2;

    // What no desktop publishes, or what is not settings at all.
    QTest::newRow("no XSETTINGS manager") << QByteArray() << resourceDpi("96") << QStringList() << 0;
    QTest::newRow("a damaged blob") << xfce2x.chopped(2) << resourceDpi("96") << QStringList() << 0;
    QTest::newRow("a window scale as text")
        << blob({{"Gdk/WindowScalingFactor", QStringLiteral("2")}, {"Xft/DPI", dpi(96)}}) << resourceDpi("96")
        << QStringList() << 0;
    QTest::newRow("a window scale of 0") << blob({{"Gdk/WindowScalingFactor", 0}}) << QByteArray() << QStringList()
                                         << 0;
    QTest::newRow("a window scale of 4") << blob({{"Gdk/WindowScalingFactor", 4}}) << QByteArray() << QStringList()
                                         << 4;
    QTest::newRow("a window scale beyond any desktop's")
        << blob({{"Gdk/WindowScalingFactor", 5}}) << QByteArray() << QStringList() << 0;
}

void WindowScaleChoiceTest::factors()
{
    QFETCH(QByteArray, settingsBlob);
    QFETCH(QByteArray, resources);
    QFETCH(QStringList, environment);
    QFETCH(int, factor);
    QProcessEnvironment variables;
    for (const QString &variable : environment)
        variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    QCOMPARE(qtScaleFactorFor({settingsBlob, resources}, variables).value_or(0), factor);
}

QTEST_GUILESS_MAIN(WindowScaleChoiceTest)
#include "tst_windowscalechoice.moc"
