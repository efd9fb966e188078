/*
 * Hands desktop names and the text of settings files to DesktopPaletteFile and compares what comes
 * back. One pair of functions covers which desktop and platform theme select a kind of file, the
 * other which colours are taken from a file's text. Qt Test runs a test function once for each row
 * that its _data twin adds. The texts are passed as bytes in memory, so no settings file of the
 * machine plays a part.
 */
#include "platform/look/DesktopPaletteFile.h"

#include <QtTest>

// The palette of LXQt's and KDE's settings files, and which desktop's file is read at all.
class DesktopPaletteFileTest : public QObject
{
    Q_OBJECT

private slots:
    void fileOfTheDesktop_data();
    void fileOfTheDesktop();
    void paletteOfTheFile_data();
    void paletteOfTheFile();
};

using Kind = DesktopPaletteFile::Kind;

void DesktopPaletteFileTest::fileOfTheDesktop_data()
{
    QTest::addColumn<QString>("currentDesktop");
    QTest::addColumn<QString>("platformTheme");
    // An empty optional stands for "read no file". QFETCH has to name the same type as the column,
    // so change both together.
    QTest::addColumn<std::optional<Kind>>("kind");

    QTest::newRow("LXQt") << "LXQt"
                          << "lxqt" << std::optional(Kind::Lxqt);
    QTest::newRow("KDE Plasma") << "KDE"
                                << "" << std::optional(Kind::Kde);
    // XDG_CURRENT_DESKTOP may hold several names separated by colons. The match has to be found in
    // second place here, and in lower case.
    QTest::newRow("KDE, named in a list") << "X-Debian:kde"
                                          << "" << std::optional(Kind::Kde);
    // A platform theme chosen by the user wins over the desktop: LXQt gives a file with "lxqt" in
    // the first row but none with "qt6ct".
    QTest::newRow("LXQt with qt6ct") << "LXQt"
                                     << "qt6ct" << std::optional<Kind>();
    QTest::newRow("KDE with the GTK theme") << "KDE"
                                            << "gtk3" << std::optional<Kind>();
    QTest::newRow("Xfce") << "XFCE"
                          << "" << std::optional<Kind>();
    QTest::newRow("GNOME") << "GNOME"
                           << "" << std::optional<Kind>();
    // The name ends in KDE, so a search within the string would wrongly select KDE's file; whole
    // names have to be compared.
    QTest::newRow("a name that contains KDE") << "NotKDE"
                                              << "" << std::optional<Kind>();
    QTest::newRow("none") << ""
                          << "" << std::optional<Kind>();
}

void DesktopPaletteFileTest::fileOfTheDesktop()
{
    QFETCH(QString, currentDesktop);
    QFETCH(QString, platformTheme);
    QFETCH(std::optional<Kind>, kind);
    QCOMPARE(DesktopPaletteFile::forDesktop(currentDesktop, platformTheme), kind);
}

