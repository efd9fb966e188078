#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

TestEnvironment::TestEnvironment()
{
    QVERIFY2(m_root.isValid(), "no temporary folder");
    QDir().mkpath(configHome());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.path() + QStringLiteral("/data")));
    // Not the machine's /etc/xdg either, where an installed package keeps its autostart entry for
    // everyone and an administrator the settings for everyone.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_root.path() + QStringLiteral("/system-config")));
}

void TestEnvironment::writeSettings(const QVariantMap &settings) const
{
    QDir().mkpath(configHome() + QStringLiteral("/dyx-attendance"));
    QFile file(settingsPath());
    // QVERIFY returns from this function on failure, so nothing is written, but the caller carries
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject::fromVariantMap(settings)).toJson());
}

QByteArray testData(const QString &name)
{
    QFile file(QStringLiteral(DYX_TEST_DATA_DIR "/") + name);
    // Ends the whole process, so callers never see a missing file as empty data.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(name));
    return file.readAll();
}
