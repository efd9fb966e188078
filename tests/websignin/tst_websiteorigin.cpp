#include "service/ServiceHost.h"
#include "websignin/TokenExpiryScript.h"

#include <QtTest>

// The expiry script acts only where location.origin equals the origin it was given; a browser writes that
// origin without its default port and with the host in its ASCII form.
class WebsiteOriginTest : public QObject
{
    Q_OBJECT

private slots:
    void originIsTheOneThePageSees_data();
    void originIsTheOneThePageSees();
    void tokenIsReadOnTheWebsitesOriginAlone_data();
    void tokenIsReadOnTheWebsitesOriginAlone();
};

void WebsiteOriginTest::originIsTheOneThePageSees_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("origin");

    QTest::newRow("plain") << "kq.example.com"
                           << "https://kq.example.com";
    // 443 is the default port of https, so this host and the bare one must give the same origin,
    // while 8443 in the next row has to stay.
    QTest::newRow("default port dropped") << "kq.example.com:443"
                                          << "https://kq.example.com";
    QTest::newRow("other port kept") << "kq.example.com:8443"
                                     << "https://kq.example.com:8443";
    QTest::newRow("capitals") << "KQ.Example.COM"
                              << "https://kq.example.com";
    QTest::newRow("internationalised host") << "考勤.example.com"
                                            << "https://xn--whrx36h.example.com";
    QTest::newRow("internationalised, default port") << "bücher.example:443"
                                                     << "https://xn--bcher-kva.example";
    QTest::newRow("address") << "127.0.0.1:8443"
                             << "https://127.0.0.1:8443";
    // The brackets are part of the address in a URL: without them the colons of ::1 could not be
    // told from the one before a port.
    QTest::newRow("IPv6 address") << "[::1]:443"
                                  << "https://[::1]";
}

void WebsiteOriginTest::originIsTheOneThePageSees()
{
    QFETCH(QString, host);
    QFETCH(QString, origin);

    const std::optional<QUrl> website = serviceRootFor(host);
    // Ends the row here, before an empty optional is dereferenced.
    QVERIFY(website);
    QCOMPARE(websiteOrigin(*website), origin);
}

void WebsiteOriginTest::tokenIsReadOnTheWebsitesOriginAlone_data()
{
    QTest::addColumn<QString>("host"); // the setting
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("onWebsite");

    QTest::newRow("a page of the website") << "kq.example.com"
                                           << "https://kq.example.com/board?x=1#top" << true;
    QTest::newRow("default port written out") << "kq.example.com"
                                              << "https://kq.example.com:443/" << true;
    QTest::newRow("capitals") << "kq.example.com"
                              << "https://KQ.example.com/" << true;
    QTest::newRow("same host, another port") << "kq.example.com"
                                             << "https://kq.example.com:8443/" << false;
    QTest::newRow("same host, default port for a setting with a port") << "kq.example.com:8443"
                                                                       << "https://kq.example.com/" << false;
    QTest::newRow("another host") << "kq.example.com"
                                  << "https://auth.example.com/" << false;
    QTest::newRow("plain http") << "kq.example.com"
                                << "http://kq.example.com/" << false;
    QTest::newRow("plain http on port 443") << "kq.example.com"
                                            << "http://kq.example.com:443/" << false;
    QTest::newRow("no page") << "kq.example.com"
                             << "" << false;
}

void WebsiteOriginTest::tokenIsReadOnTheWebsitesOriginAlone()
{
    QFETCH(QString, host);
    QFETCH(QString, page);
    QFETCH(bool, onWebsite);

    const std::optional<QUrl> website = serviceRootFor(host);
    QVERIFY(website);
    QCOMPARE(isOnWebsite(QUrl(page), *website), onWebsite);
}

QTEST_GUILESS_MAIN(WebsiteOriginTest)
#include "tst_websiteorigin.moc"
