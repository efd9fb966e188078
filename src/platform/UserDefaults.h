#pragma once

#include <QString>
#include <QVariant>

// The per-user defaults: one flat JSON object in a file, one member per key, values keeping their JSON
// types. Cheap to copy; every read and write goes through Qt's shared settings cache for the file.
class UserDefaults
{
public:
    explicit UserDefaults(QString filePath);

    // $XDG_CONFIG_HOME/dyx-attendance/settings.json
    static UserDefaults standard();

    QVariant value(const QString &key) const;
    void setValue(const QString &key, const QVariant &value) const;
    QString filePath() const { return m_filePath; }

private:
    QString m_filePath;
};
