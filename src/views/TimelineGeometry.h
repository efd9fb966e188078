#pragma once

#include "worktime/DaySnapshot.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

// Everything the day timeline draws, in the canvas' coordinates: the 08:30–22:30 window as a track,
// the two breaks, the spans counted as work, an hour grid, clock labels and the punch label. A function
// of the day's figures at an instant, the canvas width and the panel's scale only, so it is tested as numbers.
struct TimelineGeometry
{
    struct Text
    {
        QString text;
        QPointF center;
        bool operator==(const Text &) const = default;
    };
    struct Band
    {
        QRectF rect;
        Text label;
        bool operator==(const Band &) const = default;
    };
    struct PunchLabel
    {
        Text text;
        bool inside = false; // drawn white inside the longest block, else on a pill after the blocks
        QRectF pill;         // only when not inside
        QRectF extent;       // all the label covers, so that a new text repaints only there
        bool operator==(const PunchLabel &) const = default;
    };

    // The canvas' height in the panel's points: a line of clock labels over the track.
    static constexpr double height = 48;

    double axisWidth = 0; // W′: narrower than the canvas when the label needs room at the right
    QRectF track;
    QList<Band> breaks;
    QList<QRectF> blocks;
    double blockRadius = 0;  // the rounding of a block's corners
    bool punchedOut = false; // blocks are blue once a last punch is recorded, green while at work
    QList<QLineF> gridLines; // each whole hour from 09:00 to 22:00
    QList<Text> clockLabels;
    std::optional<PunchLabel> punchLabel;
    // The spans counted as work, in words, for assistive technology ("已打卡时段 09:00–12:30、14:00–16:00").
    QString description;

    // Equal geometries draw the same picture: the timeline is repainted only when it changes.
    bool operator==(const TimelineGeometry &) const = default;
};

// Measures a text in the punch label's font.
using TextWidth = std::function<double(const QString &)>;

// `scale` is the pixels of one of the panel's points (PanelStyle::scale): heights, insets and roundings
// grow with it, as the labels' text does.
TimelineGeometry timelineGeometry(const WorkTime::DayFigures &figures, double width, double scale,
                                  const TextWidth &punchLabelWidth);

// The part of the canvas that differs from `before` to `after` when only the blocks and the punch label
// changed, as from one second to the next at work: of a block that grew at its end, only that end.
// nullopt when anything else moved and all is redrawn.
std::optional<QRectF> timelineChangedArea(const TimelineGeometry &before, const TimelineGeometry &after);

// What the timeline says to assistive technology.
QString timelineAccessibleName();
