#pragma once

#include "platform/DesktopColorScheme.h"

#include <QObject>
#include <QPalette>

// The application's palette follows the desktop's dark style where Qt's does not (GNOME's, which this
// Qt's platform themes do not read): while the desktop asks for dark and the platform's palette is
// light, the program takes a dark palette with the desktop's accent; when the desktop asks for light
// again, the platform's palette comes back. A platform that gives a dark palette itself is left alone.
class DesktopPalette : public QObject
{
    Q_OBJECT

public:
    explicit DesktopPalette(QObject *parent = nullptr);

    // GNOME's dark style, with `accent` for selections and the sign-in buttons.
    static QPalette darkPalette(const QColor &accent);

    // Nothing to undo: the palette stays as the last scheme read left it.
    void recoverFromFailure() {}

private:
    void followScheme();

    DesktopColorScheme m_scheme;
    bool m_darkPaletteSet = false;
};
