#pragma once

#include <QString>
#include <QUrl>

// The script the sign-in window runs at the start of every main-frame document: on the website's own
// origin it removes a stored token whose expiry (the member "exp" of its first segment, in milliseconds)
// has passed, before the page or the token poll can read it. Any error leaves the token in place.
QString tokenExpiryScript(const QString &websiteOrigin);

// The origin a page of this https URL sees as location.origin: the host in its ASCII form, the port only
// when it is not 443, no trailing slash.
QString websiteOrigin(const QUrl &website);

// Whether a page lies on the website's origin, the one the script acts on: the same scheme, host and
// port, as browsers compare origins.
bool isOnWebsite(const QUrl &page, const QUrl &website);
