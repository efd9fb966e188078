#include "platform/settings/Settings.h"

#include "platform/files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <variant>

#include <sys/stat.h>

namespace {

// What tells one version of a file from another without reading it.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileStamp &) const = default;
};

// File systems stamp a write with a clock tick (a few milliseconds, two seconds on FAT): a change within
// the tick of the one before keeps its time, so a stamp tells changes apart only once it is older.
constexpr std::int64_t stampSettlesNs = 2'000'000'000;

// Missing, as readSmallFile tells it, saves opening the file; any other refusal is left for it to tell.
std::variant<FileStamp, FileRefusal> stampOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? FileRefusal::Missing : FileRefusal::Unreadable;
    return FileStamp{status.st_dev, status.st_ino, status.st_size,
                     std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

// What is known of one file.
struct KnownFile
{
    // The file's stamp when it was last read or written, kept only once it had settled: while the file
    // still has it, the file holds `bytes`.
    std::optional<FileStamp> stamp;
    QVariantMap values;
    // The file's bytes as last read or written; absent while the file on disk is not ours (never
    // read, set aside, or a write failed), so it is checked again.
    std::optional<QByteArray> bytes;
    // A damaged file that could not be set aside; never written over.
    bool blocked = false;
    bool writeFailing = false;
};

} // namespace

struct SettingsFiles::Known
{
    QHash<QString, KnownFile> files;
};

namespace {

bool unchanged(const KnownFile &known, const std::variant<FileStamp, FileRefusal> &stamp)
{
    const auto *now = std::get_if<FileStamp>(&stamp);
    return known.stamp && now && *now == *known.stamp;
}

// The file's bytes, not opened when its stamp told that nothing is there.
std::variant<QByteArray, FileRefusal> readUnlessMissing(const QString &path,
                                                        const std::variant<FileStamp, FileRefusal> &stamp)
{
    const auto *refusal = std::get_if<FileRefusal>(&stamp);
    if (refusal && *refusal == FileRefusal::Missing)
        return FileRefusal::Missing;
    return readSmallFile(path);
}

void noteStamp(KnownFile &known, const std::variant<FileStamp, FileRefusal> &stamp)
{
    const std::int64_t nowNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const auto *taken = std::get_if<FileStamp>(&stamp);
    known.stamp.reset();
    if (taken && taken->modifiedNs + stampSettlesNs < nowNs)
        known.stamp = *taken;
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

void store(SettingsFiles &files, const QString &path, KnownFile &known)
{
    const QByteArray bytes = Settings::serialize(known.values);
    const bool written = !known.blocked && write(path, bytes);
    known.stamp.reset();
    if (written) {
        known.bytes = bytes;
        noteStamp(known, stampOf(path));
    } else if (!known.writeFailing)
        emit files.writeFailed(path);
    known.writeFailing = !written;
}

// Brings what is known in line with the file on disk before it is read or written.
KnownFile &current(SettingsFiles &files, const QString &path)
{
    KnownFile &known = files.known().files[path];
    const std::variant<FileStamp, FileRefusal> stamp = stampOf(path);
    if (unchanged(known, stamp))
        return known;
    known.stamp.reset();
    const std::variant<QByteArray, FileRefusal> read = readUnlessMissing(path, stamp);
    if (const auto *refusal = std::get_if<FileRefusal>(&read); refusal && *refusal == FileRefusal::Missing)
        return known; // nothing to take over; the next write brings back what is known
    const QByteArray *bytes = std::get_if<QByteArray>(&read);
    // A blank file holds nothing to take over or to keep.
    if (bytes && (*bytes == known.bytes || bytes->trimmed().isEmpty())) {
        noteStamp(known, stamp);
        return known;
    }

    // A FIFO, a device or a huge file is no settings file: damaged, like one that is not JSON.
    if (const std::optional<QVariantMap> values = bytes ? Settings::parse(*bytes) : std::nullopt) {
        known.values = *values;
        known.bytes = *bytes;
        known.blocked = false;
        noteStamp(known, stamp);
        return known;
    }
    known.bytes.reset();
    known.blocked = !setAside(path);
    // A file damaged while the program runs is rewritten with everything it knows.
    if (!known.blocked && !known.values.isEmpty())
        store(files, path, known);
    return known;
}

const QString settingsFile = QStringLiteral("/dyx-attendance/settings.json");

// A system-wide file as it is on disk now: its values, or none when it is missing or damaged. Never
// written, never set aside: it belongs to the administrator.
const QVariantMap *systemValues(SettingsFiles &files, const QString &path)
{
    KnownFile &known = files.known().files[path];
    const std::variant<FileStamp, FileRefusal> stamp = stampOf(path);
    if (unchanged(known, stamp))
        return known.blocked ? nullptr : &known.values;
    known.stamp.reset();
    const std::variant<QByteArray, FileRefusal> read = readUnlessMissing(path, stamp);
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
        const std::optional<QVariantMap> values = Settings::parse(*bytes);
        known.blocked = !values;
        known.values = values.value_or(QVariantMap());
        if (known.blocked)
            std::fprintf(stderr, "dyx-attendance: %s is damaged, left out\n", qPrintable(path));
    }
    noteStamp(known, stamp);
    return known.blocked ? nullptr : &known.values;
}

QStringList lockedKeys(const QVariantMap &values)
{
    const QVariant locked = values.value(SettingsKey::adminLocked);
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

SettingsFiles::SettingsFiles() : m_known(std::make_unique<Known>()) {}

SettingsFiles::~SettingsFiles() = default;

Settings::Settings(SettingsFiles &files, QString filePath, QStringList systemFilePaths)
    : m_files(&files), m_filePath(std::move(filePath)), m_systemFilePaths(std::move(systemFilePaths))
{
}

Settings Settings::standard(SettingsFiles &files)
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QStringList system;
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        if (folder != configHome)
            system.append(folder + settingsFile);
    }
    return Settings(files, configHome + settingsFile, system);
}

