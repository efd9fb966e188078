/*
 * Checks serviceRootFor(), which turns a host with an optional port into an https root URL and
 * gives nothing for any other text in the table. The input is taken as it is or refused: it is not
 * trimmed, and extra parts are not cut off.
 */
#include "service/ServiceHost.h"

#include <QtTest>

class ServiceHostTest : public QObject
{
    Q_OBJECT

private slots:
    void root_data();
    void root();
};

void ServiceHostTest::root_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("root"); // empty: no valid host

    QTest::newRow("name") << "kq.example.com"
                          << "https://kq.example.com/";
    QTest::newRow("name and port") << "kq.example.com:8443"
                                   << "https://kq.example.com:8443/";
    QTest::newRow("address and port") << "127.0.0.1:9000"
                                      << "https://127.0.0.1:9000/";
    // The brackets are required to tell the colons of the address from the one before the port.
    QTest::newRow("IPv6") << "[::1]:9000"
                          << "https://[::1]:9000/";
    QTest::newRow("empty") << ""
                           << "";
    // Refused even though the scheme is the right one; the function adds https itself.
    QTest::newRow("with scheme") << "https://kq.example.com"
                                 << "";
    QTest::newRow("with path") << "kq.example.com/api"
                               << "";
    QTest::newRow("with user") << "me@kq.example.com"
                               << "";
    QTest::newRow("with query") << "kq.example.com?x=1"
                                << "";
    QTest::newRow("with space") << "kq example.com"
                                << "";
    QTest::newRow("surrounding space") << " kq.example.com"
                                       << "";
    QTest::newRow("line break") << "kq.example.com\r\nX: y"
                                << "";
    QTest::newRow("port not a number") << "kq.example.com:http"
                                       << "";
    // A colon promises a port, so leaving it empty does not mean the default one.
    QTest::newRow("empty port") << "kq.example.com:"
                                << "";
    // Ports end at 65535.
    QTest::newRow("port out of range") << "kq.example.com:70000"
                                       << "";
}

void ServiceHostTest::root()
{
    QFETCH(QString, host);
    QFETCH(QString, root);
    const std::optional<QUrl> formed = serviceRootFor(host);
    // An absent URL is compared as the empty text the table uses for "no valid host".
    QCOMPARE(formed ? formed->toString() : QString(), root);
}

QTEST_GUILESS_MAIN(ServiceHostTest)
#include "tst_servicehost.moc"
