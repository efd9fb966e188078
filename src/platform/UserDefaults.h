#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Tells that a change of the per-user defaults could not be written to their file. Sent once when
// writing starts to fail, and again only after a write has succeeded in between.
class UserDefaultsEvents : public QObject
{
    Q_OBJECT

signals:
    void writeFailed(const QString &filePath);
};

// The per-user defaults: one flat JSON object in a file, one member per key, values keeping their JSON
// types. Cheap to copy; every copy for the same file shares what the process knows of it.
//
// The process keeps every value it knows in memory. The file is read again whenever its bytes differ
// from what was last read or written: a valid file is taken over, a damaged one is set aside under a
// name of its own (settings.json.broken, settings.json.broken.2, …) and replaced by the values in
// memory. Writes replace the file whole and atomically; when one fails, the values stay in memory.
class UserDefaults
{
public:
    explicit UserDefaults(QString filePath);

    // $XDG_CONFIG_HOME/dyx-attendance/settings.json
    static UserDefaults standard();
    static UserDefaultsEvents *events();

    QVariant value(const QString &key) const;
    void setValue(const QString &key, const QVariant &value) const;
    QStringList keys() const;
    // Removes these keys; the file is written only when one of them was there.
    void remove(const QStringList &keys) const;
    QString filePath() const { return m_filePath; }

    // The members of a file's text; absent when the text is not a JSON object.
    static std::optional<QVariantMap> parse(const QByteArray &text);
    static QByteArray serialize(const QVariantMap &values);

private:
    QString m_filePath;
};
