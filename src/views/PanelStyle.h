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

// The application font at a size in the panel's points, which are logical pixels; `monospacedDigits` picks a family
// whose digits share one width, so figures that tick every second keep their place.
QFont font(double size, QFont::Weight weight = QFont::Normal, bool monospacedDigits = false);

// A text with each digit written as 0: in a font of `monospacedDigits`, texts of the same shape have the
// same width, so a figure is measured again only when its shape changes.
QString digitShape(QString text);

QColor primary(const QWidget *widget);
QColor secondary(const QWidget *widget);
QColor opacity(QColor color, double alpha);
QColor windowBackground(const QWidget *widget);
QColor red(const QWidget *widget);
QColor blue(const QWidget *widget);
bool isDark(const QWidget *widget);
bool isDark(const QPalette &palette);

// Sets a label's text colour through its palette.
void setTextColor(QWidget *widget, const QColor &color);

} // namespace PanelStyle
