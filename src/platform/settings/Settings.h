#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

// Every key of the settings file.
namespace SettingsKey {
inline const QString username = QStringLiteral("dyx.menubar.username");
inline const QString punchRemindersEnabled = QStringLiteral("dyx.punchReminders.enabled");
// Followed by user id, ".", day: the highest punch-out reminder sent that day.
inline const QString punchReminderLedgerPrefix = QStringLiteral("dyx.punchReminders.");
inline const QString serviceHost = QStringLiteral("dyx.service.host");
inline const QString serviceCaCertificates = QStringLiteral("dyx.service.caCertificates");
// In a system-wide file only: the keys it pins for everyone.
inline const QString adminLocked = QStringLiteral("dyx.admin.locked");
} // namespace SettingsKey

class SettingsFiles;

// The per-user settings: one flat JSON object in a file, one member per key, values keeping their JSON
// types. Cheap to copy; every Settings made from the same SettingsFiles shares what is known of the file.
//
// The SettingsFiles keeps every value it knows in memory. The file is read again only when its size,
// modification time or inode differ from when it was last read or written, or when that was so soon
// after its modification time that a later change could carry the same time. What is read then decides:
// a valid file is taken over, a damaged one is set aside under a name of its own (settings.json.broken,
// settings.json.broken.2, …) and replaced by the values in memory. Writes replace the file whole and
// atomically; when one fails, the values stay in memory.
//
// Beneath the user's file lie the system-wide files an administrator writes in the same format, read
// and never written: a key the user's file lacks takes the first system file's value that has it, and
// a key a system file lists in SettingsKey::adminLocked takes the system value whatever the user's file
// says. A damaged system file is left out, with a word on standard error.
class Settings
{
public:
    // Reads and writes through `files`, which outlives it.
    Settings(SettingsFiles &files, QString filePath, QStringList systemFilePaths = {});

    // $XDG_CONFIG_HOME/dyx-attendance/settings.json, above dyx-attendance/settings.json in each folder
    // of $XDG_CONFIG_DIRS (/etc/xdg by default).
    static Settings standard(SettingsFiles &files);
    SettingsFiles &files() const { return *m_files; }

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

    QString username() const;
    void setUsername(const QString &username) const;
    // On unless the user turned them off.
    bool punchRemindersEnabled() const;
    void setPunchRemindersEnabled(bool enabled) const;
    // The PEM file of the CAs to trust for the service instead of the system's; empty when none.
    QString serviceCaCertificatesPath() const;

    // The members of a file's text; absent when the text is not a JSON object.
    static std::optional<QVariantMap> parse(const QByteArray &text);
    static QByteArray serialize(const QVariantMap &values);

private:
    SettingsFiles *m_files;
    QString m_filePath;
    QStringList m_systemFilePaths;
};

// What the program knows of every settings file it reads. The program makes one and hands it down, and
// every part makes its Settings from it, so that a value one part writes is what the others read, also
// when the file could not take it.
class SettingsFiles : public QObject
{
    Q_OBJECT

public:
    SettingsFiles();
    ~SettingsFiles() override;

    // What is known of each file, by path; read and written by Settings alone.
    struct Known;
    Known &known() { return *m_known; }

signals:
    // A change of the per-user settings could not be written to their file. Sent once when writing
    // starts to fail, and again only after a write has succeeded in between.
    void writeFailed(const QString &filePath);

private:
    std::unique_ptr<Known> m_known;
};
