#pragma once

#include <QPoint>
#include <QSize>

// One output of a Wayland compositor as it tells its clients: its top left corner in the desktop's
// logical layout, and its size in device pixels, turned as the output is.
struct CompositorOutput
{
    QPoint position;
    QSize pixels;

    friend bool operator==(const CompositorOutput &, const CompositorOutput &) = default;
};
