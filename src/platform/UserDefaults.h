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
//
// Beneath the user's file lie the system-wide files an administrator writes in the same format, read
// and never written: a key the user's file lacks takes the first system file's value that has it, and a
// key a system file lists in "dyx.admin.locked" takes the system value whatever the user's file says. A
// damaged system file is left out, with a word on standard error.
class UserDefaults
{
public:
    explicit UserDefaults(QString filePath, QStringList systemFilePaths = {});

    // $XDG_CONFIG_HOME/dyx-attendance/settings.json, above dyx-attendance/settings.json in each folder
    // of $XDG_CONFIG_DIRS (/etc/xdg by default).
    static UserDefaults standard();
    static UserDefaultsEvents *events();

    QVariant value(const QString &key) const;
    // Whether a system-wide file pins the key, so that the user's value is ignored.
    bool isLocked(const QString &key) const;
    // The system-wide files that are there and readable, most important first.
    QStringList systemFilesInUse() const;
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
    QStringList m_systemFilePaths;
};
