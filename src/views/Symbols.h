#pragma once

#include <QColor>
#include <QIcon>

// The small pictures of the panel. Each comes from the desktop's icon theme when it has one, else it is
// drawn in the given colour.
enum class Symbol { Refresh, OpenExternal, More, Clock, ArrowToLine };

QIcon symbolIcon(Symbol symbol, const QColor &color);

// Reads the icon theme's index ahead of the first panel, which would otherwise wait for it; the theme
// keeps it, so later lookups are quick.
void loadSymbolTheme();
