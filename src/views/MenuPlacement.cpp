/*
 * Places the menu against the button's edge and clamps it to the screen. QRect's bottom() and
 * right() are the last pixel inside, hence the + 1 terms.
 */
#include "views/MenuPlacement.h"

#include <algorithm>

QPoint menuPosition(const QRect &button, const QSize &menu, const QRect &availableScreen)
{
    const bool roomBelow = button.bottom() + menu.height() <= availableScreen.bottom();
    const int y = roomBelow ? button.bottom() + 1 : std::max(availableScreen.top(), button.top() - menu.height());
    // The left limit is applied last, so a menu wider than the screen keeps its left edge visible.
    const int x = std::max(availableScreen.left(), std::min(button.left(), availableScreen.right() + 1 - menu.width()));
    return {x, y};
}
