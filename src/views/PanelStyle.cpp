#include "views/PanelStyle.h"

#include "config.h"
#include "platform/files/ProgramFiles.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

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

// The application font the panel was drawn for, in pixels: Qt's own default on a desktop without a
// theme of its own, 9 pt at 96 dpi.
constexpr double drawnForTextPixels = 12;

// The dots per inch that turn the application font's points into pixels: those of the primary screen,
// as Qt's fonts take them.
double fontDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96;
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

double scale()
{
    const QFont font = QApplication::font();
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * fontDpi() / 72;
    return pixels / drawnForTextPixels;
}

int scaled(double points)
{
    return qRound(points * scale());
}

QFont font(double size, QFont::Weight weight, bool monospacedDigits)
{
    QFont font = applicationFont();
    // In points, as the desktop's own type: fractional pixels follow the desktop's size exactly.
    font.setPointSizeF(size * scale() * 72 / fontDpi());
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

namespace {

double luminance(const QColor &color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// The most a caption's surface darkens (or lightens) the window: the badge's fill over the card's.
constexpr double strongestSurfaceFill = 0.08;

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor readableOn(const QColor &color, const QColor &background, double contrast)
{
    const QColor away =
        contrastRatio(background, Qt::black) >= contrastRatio(background, Qt::white) ? Qt::black : Qt::white;
    constexpr int steps = 40;
    for (int step = 0; step < steps; ++step) {
        const QColor shade = blend(away, color, double(step) / steps);
        if (contrastRatio(shade, background) >= contrast)
            return shade;
    }
    return away;
}

QColor blend(const QColor &color, const QColor &background, double alpha)
{
    const auto mix = [alpha](double over, double under) { return float(over * alpha + under * (1 - alpha)); };
    return QColor::fromRgbF(mix(color.redF(), background.redF()), mix(color.greenF(), background.greenF()),
                            mix(color.blueF(), background.blueF()));
}

QColor primary(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

QColor secondary(const QWidget *widget)
{
    const QColor window = windowBackground(widget);
    const QColor surface = blend(primary(widget), window, strongestSurfaceFill);
    return readableOn(blend(primary(widget), window, 0.55), surface, textContrast);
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
    const QColor window = windowBackground(widget);
    return readableOn(isDark(widget) ? QColor(255, 69, 58) : QColor(255, 59, 48),
                      blend(primary(widget), window, strongestSurfaceFill), textContrast);
}

QColor blue(const QWidget *widget)
{
    return isDark(widget) ? QColor(10, 132, 255) : QColor(0, 122, 255);
}

QColor prominentFill(const QWidget *widget)
{
    const QPalette &palette = widget->palette();
    return readableOn(palette.color(QPalette::Active, QPalette::Highlight),
                      palette.color(QPalette::Active, QPalette::HighlightedText), textContrast);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace PanelStyle