void DesktopPaletteFileTest::paletteOfTheFile_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QColor>("window");     // invalid: no palette
    QTest::addColumn<QColor>("windowText"); // invalid: not checked
    QTest::addColumn<QColor>("highlight");

    // Must stay equal to the highlight that paletteOfTheFile() puts into the platform palette.
    // Rows whose text names no highlight expect this colour to be kept.
    const QColor platformAccent(0x30, 0x8c, 0xc6);
    // window_color also stands under [General] as #ffffff. Expecting #31363b shows that only the
    // [Palette] group counts.
    QTest::newRow("LXQt, dark") << Kind::Lxqt
                                << QByteArray("[General]\ntheme=dark\nwindow_color=#ffffff\n\n[Palette]\n"
                                              "window_color=#31363b\nwindow_text_color=#eff0f1\n"
                                              "highlight_color=#3daee9\n[Qt]\nstyle=Fusion\n")
                                << QColor(0x31, 0x36, 0x3b) << QColor(0xef, 0xf0, 0xf1) << QColor(0x3d, 0xae, 0xe9);
    // Line ends are CRLF and the value is quoted, and neither may end up in the colour. With no
    // text colour given, a light window gets black text.
    QTest::newRow("LXQt, light, only its window colour, quoted")
        << Kind::Lxqt << QByteArray("[Palette]\r\nwindow_color=\"#efefef\"\r\n") << QColor(0xef, 0xef, 0xef)
        << QColor(Qt::black) << platformAccent;
    QTest::newRow("LXQt, no palette") << Kind::Lxqt << QByteArray("[General]\ntheme=dark\n") << QColor() << QColor()
                                      << QColor();
    // The doubled backslashes put the characters \0 into the text, not zero bytes. An unreadable
    // window colour means no palette at all.
    QTest::newRow("LXQt, a colour that is none")
        << Kind::Lxqt << QByteArray("[Palette]\nwindow_color=@Variant(\\0\\0\\0\\x43)\n") << QColor() << QColor()
        << QColor();
    // Blanks around the key and value are dropped. A bad text colour does not cost the palette:
    // #202020 is dark, so the text becomes white.
    QTest::newRow("LXQt, a dark window without text colour")
        << Kind::Lxqt << QByteArray("; comment\n[Palette]\nwindow_color = #202020 \nwindow_text_color=bogus\n")
        << QColor(0x20, 0x20, 0x20) << QColor(Qt::white) << platformAccent;
    // BackgroundNormal occurs in four groups: the window takes it from Colors:Window, the
    // highlight from Colors:Selection.
    QTest::newRow("KDE, Breeze Dark")
        << Kind::Kde
        << QByteArray("[Colors:Button]\nBackgroundNormal=49,54,59\n[Colors:Selection]\nBackgroundNormal=61,174,233\n"
                      "[Colors:View]\nBackgroundNormal=35,38,41\n[Colors:Window]\nBackgroundNormal=49,54,59\n"
                      "ForegroundNormal=239,240,241\n[General]\nColorScheme=BreezeDark\n")
        << QColor(49, 54, 59) << QColor(239, 240, 241) << QColor(61, 174, 233);
    // The [$i] after the group name must not hide the group, and a fourth number is accepted as
    // alpha.
    QTest::newRow("KDE, a group the user may not change, colours with alpha")
        << Kind::Kde << QByteArray("[Colors:Window][$i]\nBackgroundNormal=239,240,241,255\n") << QColor(239, 240, 241)
        << QColor(Qt::black) << platformAccent;
    // Colors:Windows begins with Colors:Window, so comparing only the beginning of the group name
    // would yield a black window here.
    QTest::newRow("KDE, the window's colour in another group")
        << Kind::Kde << QByteArray("[Colors:Windows]\nBackgroundNormal=0,0,0\n") << QColor() << QColor() << QColor();
    // 256 makes the whole colour invalid; it is not cut down to 255.
    QTest::newRow("KDE, a channel beyond 255")
        << Kind::Kde << QByteArray("[Colors:Window]\nBackgroundNormal=0,0,256\n") << QColor() << QColor() << QColor();
    QTest::newRow("KDE, two channels") << Kind::Kde << QByteArray("[Colors:Window]\nBackgroundNormal=0,0\n") << QColor()
                                       << QColor() << QColor();
    // The last value wins: 10,10,10 rather than 255,255,255, and so the text is white.
    QTest::newRow("KDE, the key given twice")
        << Kind::Kde << QByteArray("[Colors:Window]\nBackgroundNormal=255,255,255\nBackgroundNormal=10,10,10\n")
        << QColor(10, 10, 10) << QColor(Qt::white) << platformAccent;
}

void DesktopPaletteFileTest::paletteOfTheFile()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, text);
    QFETCH(QColor, window);
    QFETCH(QColor, windowText);
    QFETCH(QColor, highlight);
    QPalette platform;
    platform.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    const std::optional<QPalette> palette = DesktopPaletteFile::palette(kind, text, platform);
    QCOMPARE(palette.has_value(), window.isValid());
    // The rows without a palette end here, since an empty optional must not be dereferenced below.
    if (!palette)
        return;
    QCOMPARE(palette->color(QPalette::Window), window);
    QCOMPARE(palette->color(QPalette::WindowText), windowText);
    QCOMPARE(palette->color(QPalette::Highlight), highlight);
    // Every other colour the panel draws with is made to go with the window's.
    const bool dark = window.lightnessF() < 0.5;
    // Only the side of the middle is compared, not the exact shade. A window of 49,54,59 has a
    // lightness of (59 + 49) / 2 / 255, about 0.21, so all three roles have to lie below 0.5.
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Mid})
        QCOMPARE(palette->color(role).lightnessF() < 0.5, dark);
    // Disabled text has to be told apart from enabled text.
    QVERIFY(palette->color(QPalette::Disabled, QPalette::WindowText) != windowText);
}

QTEST_GUILESS_MAIN(DesktopPaletteFileTest)
#include "tst_desktoppalettefile.moc"
