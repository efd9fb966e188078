#pragma once

#include "app/DesktopLook.h"
#include "platform/look/DesktopColorScheme.h"
#include "platform/look/DesktopPaletteFile.h"

#include <QObject>
#include <QPalette>

#include <memory>

class WatchedFile;
class XSettingsWatcher;

// The application's palette follows the desktop's look live where Qt's does not: the dark style of the
// desktop portal (GNOME), the GTK theme the XSETTINGS manager names (Xfce, Cinnamon, MATE), and the
// palette in the settings file of LXQt and KDE Plasma. Dark there while the platform's palette is light,
// the program takes a dark palette with the desktop's accent; light again, the platform's palette comes
// back. A platform that gives a dark palette itself is left alone. Which one wins: paletteSource().
class DesktopPalette : public QObject
{
    Q_OBJECT

public:
    explicit DesktopPalette(QObject *parent = nullptr);
    ~DesktopPalette() override;

    // GNOME's dark style, with `accent` for selections and the sign-in buttons.
    static QPalette darkPalette(const QColor &accent);

    // Nothing to undo: the palette stays as the last look read left it.
    void recoverFromFailure() {}

private:
    void followLook();

    DesktopColorScheme m_scheme;
    std::unique_ptr<XSettingsWatcher> m_xsettings;
    std::optional<DesktopPaletteFile::Kind> m_paletteFileKind;
    std::unique_ptr<WatchedFile> m_paletteFile;
    QPalette m_platform; // the platform's palette, as it was when the program last took its own
    bool m_ownPaletteSet = false;
};
