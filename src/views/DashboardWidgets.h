#pragma once

#include "views/Symbols.h"

#include <QLabel>
#include <QWidget>

// The small pieces the day dashboard is built of.

// One line of text cut with "…" when it does not fit, instead of widening the panel.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A figure that changes every second, such as a running time. Its size is held fixed at what its text
// needs, so a new text of the same width (tabular digits) repaints the label alone instead of laying
// out the whole panel again; only a text of another width changes the size.
class FigureLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;
    void setFigure(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitText();

    QString m_fittedShape; // the text last measured, its digits as zeros
};

// A label on a softly filled rounded rectangle: the day's punch status.
class BadgeLabel : public QLabel
{
    Q_OBJECT

public:
    explicit BadgeLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A small caption with a picture before it ("首次", the user's name).
class SymbolLabel : public QWidget
{
    Q_OBJECT

public:
    SymbolLabel(Symbol symbol, const QFont &font, const QColor &color, bool elide, QWidget *parent = nullptr);
    void setText(const QString &text) { m_text->setText(text); }
    QString text() const { return m_text->text(); }

private:
    QLabel *m_text;
};

// A captioned figure: a small grey title above a large value.
class MetricView : public QWidget
{
    Q_OBJECT

public:
    MetricView(Qt::Alignment alignment, QWidget *parent = nullptr);
    // A screen reader says the title with `spokenValue`, or with the value when that is empty: a figure
    // that ticks every second is spoken to the minute, or a focused one would be read out every second.
    void setMetric(const QString &title, const QString &value, const QString &spokenValue = {});
    QString title() const { return m_title->text(); }
    QString value() const { return m_value->text(); }

protected:
    // What a screen reader says for the whole metric: its title with its value.
    void setSpokenName(const QString &name);

    QLabel *m_title;
    FigureLabel *m_value;
};

// A metric on its own rounded tile, sharing its row equally with its neighbours.
class CountdownTile : public MetricView
{
    Q_OBJECT

public:
    explicit CountdownTile(QWidget *parent = nullptr);
    // The departure time for a target, spoken with what it is ("5h 下班 15:26:12").
    void setDeparture(const QString &target, const QString &time);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A rounded rectangle of the given radius (in the panel's points) and fill, stroked inside its edge when
// strokeOpacity is above 0; only the exposed part is painted, and a part away from the corners and the
// edge is a plain fill.
void paintPanelShape(QWidget *widget, const QRegion &exposed, double radius, double fillOpacity,
                     double strokeOpacity = 0);
// Shows or hides a part of the panel when that changes: showing a part of a closed panel again would lay
// the whole panel out at once, loading its fonts long before it is opened.
void setShown(QWidget *widget, bool shown);
// A thin horizontal line between sections.
QWidget *horizontalDivider(QWidget *parent);
