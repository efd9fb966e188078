/*
 * Chooses where the palette comes from through a chain of early returns, the last of which falls
 * back on the words in the GTK theme's name.
 */
#include "app/DesktopLook.h"

#include <QRegularExpression>

PaletteSource paletteSource(const DesktopLook &look, bool platformIsDark)
{
    using Scheme = DesktopColorScheme::Scheme;
    if (look.desktopPalette)
        return PaletteSource::Desktop;
    if (platformIsDark)
        return PaletteSource::Platform;
    // An explicit light scheme ends here too, so it wins over a GTK theme such as "Adwaita-dark".
    if (look.portalScheme != Scheme::NoPreference)
        return look.portalScheme == Scheme::Dark ? PaletteSource::Dark : PaletteSource::Platform;
    return look.gtkTheme && isDarkThemeName(*look.gtkTheme) ? PaletteSource::Dark : PaletteSource::Platform;
}

bool isDarkThemeName(QStringView name)
{
    // MATE's and GNOME's high-contrast dark themes.
    for (QStringView darkOne : {u"BlackMATE", u"HighContrastInverse", u"ContrastHighInverse"}) {
        if (name.compare(darkOne, Qt::CaseInsensitive) == 0)
            return true;
    }
    static const QRegularExpression separators(QStringLiteral("[-_.: ]"));
    const QList<QStringView> words = name.split(separators);
    // Only a whole word counts: "Mint-Y-Dark-Aqua" yields "Dark", "Arc-Darker" just "Darker".
    return std::any_of(words.begin(), words.end(),
                       [](QStringView word) { return word.compare(u"dark", Qt::CaseInsensitive) == 0; });
}
