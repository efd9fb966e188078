#include "app/PanelPlacement.h"

#include <algorithm>

namespace {

constexpr int gap = 6;

int clamp(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

} // namespace

QPoint panelPosition(const QRect &availableScreen, const QPoint &click, const QSize &panel)
{
    const bool below = click.y() < availableScreen.center().y();
    const int x = click.x() - panel.width() / 2;
    const int y = below ? click.y() + gap : click.y() - gap - panel.height();
    const QRect area = availableScreen.adjusted(gap, gap, -gap, -gap);
    return {clamp(x, area.left(), area.right() + 1 - panel.width()),
            clamp(y, area.top(), area.bottom() + 1 - panel.height())};
}
