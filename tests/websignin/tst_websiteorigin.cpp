/*
 * Checks the origin text computed for a configured host. A row's host goes through serviceRootFor,
 * which may give no URL, and the resulting URL through websiteOrigin, whose text must equal the
 * expected origin exactly.
 */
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

QTEST_GUILESS_MAIN(WebsiteOriginTest)
#include "tst_websiteorigin.moc"
