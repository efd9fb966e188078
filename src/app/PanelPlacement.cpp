/*
 * Works out where the panel goes and how large it may be; both results use the same screen area,
 * shrunk by the gap on each side, so a panel within the maximum size fits it whole.
 */
#include "app/PanelPlacement.h"

#include <algorithm>

namespace {

constexpr int gap = 6;

int clamp(int value, int low, int high)
{
    // The lower bound wins when high is below low: a panel too large for the area keeps its top
    // left corner in view.
    return std::max(low, std::min(value, high));
}

QRect panelArea(const QRect &availableScreen)
{
    return availableScreen.adjusted(gap, gap, -gap, -gap);
}

QPoint anchorOf(const PanelOpening &opening)
{
    if (opening.reported && (*opening.reported - opening.pointer).manhattanLength() <= reportedPointNearPointer)
        return *opening.reported;
    return opening.pointer;
}

} // namespace

QPoint panelPosition(const QRect &availableScreen, const PanelOpening &opening, const QSize &panel)
{
    const QPoint anchor = anchorOf(opening);
    const bool below = anchor.y() < availableScreen.center().y();
    const QRect area = panelArea(availableScreen);
    const int x = anchor.x() - panel.width() / 2;
    int y = below ? anchor.y() + gap : anchor.y() - gap - panel.height();
    if (!opening.fromItem)
        y = below ? area.top() : area.bottom() + 1 - panel.height();
    // QRect's right() and bottom() are the last pixels inside, hence the + 1.
    return {clamp(x, area.left(), area.right() + 1 - panel.width()),
            clamp(y, area.top(), area.bottom() + 1 - panel.height())};
}

QSize panelMaximumSize(const QRect &availableScreen)
{
    return panelArea(availableScreen).size();
}
