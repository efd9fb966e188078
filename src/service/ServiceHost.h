#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <optional>

class Settings;

// The one deployment setting: the service host ("host" or "host:port"), from the per-user setting
// SettingsKey::serviceHost, else the build's default. The API and the website share it.

// https://HOST/ for a host text that is exactly a host with an optional port; absent otherwise.
std::optional<QUrl> serviceRootFor(const QString &host);

// Whether a valid host is configured now.
bool hasServiceHost(const Settings &settings);
// Saves a host the user entered, to be used from the next request on; false, and nothing saved, when it is not
// exactly a host with an optional port.
bool saveServiceHost(const Settings &settings, const QString &host);

// Whether an administrator pinned the host for everyone in a system-wide settings file.
bool serviceHostPinned(const Settings &settings);

// https://HOST/api/dyx; an empty URL when no valid host is configured.
QUrl apiBaseURL(const Settings &settings);
// https://HOST/; an empty URL when no valid host is configured.
QUrl webURL(const Settings &settings);
// What the user is told when a call or a web sign-in finds no valid host configured.
QString noServiceHostText();

// The CAs to trust for the service instead of the system's, from the PEM file named by
// SettingsKey::serviceCaCertificates, read again when the setting names another file. For a company
// whose service uses a private CA; certificate checks always stay on.
class ServiceCaCertificates
{
public:
    // Follows the setting; true when it named another file since the last call (or this is the first).
    bool refresh(const Settings &settings);
    // None: the system's CAs are trusted.
    const QList<QSslCertificate> &certificates() const { return m_certificates; }

private:
    std::optional<QString> m_path;
    QList<QSslCertificate> m_certificates;
};
