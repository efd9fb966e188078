// The settings reader over any file: a file it rejects is set aside untouched, never written over; one
// it accepts keeps every member through the next write.

#include "FuzzSupport.h"

#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder;
    static SettingsFiles files;
    static int run = 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QVariantMap> read = Settings::parse(bytes);
    if (read)
        FUZZ_CHECK(Settings::parse(Settings::serialize(*read)) == read);

    // The same file across runs, as in a program that runs on while the file is edited.
    const QString path = folder.path() + QStringLiteral("/settings.json");
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }
    const Settings defaults(files, path);
    defaults.setValue(QStringLiteral("dyx.fuzz.run"), ++run);

    const QString aside = path + QStringLiteral(".broken");
    if (!read && !bytes.trimmed().isEmpty()) {
        FUZZ_CHECK(contents(aside) == bytes);
        FUZZ_CHECK(QFile::remove(aside));
    } else {
        FUZZ_CHECK(!QFile::exists(aside));
    }
    const std::optional<QVariantMap> written = Settings::parse(contents(path));
    FUZZ_CHECK(written && written->value(QStringLiteral("dyx.fuzz.run")) == run);
    if (read) {
        for (auto it = read->cbegin(); it != read->cend(); ++it)
            FUZZ_CHECK(it.key() == QStringLiteral("dyx.fuzz.run") || written->value(it.key()) == it.value());
    }
    FUZZ_CHECK(QDir(folder.path()).entryList(QDir::Files).size() == 1); // nothing half written left over
    return 0;
}
