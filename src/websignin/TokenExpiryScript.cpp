#include "websignin/TokenExpiryScript.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The first segment is base64url: its two special letters are mapped back and it is padded to a
// multiple of 4, so 6 characters gain two equals signs. A missing or non-numeric exp counts as
// expired.
const char script[] = R"JS((function () {
  try {
    if (location.origin !== WEBSITE_ORIGIN) return;
    var token = localStorage.getItem('dyx.frontend.authToken');
    if (!token) return;
    var segment = token.split('.')[0].replace(/-/g, '+').replace(/_/g, '/');
    while (segment.length % 4 !== 0) segment += '=';
    var bytes = Uint8Array.from(atob(segment), function (c) { return c.charCodeAt(0); });
    var payload = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
    var exp = payload.exp;
    if (typeof exp !== 'number' || !isFinite(exp) || exp <= Date.now())
      localStorage.removeItem('dyx.frontend.authToken');
  } catch (error) {
  }
})();
)JS";

// The origin as a JavaScript string literal: JSON's escaping, so no setting can change the script.
QString stringLiteral(const QString &text)
{
    // The text is wrapped in an array to be serialised, then the two brackets are cut off.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QString tokenExpiryScript(const QString &websiteOrigin)
{
    return QString::fromUtf8(script).replace(QStringLiteral("WEBSITE_ORIGIN"), stringLiteral(websiteOrigin));
}

QString websiteOrigin(const QUrl &website)
{
    QUrl origin = website.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    // Browsers leave out the default port, so 443 goes while 8443 stays.
    if (origin.port() == 443)
        origin.setPort(-1);
    return origin.toString(QUrl::FullyEncoded);
}

bool isOnWebsite(const QUrl &page, const QUrl &website)
{
    return page.isValid() && !page.host().isEmpty() && websiteOrigin(page) == websiteOrigin(website);
}
