#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QVariant>

#include <optional>

// The settings an XSETTINGS manager (the settings daemon of Xfce, Cinnamon, MATE, GNOME on X11)
// publishes in its _XSETTINGS_SETTINGS property, by name: an integer as int, a string as QString (from
// UTF-8), a colour as QColor. Any other program may write that property, so the blob is read as hostile:
// one that is cut short, has an unknown byte order or value type, or runs past its end reads as nothing.
using XSettings = QHash<QByteArray, QVariant>;

std::optional<XSettings> parseXSettings(QByteArrayView blob);
