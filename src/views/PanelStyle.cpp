#include "views/PanelStyle.h"

#include "config.h"
#include "platform/ProgramFiles.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

namespace PanelStyle {

namespace {

// Families whose digits are tabular by default (font features cannot be asked for with this Qt), in
// order of preference; the font takes the first one installed, else the application's family. Not
// checked here: asking the font database would load it long before the panel is shown.
QStringList tabularDigitsFamilies()
{
    return {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans")};
}

// The families of the faces the program carries for the panel's Chinese (cut from Noto Sans CJK SC),
// loaded with the panel: its own words, whose glyphs lie side by side in a small font, then the everyday
// characters most names and messages are written with, read only when such a text shows. Both keep their
// Chinese forms whatever the user's language and show on a desktop without a Chinese font. After the
// desktop's own family, so Latin and digits keep its look; rarer characters take fontconfig's fallbacks.
QStringList panelFamilies()
{
    static const bool registered = [] {
        for (const char *installedPath : {DYX_PANEL_FONT_INSTALLED_PATHS}) {
            const QString path = ProgramFiles::locate(QString::fromUtf8(installedPath));
            if (QFontDatabase::addApplicationFont(path) < 0)
                qWarning("The panel's Chinese face %s could not be loaded", qPrintable(path));
        }
        return true;
    }();
    Q_UNUSED(registered)
    return {QStringLiteral(DYX_PANEL_FONT_FAMILY), QStringLiteral(DYX_EVERYDAY_FONT_FAMILY)};
}

} // namespace

QFont applicationFont()
{
    QFont font = QApplication::font();
    font.setFamilies(font.families() << panelFamilies());
    // The panel writes Chinese, digits and punctuation, which need no OpenType shaping: without it each
    // repaint of a ticking figure costs less, and the CJK faces' layout tables are never copied into
    // memory. Qt still shapes the scripts that require it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QFont font(double size, QFont::Weight weight, bool monospacedDigits)
{
    QFont font = applicationFont();
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    if (monospacedDigits)
        font.setFamilies(tabularDigitsFamilies() << font.families());
    return font;
}

QString digitShape(QString text)
{
    for (QChar &c : text) {
        if (c.isDigit())
            c = u'0';
    }
    return text;
}

QColor primary(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

QColor secondary(const QWidget *widget)
{
    return opacity(primary(widget), 0.55);
}

QColor opacity(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QColor windowBackground(const QWidget *widget)
{
    return widget->palette().color(QPalette::Window);
}

bool isDark(const QWidget *widget)
{
    return isDark(widget->palette());
}

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor red(const QWidget *widget)
{
    return isDark(widget) ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

QColor blue(const QWidget *widget)
{
    return isDark(widget) ? QColor(10, 132, 255) : QColor(0, 122, 255);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace PanelStyle
