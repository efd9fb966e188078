#include "platform/UserDefaults.h"

#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cstdio>
#include <variant>

namespace {

// What the process knows of one file.
struct KnownFile
{
    QVariantMap values;
    // The file's bytes as last read or written; absent while the file on disk is not ours (never
    // read, set aside, or a write failed), so it is checked again.
    std::optional<QByteArray> bytes;
    // A damaged file that could not be set aside; never written over.
    bool blocked = false;
    bool writeFailing = false;
};

KnownFile &knownFile(const QString &path)
{
    static QHash<QString, KnownFile> files;
    return files[path];
}

// Keeps a damaged file for the user to inspect, never replacing an earlier one.
bool setAside(const QString &path)
{
    for (int number = 1; number < 1000; ++number) {
        const QString aside =
            path + QStringLiteral(".broken") + (number == 1 ? QString() : QStringLiteral(".%1").arg(number));
        // rename(2) itself: QFile falls back to copying, which would open the file.
        if (!QFileInfo(aside).exists() && !QFileInfo(aside).isSymLink())
            return std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0;
    }
    return false;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeWholeFile(path, bytes);
}

void store(const QString &path, KnownFile &known)
{
    const QByteArray bytes = UserDefaults::serialize(known.values);
    const bool written = !known.blocked && write(path, bytes);
    if (written)
        known.bytes = bytes;
    else if (!known.writeFailing)
        emit UserDefaults::events()->writeFailed(path);
    known.writeFailing = !written;
}

// Brings what the process knows in line with the file on disk before it is read or written.
KnownFile &current(const QString &path)
{
    KnownFile &known = knownFile(path);
    const std::variant<QByteArray, FileRefusal> read = readSmallFile(path);
    if (const auto *refusal = std::get_if<FileRefusal>(&read); refusal && *refusal == FileRefusal::Missing)
        return known; // nothing to take over; the next write brings back what is known
    const QByteArray *bytes = std::get_if<QByteArray>(&read);
    // A blank file holds nothing to take over or to keep.
    if (bytes && (*bytes == known.bytes || bytes->trimmed().isEmpty()))
        return known;

    // A FIFO, a device or a huge file is no settings file: damaged, like one that is not JSON.
    if (const std::optional<QVariantMap> values = bytes ? UserDefaults::parse(*bytes) : std::nullopt) {
        known.values = *values;
        known.bytes = *bytes;
        known.blocked = false;
        return known;
    }
    known.bytes.reset();
    known.blocked = !setAside(path);
    // A file damaged while the program runs is rewritten with everything it knows.
    if (!known.blocked && !known.values.isEmpty())
        store(path, known);
    return known;
}

const QString lockedKey = QStringLiteral("dyx.admin.locked");
const QString settingsFile = QStringLiteral("/dyx-attendance/settings.json");

// A system-wide file as it is on disk now: its values, or none when it is missing or damaged. Never
// written, never set aside: it belongs to the administrator.
const QVariantMap *systemValues(const QString &path)
{
    KnownFile &known = knownFile(path);
    const std::variant<QByteArray, FileRefusal> read = readSmallFile(path);
    const QByteArray *bytes = std::get_if<QByteArray>(&read);
    if (!bytes) {
        const bool missing = std::get<FileRefusal>(read) == FileRefusal::Missing;
        if (!missing && !known.blocked)
            std::fprintf(stderr, "dyx-attendance: %s is no settings file, left out\n", qPrintable(path));
        known.blocked = !missing;
        known.bytes.reset();
        return nullptr;
    }
    if (*bytes != known.bytes) {
        known.bytes = *bytes;
        const std::optional<QVariantMap> values = UserDefaults::parse(*bytes);
        known.blocked = !values;
        known.values = values.value_or(QVariantMap());
        if (known.blocked)
            std::fprintf(stderr, "dyx-attendance: %s is damaged, left out\n", qPrintable(path));
    }
    return known.blocked ? nullptr : &known.values;
}

QStringList lockedKeys(const QVariantMap &values)
{
    const QVariant locked = values.value(lockedKey);
    if (locked.typeId() != QMetaType::QVariantList)
        return {};
    QStringList keys;
    for (const QVariant &key : locked.toList()) {
        if (key.typeId() == QMetaType::QString)
            keys.append(key.toString());
    }
    return keys;
}

} // namespace

UserDefaults::UserDefaults(QString filePath, QStringList systemFilePaths)
    : m_filePath(std::move(filePath)), m_systemFilePaths(std::move(systemFilePaths))
{
}

UserDefaults UserDefaults::standard()
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QStringList system;
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        if (folder != configHome)
            system.append(folder + settingsFile);
    }
    return UserDefaults(configHome + settingsFile, system);
}

bool UserDefaults::isLocked(const QString &key) const
{
    for (const QString &path : m_systemFilePaths) {
        const QVariantMap *values = systemValues(path);
        if (values && lockedKeys(*values).contains(key))
            return true;
    }
    return false;
}

QStringList UserDefaults::systemFilesInUse() const
{
    QStringList inUse;
    for (const QString &path : m_systemFilePaths) {
        if (systemValues(path))
            inUse.append(path);
    }
    return inUse;
}

UserDefaultsEvents *UserDefaults::events()
{
    static UserDefaultsEvents events;
    return &events;
}

QVariant UserDefaults::value(const QString &key) const
{
    QVariant system;
    for (const QString &path : m_systemFilePaths) {
        const QVariantMap *values = systemValues(path);
        if (values && !system.isValid())
            system = values->value(key);
    }
    if (isLocked(key))
        return system;
    const QVariant own = current(m_filePath).values.value(key);
    return own.isValid() ? own : system;
}

void UserDefaults::setValue(const QString &key, const QVariant &value) const
{
    KnownFile &known = current(m_filePath);
    known.values.insert(key, value);
    store(m_filePath, known);
}

QStringList UserDefaults::keys() const
{
    return current(m_filePath).values.keys();
}

void UserDefaults::remove(const QStringList &keys) const
{
    KnownFile &known = current(m_filePath);
    qsizetype removed = 0;
    for (const QString &key : keys)
        removed += known.values.remove(key);
    if (removed > 0)
        store(m_filePath, known);
}

std::optional<QVariantMap> UserDefaults::parse(const QByteArray &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

QByteArray UserDefaults::serialize(const QVariantMap &values)
{
    return QJsonDocument(QJsonObject::fromVariantMap(values)).toJson(QJsonDocument::Indented);
}
