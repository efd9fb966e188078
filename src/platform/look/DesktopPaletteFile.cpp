/*
 * Decides whether the running desktop keeps a palette file that Qt programs should follow, names
 * that file, and turns its text into a QPalette. It never opens the file: the caller takes the
 * kind from forDesktop(), reads what path() names and hands the text to palette(). There the
 * reader for that kind fills a Colors, in which an invalid QColor means the file gave no usable
 * value, and paletteOf() fills the gaps.
 */
#include "platform/look/DesktopPaletteFile.h"

#include "platform/look/IniGroup.h"

#include <QStandardPaths>

namespace DesktopPaletteFile {

namespace {

// "#rrggbb" (and the other forms of QColor's names), or KDE's "r,g,b" and "r,g,b,a".
QColor readColor(const QString &text)
{
    if (text.startsWith(u'#'))
        return QColor::fromString(text);
    // An absent key arrives here as empty text, fails the count of parts and so becomes an invalid
    // colour, the same as a malformed one.
    const QList<QStringView> parts = QStringView(text).split(u',');
    if (parts.size() != 3 && parts.size() != 4)
        return {};
    // Alpha starts at 255, so "10,20,30" is opaque while "10,20,30,128" is about half transparent.
    int channels[4] = {0, 0, 0, 255};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        channels[i] = parts[i].trimmed().toInt(&ok);
        // One bad channel rejects the whole colour instead of being clamped: "300,0,0" counts as
        // missing and gets a fallback.
        if (!ok || channels[i] < 0 || channels[i] > 255)
            return {};
    }
    return QColor(channels[0], channels[1], channels[2], channels[3]);
}

struct Colors
{
    // Both readers below fill these by position, and all have the same type, so a change of order
    // here must be made in both or colours swap without a compile error.
    QColor window, windowText, base, text, button, buttonText, highlight, highlightedText, link, visitedLink;
};

Colors lxqtColors(QByteArrayView text)
{
    const QHash<QString, QString> group = readIniGroup(text, u"Palette");
    const auto color = [&group](const char *key) { return readColor(group.value(QString::fromLatin1(key))); };
    return {color("window_color"),      color("window_text_color"),      color("base_color"),
            color("text_color"),        color("button_color"),           color("button_text_color"),
            color("highlight_color"),   color("highlighted_text_color"), color("link_color"),
            color("link_visited_color")};
}

Colors kdeColors(QByteArrayView text)
{
    // Each call scans the whole text again for one group. Views supply the base, text and link
    // colours, while the other three groups supply a background and foreground pair each.
    const QHash<QString, QString> window = readIniGroup(text, u"Colors:Window");
    const QHash<QString, QString> view = readIniGroup(text, u"Colors:View");
    const QHash<QString, QString> button = readIniGroup(text, u"Colors:Button");
    const QHash<QString, QString> selection = readIniGroup(text, u"Colors:Selection");
    const QString background = QStringLiteral("BackgroundNormal");
    const QString foreground = QStringLiteral("ForegroundNormal");
    return {readColor(window.value(background)),
            readColor(window.value(foreground)),
            readColor(view.value(background)),
            readColor(view.value(foreground)),
            readColor(button.value(background)),
            readColor(button.value(foreground)),
            readColor(selection.value(background)),
            readColor(selection.value(foreground)),
            readColor(view.value(QStringLiteral("ForegroundLink"))),
            readColor(view.value(QStringLiteral("ForegroundVisited")))};
}

QColor either(const QColor &given, const QColor &otherwise)
{
    return given.isValid() ? given : otherwise;
}

// The average of each channel, rounded down, so 0 and 255 give 127. Alpha is not carried over: the
// result is opaque.
QColor mixed(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// Needs a valid window colour, which palette() checks first, because the other fallbacks start
// from it directly or through the button, base and text colours.
QPalette paletteOf(const Colors &colors, const QPalette &platform)
{
    const QColor window = colors.window;
    // HSL lightness decides: a window of 49,54,59 has (49 + 59) / 2 / 255, about 0.21, and counts
    // as dark, while 239,239,239 has about 0.94 and counts as light.
    const bool dark = window.lightnessF() < 0.5;
    const QColor windowText = either(colors.windowText, dark ? Qt::white : Qt::black);
    const QColor button = either(colors.button, window);
    const QColor base = either(colors.base, dark ? window.lighter(115) : QColor(Qt::white));
    const QColor text = either(colors.text, windowText);
    // Mid fills the sign-in buttons while they are off, under text in the window's colour: a shade away
    // from the window, lighter in a dark palette.
    const QColor mid = dark ? button.lighter(150) : button.darker(150);
    // The arguments go by position: window text, button, light, dark, mid, text, bright text,
    // base, window. This constructor fills every colour group alike.
    QPalette palette(windowText, button, button.lighter(150), button.darker(200), mid, text, Qt::white, base, window);
    palette.setColor(QPalette::ButtonText, either(colors.buttonText, windowText));
    palette.setColor(QPalette::AlternateBase, dark ? base.lighter(110) : base.darker(105));
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, mixed(text, base));
    // The accent cannot be derived from the window colour, so where the file lacks it the
    // platform's active one stays.
    palette.setColor(QPalette::Highlight,
                     either(colors.highlight, platform.color(QPalette::Active, QPalette::Highlight)));
    palette.setColor(QPalette::HighlightedText,
                     either(colors.highlightedText, platform.color(QPalette::Active, QPalette::HighlightedText)));
    palette.setColor(QPalette::Link, either(colors.link, platform.color(QPalette::Active, QPalette::Link)));
    palette.setColor(QPalette::LinkVisited,
                     either(colors.visitedLink, platform.color(QPalette::Active, QPalette::LinkVisited)));
    // Must come after the calls above: setColor() without a group writes the disabled group too
    // and would undo the dimming. White text on a window of 40,40,40 dims to 147,147,147.
    const QColor dimmed = mixed(windowText, window);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimmed);
    return palette;
}

} // namespace

