#pragma once

#include "store/SharedState.h"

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

    // What the test's stores share with each other and with the test's own reading of the settings.
    SharedState &shared() { return m_shared; }
    Settings settings() { return m_shared.settings(); }

private:
    QTemporaryDir m_root;
    SharedState m_shared;
};

QByteArray testData(const QString &name);
