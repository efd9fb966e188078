/*
 * Works out where the panel goes by plain geometry, keeping no state: screens, points and desktop
 * names all come from the caller. One path picks an anchor, derives a position from it and clamps
 * that into the screen less a margin. Another converts display pixels to the program's
 * coordinates, with scaledAsOutputs() supplying the ratios fromDisplayPixels() divides by.
 */
#include "app/PanelPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int gap = 6;

int clamp(int value, int low, int high)
{
    // low wins when high is below it, so a panel larger than the area keeps its top left corner on
    // the screen.
    return std::max(low, std::min(value, high));
}

QRect panelArea(const QRect &availableScreen)
{
    return availableScreen.adjusted(gap, gap, -gap, -gap);
}

// XDG_CURRENT_DESKTOP lists the desktop's names, most specific first.
bool isKdePlasma(QStringView currentDesktop)
{
    for (QStringView desktop : currentDesktop.split(u':')) {
        if (desktop.compare(u"KDE", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

std::optional<QPoint> panelAnchor(const PanelOpening &opening)
{
    if (opening.reported &&
        (!opening.pointer || (*opening.reported - *opening.pointer).manhattanLength() <= reportedPointNearPointer))
        return opening.reported;
    return opening.pointer;
}

QPoint panelPosition(const QRect &availableScreen, const PanelOpening &opening, const QSize &panel)
{
    const QRect area = panelArea(availableScreen);
    const int top = area.top();
    // QRect::bottom() is the last row inside, hence the 1: on a 1080-row screen at 0 the area ends
    // at 1073, and a panel 400 high starts at 674.
    const int bottom = area.bottom() + 1 - panel.height();
    int x = area.right() + 1 - panel.width();
    int y = opening.corner == StatusAreaCorner::TopRight ? top : bottom;
    if (const std::optional<QPoint> anchor = panelAnchor(opening)) {
        const bool below = anchor->y() < availableScreen.center().y();
        x = anchor->x() - panel.width() / 2;
        if (!opening.fromItem && !opening.reported)
            y = below ? top : bottom;
        else
            y = below ? anchor->y() + gap : anchor->y() - gap - panel.height();
    }
    return {clamp(x, area.left(), area.right() + 1 - panel.width()), clamp(y, top, bottom)};
}

QSize panelMaximumSize(const QRect &availableScreen)
{
    return panelArea(availableScreen).size();
}

QPoint fromDisplayPixels(QPoint point, const QList<ScaledScreen> &screens)
{
    for (const ScaledScreen &screen : screens) {
        const QPoint origin = screen.geometry.topLeft();
        const QRect pixels(origin, QSize(int(std::lround(screen.geometry.width() * screen.ratio)),
                                         int(std::lround(screen.geometry.height() * screen.ratio))));
        if (pixels.contains(point)) {
            // Rounded down to stay on the screen: at ratio 2 and 1280 wide, the last pixel's
            // offset 2559 gives 1279.5, and rounding up to 1280 would land outside.
            const QPointF offset = QPointF(point - origin) / screen.ratio;
            return origin + QPoint(int(std::floor(offset.x())), int(std::floor(offset.y())));
        }
    }
    return point;
}

QList<ScaledScreen> scaledAsOutputs(const QList<ScaledScreen> &screens, const QList<CompositorOutput> &outputs)
{
    QList<ScaledScreen> scaled = screens;
    for (ScaledScreen &screen : scaled) {
        const auto output = std::ranges::find(outputs, screen.geometry.topLeft(), &CompositorOutput::position);
        // An output 2560 pixels wide over a geometry 1280 wide gives 2. The check for an empty
        // geometry keeps a zero width out of the division.
        if (output != outputs.cend() && !screen.geometry.isEmpty())
            screen.ratio = double(output->pixels.width()) / screen.geometry.width();
    }
    return scaled;
}

StatusAreaCorner statusAreaCorner(QStringView currentDesktop)
{
    return isKdePlasma(currentDesktop) ? StatusAreaCorner::BottomRight : StatusAreaCorner::TopRight;
}

bool reportsInOutputPixels(QStringView currentDesktop)
{
    return isKdePlasma(currentDesktop);
}