std::optional<Kind> forDesktop(QStringView currentDesktop, QStringView platformTheme)
{
    // Whole entries are compared, without regard to case, so "kde" in a list matches but a longer
    // name containing it does not.
    const auto named = [currentDesktop](QStringView desktop) {
        const QList<QStringView> desktops = currentDesktop.split(u':');
        return std::any_of(desktops.begin(), desktops.end(),
                           [desktop](QStringView one) { return one.compare(desktop, Qt::CaseInsensitive) == 0; });
    };
    // Each desktop sets its own theme's name, or none, for Qt.
    const auto themeIsTheDesktops = [platformTheme](QStringView own) {
        return platformTheme.isEmpty() || platformTheme.compare(own, Qt::CaseInsensitive) == 0;
    };
    // KDE is asked first and settles the answer, so a list naming both desktops never reaches
    // LXQt. "KDE" with no theme or with "kde" gives Kde; with "qt6ct" it gives nothing.
    if (named(u"KDE"))
        return themeIsTheDesktops(u"kde") ? std::optional(Kind::Kde) : std::nullopt;
    if (named(u"LXQt"))
        return themeIsTheDesktops(u"lxqt") ? std::optional(Kind::Lxqt) : std::nullopt;
    return std::nullopt;
}

QString path(Kind kind)
{
    // The generic folder carries no application name, as these files belong to the desktop and not
    // to this program. Whether the file exists is not checked.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder + (kind == Kind::Kde ? QStringLiteral("/kdeglobals") : QStringLiteral("/lxqt/lxqt.conf"));
}

std::optional<QPalette> palette(Kind kind, QByteArrayView text, const QPalette &platform)
{
    const Colors colors = kind == Kind::Kde ? kdeColors(text) : lxqtColors(text);
    // Without a window colour there is no telling a dark palette from a light one, so the other
    // colours are not used either.
    if (!colors.window.isValid())
        return std::nullopt;
    return paletteOf(colors, platform);
}

} // namespace DesktopPaletteFile