bool Settings::isLocked(const QString &key) const
{
    for (const QString &path : m_systemFilePaths) {
        const QVariantMap *values = systemValues(*m_files, path);
        if (values && lockedKeys(*values).contains(key))
            return true;
    }
    return false;
}

QStringList Settings::systemFilesInUse() const
{
    QStringList inUse;
    for (const QString &path : m_systemFilePaths) {
        if (systemValues(*m_files, path))
            inUse.append(path);
    }
    return inUse;
}

QVariant Settings::value(const QString &key) const
{
    QVariant system;
    for (const QString &path : m_systemFilePaths) {
        const QVariantMap *values = systemValues(*m_files, path);
        if (values && !system.isValid())
            system = values->value(key);
    }
    if (isLocked(key))
        return system;
    const QVariant own = current(*m_files, m_filePath).values.value(key);
    return own.isValid() ? own : system;
}

void Settings::setValue(const QString &key, const QVariant &value) const
{
    KnownFile &known = current(*m_files, m_filePath);
    known.values.insert(key, value);
    store(*m_files, m_filePath, known);
}

QStringList Settings::keys() const
{
    return current(*m_files, m_filePath).values.keys();
}

void Settings::remove(const QStringList &keys) const
{
    KnownFile &known = current(*m_files, m_filePath);
    qsizetype removed = 0;
    for (const QString &key : keys)
        removed += known.values.remove(key);
    if (removed > 0)
        store(*m_files, m_filePath, known);
}

std::optional<QVariantMap> Settings::parse(const QByteArray &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

QByteArray Settings::serialize(const QVariantMap &values)
{
    return QJsonDocument(QJsonObject::fromVariantMap(values)).toJson(QJsonDocument::Indented);
}

QString Settings::username() const
{
    return value(SettingsKey::username).toString();
}

void Settings::setUsername(const QString &username) const
{
    setValue(SettingsKey::username, username);
}

bool Settings::punchRemindersEnabled() const
{
    const QVariant enabled = value(SettingsKey::punchRemindersEnabled);
    return enabled.typeId() == QMetaType::Bool ? enabled.toBool() : true;
}

void Settings::setPunchRemindersEnabled(bool enabled) const
{
    setValue(SettingsKey::punchRemindersEnabled, enabled);
}

QString Settings::serviceCaCertificatesPath() const
{
    return value(SettingsKey::serviceCaCertificates).toString();
}
