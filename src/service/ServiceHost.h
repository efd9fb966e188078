#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <optional>

// The one deployment setting: the service host ("host" or "host:port"), from the per-user setting
// "dyx.service.host", else the build's default. The API and the website share it.

// https://HOST/ for a host text that is exactly a host with an optional port; absent otherwise.
std::optional<QUrl> serviceRootFor(const QString &host);

// Whether a valid host is configured (read once, then as the user enters one).
bool hasServiceHost();
// Saves a host the user entered and uses it from now on; false, and nothing saved, when it is not
// exactly a host with an optional port.
bool saveServiceHost(const QString &host);

// Whether an administrator pinned the host for everyone in a system-wide settings file.
bool serviceHostPinned();

// https://HOST/api/dyx; an empty URL when no valid host is configured.
QUrl apiBaseURL();
// https://HOST/; an empty URL when no valid host is configured.
QUrl webURL();
// What the user is told when a call or a web sign-in finds no valid host configured.
QString noServiceHostText();

// The CAs to trust for the service instead of the system's, from the PEM file named by
// "dyx.service.caCertificates"; read once. For a company whose service uses a private CA; certificate
// checks always stay on.
QList<QSslCertificate> serviceCaCertificates();
