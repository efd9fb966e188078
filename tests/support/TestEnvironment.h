#pragma once

#include <QString>
#include <QTemporaryDir>

// Gives this test process its own empty config and data folders, so tests never share settings with
// each other, the user or the machine. Call before anything reads a setting.
class TestEnvironment
{
public:
    TestEnvironment();

    QString configHome() const { return m_root.path() + QStringLiteral("/config"); }
    QString settingsPath() const { return configHome() + QStringLiteral("/dyx-attendance/settings.json"); }
    // Writes the settings file with these members (replacing it).
    void writeSettings(const QVariantMap &settings) const;

private:
    QTemporaryDir m_root;
};

QByteArray testData(const QString &name);
