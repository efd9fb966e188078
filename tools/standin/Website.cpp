/*
 * Builds the website's pages as self-contained HTML whose scripts carry the sign-in from page to
 * page in the browser. The root page links to the authorize page on the second host, which sends
 * the browser to the callback page, which stores a new token and returns to the root page. The
 * callback also registers that token with the shared sample before the browser sees it. A pending
 * seed or leave request is written into one root page and then forgotten.
 */
#include "Website.h"

#include "SampleService.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

// Both hosts reach the same server and differ only in the request's host name. To the browser they
// are separate origins, each with its own local storage.
const QString authHost = QStringLiteral("auth.localhost");

// A JavaScript string literal for use inside a <script> element: no "</script>" can end it early.
QByteArray jsLiteral(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2).replace("<", "\\u003c");
}

// Title and body go in unescaped, so callers must pass fixed markup or values they have already
// encoded.
QByteArray html(const QString &title, const QByteArray &body)
{
    return "<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" + title.toUtf8() +
           "</title></head><body style=\"font-family: sans-serif; padding: 24px\">" + body + "</body></html>";
}

} // namespace

std::optional<QByteArray> Website::page(const QUrl &url)
{
    const QString path = url.path();
    // The host is decided first: the second host has no page but /authorize, and the website's own
    // host has no /authorize.
    if (url.host() == authHost)
        return path == QLatin1String("/authorize") ? std::optional(authorizePage(url)) : std::nullopt;
    if (path == QLatin1String("/"))
        return rootPage(url);
    if (path == QLatin1String("/callback"))
        return callbackPage();
    if (path == QLatin1String("/help"))
        return html(QStringLiteral("帮助"), "<p>考勤问题请联系人事部。</p>");
    return std::nullopt;
}

QByteArray Website::rootPage(const QUrl &url)
{
    const QString origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString();
    const QString authorize = QStringLiteral("https://%1:%2/authorize?back=").arg(authHost).arg(url.port()) +
                              QString::fromLatin1(QUrl::toPercentEncoding(origin));
    // The exchange clears the seed as it is read. The seeding page reloads the root, and a seed
    // still set would make it reload forever.
    const QByteArray seed = m_seed ? jsLiteral(*std::exchange(m_seed, std::nullopt)) : QByteArray("null");
    const std::optional<Leaving> leaving = std::exchange(m_leaveFor, std::nullopt);
    const QByteArray leaveFor = leaving ? jsLiteral(leaving->url) : QByteArray("null");
    // Without a leave request the window.open line is still written, but the script's null check
    // keeps it from running.
    const QByteArray leave =
        leaving && leaving->inPlace ? "location.href = leaveFor;" : "window.open(leaveFor, '_blank');";
    // The seeding page reports nothing; the page it reloads reads the token back and reports it,
    // or an empty body if there is none. Automatic sign-in clicks the link only when no token is
    // stored, so returning from the callback doesn't start another round.
    return html(QStringLiteral("蓝杉杉考勤"),
                "<h1>蓝杉杉考勤</h1><p id=\"state\"></p>"
                "<p><a id=\"feishu\" href=\"" +
                    authorize.toUtf8() +
                    "\" target=\"_blank\">使用飞书登录</a></p>"
                    "<p><a href=\"/help\" target=\"_blank\">帮助</a></p><script>\n"
                    "var seed = " +
                    seed +
                    ";\n"
                    "if (seed !== null) {\n"
                    "  localStorage.setItem('dyx.frontend.authToken', seed);\n"
                    "  location.replace('/?seeded');\n"
                    "} else {\n"
                    "  var token = localStorage.getItem('dyx.frontend.authToken');\n"
                    "  fetch('/__seen', {method: 'POST', body: token || ''});\n"
                    "  document.getElementById('state').textContent = token ? '已登录' : '未登录';\n"
                    "  if (!token && " +
                    (m_automaticSignIn ? "true" : "false") +
                    ")\n"
                    "    setTimeout(function () { document.getElementById('feishu').click(); }, 300);\n"
                    "  var leaveFor = " +
                    leaveFor +
                    ";\n"
                    "  if (leaveFor !== null) {\n"
                    "    " +
                    leave +
                    "\n"
                    "    setTimeout(function () { fetch('/__seen', {method: 'POST', body: 'stayed'}); }, 2000);\n"
                    "  }\n"
                    "}\n</script>");
}

QByteArray Website::authorizePage(const QUrl &url) const
{
    const QString back = QUrlQuery(url).queryItemValue(QStringLiteral("back"), QUrl::FullyDecoded);
    const QByteArray target = jsLiteral(back + QStringLiteral("/callback?code=granted"));
    // The automatic grant clicks the same button after 1.5 seconds, so both ways run one handler.
    // No token exists yet at this point; the callback makes it.
    return html(QStringLiteral("飞书授权"),
                "<h1>飞书授权</h1><p>蓝杉杉考勤 请求使用你的飞书身份登录。</p>"
                "<button id=\"grant\">同意授权</button><script>\n"
                "// This host's own storage item of the same name must never be taken for the website's token.\n"
                "localStorage.setItem('dyx.frontend.authToken', 'feishu-page-token');\n"
                "var grant = document.getElementById('grant');\n"
                "grant.onclick = function () { location.href = " +
                    target + "; };\n" +
                    (m_automaticSignIn ? "setTimeout(function () { grant.click(); }, 1500);\n" : "") + "</script>");
}

QByteArray Website::callbackPage()
{
    // Milliseconds, not the seconds usual for "exp": seven days add 604,800,000. A double holds
    // values of this size exactly.
    const qint64 expires = QDateTime::currentMSecsSinceEpoch() + 7LL * 24 * 3600 * 1000;
    // The URL-safe alphabet has no dot and the padding is left off, so the first dot in the token
    // marks the end of the payload.
    const QByteArray payload = QJsonDocument(QJsonObject{{"exp", double(expires)}, {"sub", "u10086"}})
                                   .toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QString token = QString::fromLatin1(payload) + QStringLiteral(".standin-signature");
    // Registering before the page is returned means the browser can't use the token too early.
    m_sample.acceptToken(token);
    // The token must be stored before the redirect, because the root page reads it as soon as it
    // loads. Replacing the location keeps the callback out of the history, so going back doesn't
    // issue another token.
    return html(QStringLiteral("登录成功"), "<p>登录成功，正在返回…</p><script>\n"
                                            "localStorage.setItem('dyx.frontend.authToken', " +
                                                jsLiteral(token) +
                                                ");\n"
                                                "location.replace('/');\n</script>");
}
