#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariant>

class QDBusVariant;

// The colour scheme the user chose in the desktop's settings, as the desktop portal publishes it
// (org.freedesktop.appearance, color-scheme). GNOME keeps its dark style there alone, where this Qt's
// platform themes do not look.
class DesktopColorScheme : public QObject
{
    Q_OBJECT

public:
    enum class Scheme { NoPreference, Dark, Light };

    explicit DesktopColorScheme(QObject *parent = nullptr);

    Scheme scheme() const { return m_scheme; }
    // Reads the scheme, after subscribing to its changes. Without a portal, or with one that does not
    // answer within a few seconds, it stays at no preference until the portal announces a change.
    QCoro::Task<> follow();

    // The scheme a portal's value stands for: a uint32 in one variant, or in two as portals before
    // ReadOne send it; anything else means no preference.
    static Scheme fromPortalValue(const QVariant &value);

signals:
    void schemeChanged();

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void setScheme(Scheme scheme);

    Scheme m_scheme = Scheme::NoPreference;
};
