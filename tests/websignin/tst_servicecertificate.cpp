/*
 * Runs isIssuedByServiceCa over a table of certificate files and host names. initTestCase fills
 * the temporary folder by running the certificate script, so it has to succeed before the rows,
 * which point into that folder, are of use. The rows hold file paths only; the test turns them
 * into certificate lists just before the call.
 */
#include "websignin/ServiceCertificate.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The check that lets the web view trust a deployment's own CA for the service's website, on the
// stand-in's throwaway certificates.
class ServiceCertificateTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chainMustLeadToTheCaAndNameTheHost_data();
    void chainMustLeadToTheCaAndNameTheHost();

private:
    QTemporaryDir m_certs;
};

void ServiceCertificateTest::initTestCase()
{
    // execute() gives a negative value when the script cannot start or crashes, so comparing with
    // 0 covers that as well as a script that fails.
    QCOMPARE(QProcess::execute(QStringLiteral(DYX_MAKE_CERTS_PATH), {m_certs.path()}), 0);
}

void ServiceCertificateTest::chainMustLeadToTheCaAndNameTheHost_data()
{
    QTest::addColumn<QString>("chain");
    QTest::addColumn<QString>("authorities");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("issued");

    const QString server = m_certs.filePath("server.pem"); // the server's certificate, then the CA
    const QString ca = m_certs.filePath("ca.pem");
    // The same name as the stand-in's CA, another key.
    const QString unrelated = QStringLiteral(DYX_TEST_DATA_DIR "/unrelated-ca.pem");
    QTest::newRow("address it names") << server << ca << "127.0.0.1" << true;
    QTest::newRow("name it names") << server << ca << "localhost" << true;
    QTest::newRow("name in capitals") << server << ca << "LOCALHOST" << true;
    QTest::newRow("another address") << server << ca << "127.0.0.2" << false;
    QTest::newRow("another name") << server << ca << "kq.example.com" << false;
    // A match of issuer names is not enough here: the signature has to fit the authority's key.
    QTest::newRow("unrelated CA") << server << unrelated << "127.0.0.1" << false;
    // server.pem carries the CA too, but a CA that only the chain presents does not count as an
    // authority.
    QTest::newRow("no CA") << server << QString() << "127.0.0.1" << false;
    QTest::newRow("the CA itself as the server") << ca << ca << "127.0.0.1" << false;
    QTest::newRow("no chain") << QString() << ca << "127.0.0.1" << false;
}

void ServiceCertificateTest::chainMustLeadToTheCaAndNameTheHost()
{
    QFETCH(QString, chain);
    QFETCH(QString, authorities);
    QFETCH(QString, host);
    QFETCH(bool, issued);

    const auto certificates = [](const QString &path) {
        return path.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(path);
    };
    QCOMPARE(isIssuedByServiceCa(certificates(chain), certificates(authorities), host), issued);
}

QTEST_GUILESS_MAIN(ServiceCertificateTest)
#include "tst_servicecertificate.moc"
