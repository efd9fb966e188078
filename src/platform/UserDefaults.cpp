#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

namespace {

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty()) {
        map.clear();
        return true;
    }
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return false;
    map = document.object().toVariantMap();
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    const QByteArray bytes = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented);
    return device.write(bytes) == bytes.size();
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format = QSettings::registerFormat("json", readJson, writeJson);
    return format;
}

// A file that is not a JSON object would otherwise be replaced by the next write; keep it for the
// user to inspect and start from defaults. Checked once per file and process.
void setAsideIfBroken(const QString &path)
{
    static QMutex mutex;
    static QSet<QString> checked;
    const QMutexLocker lock(&mutex);
    if (checked.contains(path))
        return;
    checked.insert(path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QSettings::SettingsMap ignored;
    const bool readable = readJson(file, ignored);
    file.close();
    if (readable)
        return;
    const QString brokenPath = path + QStringLiteral(".broken");
    QFile::remove(brokenPath);
    QFile::rename(path, brokenPath);
}

} // namespace

UserDefaults::UserDefaults(QString filePath) : m_filePath(std::move(filePath)) {}

UserDefaults UserDefaults::standard()
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return UserDefaults(configHome + QStringLiteral("/dyx-attendance/settings.json"));
}

QVariant UserDefaults::value(const QString &key) const
{
    setAsideIfBroken(m_filePath);
    return QSettings(m_filePath, jsonFormat()).value(key);
}

void UserDefaults::setValue(const QString &key, const QVariant &value) const
{
    setAsideIfBroken(m_filePath);
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSettings settings(m_filePath, jsonFormat());
    settings.setValue(key, value);
    settings.sync();
}
