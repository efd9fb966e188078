#include "platform/look/WindowScaleChoice.h"

#include "platform/look/XSettingsBlob.h"

#include <QList>

namespace {

// The user's own ways to scale Qt programs or to set their DPI.
const char *const usersOwnScaling[] = {
    qtScaleFactorVariable, "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
    "QT_FONT_DPI",         "QT_USE_PHYSICAL_DPI"};

// The DPI at which Qt and GTK draw at 1×.
constexpr int unscaledDpi = 96;
// XSETTINGS state a DPI in 1024ths.
constexpr int xsettingsDpiUnit = 1024;
// No desktop scales its windows further (GNOME's largest is 4); a blob that any program may write does
// not blow the panel up past the screen.
constexpr int largestWindowScale = 4;
// Past any screen's: a larger Xft.dpi is not one.
constexpr double largestDpi = 10000;

std::optional<int> integerSetting(const XSettings &settings, const QByteArray &name)
{
    const QVariant value = settings.value(name);
    if (value.metaType().id() != QMetaType::Int)
        return std::nullopt;
    return value.toInt();
}

// The Xft.dpi resource, the last one stated, read as Qt reads it.
std::optional<int> resourceDpi(const QByteArray &resources)
{
    static const QByteArray name("Xft.dpi:\t");
    std::optional<int> dpi;
    for (const QByteArray &line : resources.split('\n')) {
        if (!line.startsWith(name))
            continue;
        bool ok = false;
        const double value = line.sliced(name.size()).toDouble(&ok); // GNOME once wrote it with a fraction
        if (ok && value > 0 && value < largestDpi)
            dpi = qRound(value);
    }
    return dpi;
}

} // namespace

std::optional<int> qtScaleFactorFor(const DisplayScaleFacts &facts, const QProcessEnvironment &environment)
{
    for (const char *variable : usersOwnScaling) {
        if (environment.contains(QString::fromLatin1(variable)))
            return std::nullopt;
    }
    const std::optional<XSettings> settings = parseXSettings(facts.settingsBlob);
    if (!settings)
        return std::nullopt;
    const int scale = integerSetting(*settings, "Gdk/WindowScalingFactor").value_or(1);
    if (scale <= 1 || scale > largestWindowScale)
        return std::nullopt;

    // Qt takes XSETTINGS' DPI over the resource, and 96 for a DPI that is none.
    const std::optional<int> settingsDpi = integerSetting(*settings, "Xft/DPI");
    int qtDpi = settingsDpi ? *settingsDpi / xsettingsDpiUnit : resourceDpi(facts.resources).value_or(0);
    if (qtDpi <= 0)
        qtDpi = unscaledDpi;
    // The text DPI before the window scale: GNOME states it; GTK takes Xft/DPI for it where it is not.
    int textDpi = integerSetting(*settings, "Gdk/UnscaledDPI").value_or(settingsDpi.value_or(0)) / xsettingsDpiUnit;
    if (textDpi <= 0)
        textDpi = unscaledDpi;
    // Qt's DPI carries the scale when it is nearer the text DPI times the scale than the text DPI.
    if (2 * qint64(qtDpi) >= qint64(textDpi) * (1 + scale))
        return std::nullopt;
    return scale;
}
