#pragma once

#include <QColor>
#include <QIcon>

// The small pictures of the panel, all of the program's own drawing in one line weight, in the colour
// given (the palette's text colour), never looked up in the desktop's icon theme. Each is drawn afresh
// for the pixels it is shown on, so it stays sharp at every scale (100 %, 125 %, 150 %, 200 %).
enum class Symbol { Refresh, OpenExternal, More, Clock, ArrowToLine };

QIcon symbolIcon(Symbol symbol, const QColor &color);
