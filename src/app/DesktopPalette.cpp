/*
 * Keeps the application's palette in step with the desktop's look. Change signals from the
 * XSETTINGS watcher, the portal scheme and, where the desktop has one, the palette settings file
 * all lead to followLook(), which reads the sources afresh instead of taking the change from the
 * signal. It lets paletteSource() decide between them, then sets, keeps or gives back the
 * application's palette. m_platform and m_ownPaletteSet carry over from one run to the next, so
 * that the program's own palette is not taken for the platform's.
 */
#include "app/DesktopPalette.h"

#include "platform/DetachedTask.h"
#include "platform/files/WatchedFile.h"
#include "platform/look/XSettingsWatcher.h"
#include "views/PanelStyle.h"

#include <QApplication>

namespace {

const QByteArray gtkThemeSetting = QByteArrayLiteral("Net/ThemeName");

} // namespace

DesktopPalette::DesktopPalette(QObject *parent)
    : QObject(parent),
      m_xsettings(std::make_unique<XSettingsWatcher>()),
      m_paletteFileKind(DesktopPaletteFile::forDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                                       qEnvironmentVariable("QT_QPA_PLATFORMTHEME")))
{
    // Without a kind there is no file to watch: m_paletteFile stays null, and followLook() tests
    // it before it dereferences the kind.
    if (m_paletteFileKind) {
        m_paletteFile = std::make_unique<WatchedFile>(DesktopPaletteFile::path(*m_paletteFileKind));
        connect(m_paletteFile.get(), &WatchedFile::contentsChanged, this, &DesktopPalette::followLook);
    }
    connect(m_xsettings.get(), &XSettingsWatcher::settingsChanged, this, &DesktopPalette::followLook);
    connect(&m_scheme, &DesktopColorScheme::schemeChanged, this, &DesktopPalette::followLook);
    // Run once directly, so that a palette is chosen without waiting for a change; the scheme is
    // followed only after its signal is connected.
    followLook();
    startDetached(this, [](DesktopPalette &palette) { return palette.m_scheme.follow(); });
}

DesktopPalette::~DesktopPalette() = default;

QPalette DesktopPalette::darkPalette(const QColor &accent)
{
    const QColor text(Qt::white);
    const QColor dimmedText(0x8a, 0x8a, 0x8a);
    const QColor window(0x24, 0x24, 0x24);
    // Fields a shade lighter than the window, as GNOME's dark style fills them.
    const QColor field(0x30, 0x30, 0x30);
    const QColor button(0x38, 0x38, 0x38);
    // Brighter than the button, as in other dark schemes: the sign-in buttons fill with it when they
    // are off, under text in the window's colour.
    const QColor mid(0x4a, 0x4a, 0x4a);
    QPalette palette(button, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, text);
    palette.setColor(QPalette::Base, field);
    palette.setColor(QPalette::AlternateBase, field.lighter(110));
    palette.setColor(QPalette::ToolTipBase, button);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimmedText);
    palette.setColor(QPalette::Light, button.lighter(140));
    palette.setColor(QPalette::Midlight, button.lighter(120));
    palette.setColor(QPalette::Mid, mid);
    palette.setColor(QPalette::Dark, window.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::Link, accent.lighter(140));
    palette.setColor(QPalette::LinkVisited, accent.lighter(110));
    // Must come after the calls above: setColor() without a group writes the disabled group too
    // and would undo the dimming.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimmedText);
    return palette;
}

void DesktopPalette::followLook()
{
    // Once the program has set its own palette, QApplication::palette() returns that one. Taking
    // it for the platform's would make a light platform look dark, and the next run would switch
    // back to the light palette.
    if (!m_ownPaletteSet)
        m_platform = QApplication::palette();
    std::optional<QPalette> own; // the palette the program sets itself
    if (m_paletteFile)
        own = DesktopPaletteFile::palette(*m_paletteFileKind, m_paletteFile->contents(), m_platform);
    DesktopLook look{m_scheme.scheme(), std::nullopt, own.has_value()};
    if (const QVariant theme = m_xsettings->settings().value(gtkThemeSetting);
        theme.metaType().id() == QMetaType::QString)
        look.gtkTheme = theme.toString();

    switch (paletteSource(look, PanelStyle::isDark(m_platform))) {
    case PaletteSource::Platform:
        if (m_ownPaletteSet) {
            // A palette that sets no colour gives the platform's back, and follows it again.
            QApplication::setPalette(QPalette());
            m_ownPaletteSet = false;
        }
        return;
    case PaletteSource::Dark:
        own = darkPalette(m_platform.color(QPalette::Active, QPalette::Highlight));
        break;
    // own already holds the file's palette: Desktop is returned only when own.has_value() was true
    // above.
    case PaletteSource::Desktop:
        break;
    }
    // Set only when it differs: each new palette builds the open panel again.
    if (!m_ownPaletteSet || QApplication::palette() != *own)
        QApplication::setPalette(*own);
    m_ownPaletteSet = true;
}
