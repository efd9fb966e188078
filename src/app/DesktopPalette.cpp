#include "app/DesktopPalette.h"

#include "platform/DetachedTask.h"
#include "views/PanelStyle.h"

#include <QApplication>

DesktopPalette::DesktopPalette(QObject *parent) : QObject(parent)
{
    connect(&m_scheme, &DesktopColorScheme::schemeChanged, this, &DesktopPalette::followScheme);
    startDetached(this, [](DesktopPalette &palette) { return palette.m_scheme.follow(); });
}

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
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimmedText);
    return palette;
}

void DesktopPalette::followScheme()
{
    const bool wanted = m_scheme.scheme() == DesktopColorScheme::Scheme::Dark;
    if (wanted == m_darkPaletteSet)
        return;
    if (wanted) {
        const QPalette platform = QApplication::palette();
        if (PanelStyle::isDark(platform))
            return;
        QApplication::setPalette(darkPalette(platform.color(QPalette::Active, QPalette::Highlight)));
    } else {
        // A palette that sets no colour gives the platform's back, and follows it again.
        QApplication::setPalette(QPalette());
    }
    m_darkPaletteSet = wanted;
}
