#pragma once

#include <QColor>
#include <QFont>

class QPalette;
class QWidget;

// The panel's look: type sizes, the adaptive text colours and the system accent colours, all taken from
// the desktop's palette so that the panel follows a light or dark theme.
namespace PanelStyle {

// The application font with the panel's Chinese face after the desktop's family, for widgets that keep
// the desktop's type size (the sign-in fields).
QFont applicationFont();

// The panel is measured in its own points: one is a logical pixel while the desktop's text has the size
// the panel was drawn for (Qt's own default application font, 9 pt), and all of them grow with the
// desktop's text. The pixels of one point at the desktop's present text size:
double scale();
// A length in the panel's points, in whole pixels.
int scaled(double points);

// The application font at a size in the panel's points; `monospacedDigits` picks a family whose digits
// share one width, so figures that tick every second keep their place.
QFont font(double size, QFont::Weight weight = QFont::Normal, bool monospacedDigits = false);

// A text with each digit written as 0: in a font of `monospacedDigits`, texts of the same shape have the
// same width, so a figure is measured again only when its shape changes.
QString digitShape(QString text);

// Contrast that small text needs against its background, and large figures (WCAG AA).
constexpr double textContrast = 4.5;
constexpr double figureContrast = 3.0;

// The contrast ratio between two opaque colours, from 1 (the same) to 21 (black and white).
double contrastRatio(const QColor &a, const QColor &b);
// The colour itself when it has the contrast asked for against the background, else the nearest shade
// of it that has: darker on a light background, lighter on a dark one.
QColor readableOn(const QColor &color, const QColor &background, double contrast);
// `color` laid over `background` at `alpha`, as one opaque colour.
QColor blend(const QColor &color, const QColor &background, double alpha);

QColor primary(const QWidget *widget);
// The dimmed text of captions: the text colour towards the background, but never below the contrast
// small text needs on any of the panel's surfaces.
QColor secondary(const QWidget *widget);
QColor opacity(QColor color, double alpha);
QColor windowBackground(const QWidget *widget);
// The red and blue accents, in shades that text keeps its contrast with.
QColor red(const QWidget *widget);
QColor blue(const QWidget *widget);
// The fill of the filled sign-in buttons: the desktop's accent, in a shade that their text can be read on.
QColor prominentFill(const QWidget *widget);
bool isDark(const QWidget *widget);
bool isDark(const QPalette &palette);

// Sets a label's text colour through its palette.
void setTextColor(QWidget *widget, const QColor &color);

} // namespace PanelStyle
