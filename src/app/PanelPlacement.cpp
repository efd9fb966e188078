#include "app/PanelPlacement.h"

#include <algorithm>

namespace {

constexpr int gap = 6;

int clamp(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

QRect panelArea(const QRect &availableScreen)
{
    return availableScreen.adjusted(gap, gap, -gap, -gap);
}

QPoint anchorOf(const StatusItemClick &click)
{
    if (click.reported && (*click.reported - click.pointer).manhattanLength() <= reportedPointNearPointer)
        return *click.reported;
    return click.pointer;
}

} // namespace

QPoint panelPosition(const QRect &availableScreen, const StatusItemClick &click, const QSize &panel)
{
    const QPoint anchor = anchorOf(click);
    const bool below = anchor.y() < availableScreen.center().y();
    const int x = anchor.x() - panel.width() / 2;
    const int y = below ? anchor.y() + gap : anchor.y() - gap - panel.height();
    const QRect area = panelArea(availableScreen);
    return {clamp(x, area.left(), area.right() + 1 - panel.width()),
            clamp(y, area.top(), area.bottom() + 1 - panel.height())};
}

QSize panelMaximumSize(const QRect &availableScreen)
{
    return panelArea(availableScreen).size();
}
