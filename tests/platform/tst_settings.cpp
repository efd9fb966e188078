/*
 * Tests Settings, which keeps keys and values in a JSON file, on real files below the folders of a
 * TestEnvironment. The usual course is to prepare a file, read or set values through a Settings
 * object, and compare both the values and the bytes on disk. Damaged files, system files beneath
 * the user's and failing writes each have their tests. The Settings objects work on the
 * environment's one SettingsFiles, so many cases use a file name of their own to start without
 * remembered values.
 */
#include "platform/settings/Settings.h"

#include "store/AttendanceStore.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that is missing or cannot be opened gives empty bytes, the same as an empty file.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Rewrites the file in place, so an existing file keeps its inode;
// fileIsReadAgainOnlyWhenItChanged() relies on that. The file is closed on return, so no later
// flush can change a time set afterwards.
void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

void setModified(const QString &path, timespec modified)
{
    // The first time is that of the last access, which UTIME_OMIT leaves alone; the second is the
    // modification time.
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A tmpfs over a folder for the life of the object. Only root can mount, and only root needs one:
// permissions do not stop root from writing.
class TmpfsMount
{
public:
    // A mount can be refused even to root, in a container for example. The constructor therefore
    // only keeps the error text, and the test asks isMounted() and skips itself.
    TmpfsMount(const QString &folder, const QString &size) : m_folder(folder)
    {
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=") + size, QStringLiteral("dyx-test"), folder});
        // The exit code means something only after a normal exit, so that is checked first. A
        // mount command that could not be started fails in waitForFinished().
        m_mounted = mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
        if (!m_mounted)
            m_error = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
    }
    ~TmpfsMount()
    {
        // A busy mount cannot be taken off at once. With -l it is detached now and cleaned up when
        // its last user is gone, so the folder is free again.
        if (m_mounted && QProcess::execute(QStringLiteral("umount"), {m_folder}) != 0)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }
    // Changes the mode of the mounted file system, "ro" or "rw" here, and keeps the files in it.
    bool remount(const QString &mode) const
    {
        return QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-o"), QStringLiteral("remount,") + mode, m_folder}) == 0;
    }

private:
    QString m_folder;
    QString m_error;
    // Stays false after a failed mount, which keeps the destructor from unmounting something it
    // did not mount.
    bool m_mounted = false;
};

// Fills the rest of a small file system.
void fill(const QString &path)
{
    QFile filler(path);
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // QFile buffers, so a write can seem to succeed on a full disk; flush() makes each block reach
    // the file system. In the 64k mount the loop ends after at most 16 blocks. The file stays and
    // holds the space until the test removes it.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void valuesKeepTheirJsonTypes();
    void brokenFileIsSetAsideNotOverwritten();
    void fileDamagedWhileRunningIsRewrittenWhole_data();
    void fileDamagedWhileRunningIsRewrittenWhole();
    void noSettingsFileIsSetAside_data();
    void noSettingsFileIsSetAside();
    void fileIsReadAgainOnlyWhenItChanged_data();
    void fileIsReadAgainOnlyWhenItChanged();
    void systemFilesLieBeneathTheUsers();
    void damagedSystemFileIsLeftOut_data();
    void damagedSystemFileIsLeftOut();
    void failedWriteIsReportedOnceAndValuesKept_data();
    void failedWriteIsReportedOnceAndValuesKept();

private:
    // One environment for all test functions, so what one of them stores at the standard settings
    // path is still there for the next.
    TestEnvironment m_environment;
};

void SettingsTest::valuesKeepTheirJsonTypes()
{
    const Settings defaults = m_environment.settings();
    QCOMPARE(defaults.filePath(), m_environment.settingsPath());
    QVERIFY(!defaults.value("dyx.missing").isValid());

    // The blanks at both ends belong to the value and must not be trimmed.
    defaults.setValue("dyx.menubar.username", QStringLiteral(" 张三 "));
    defaults.setValue("dyx.punchReminders.enabled", false);
    defaults.setValue("dyx.punchReminders.u1.2024-05-06", 450);

    // Another reader of the same file, as after a restart.
    const QJsonObject stored = QJsonDocument::fromJson(contents(m_environment.settingsPath())).object();
    QCOMPARE(stored.value("dyx.menubar.username"), QJsonValue(QStringLiteral(" 张三 ")));
    QCOMPARE(stored.value("dyx.punchReminders.enabled"), QJsonValue(false));
    QCOMPARE(stored.value("dyx.punchReminders.u1.2024-05-06"), QJsonValue(450));

    // The type is compared too, since a text "false" would also turn into false if only toBool()
    // were asked.
    QCOMPARE(defaults.value("dyx.punchReminders.enabled").typeId(), QMetaType::Bool);
    QCOMPARE(defaults.value("dyx.punchReminders.u1.2024-05-06").toInt(), 450);
}

void SettingsTest::brokenFileIsSetAsideNotOverwritten()
{
    // A fresh file name, so this process has not looked at it yet.
    const QString path = m_environment.configHome() + QStringLiteral("/broken.json");
    overwrite(path, "{\"dyx.menubar.username\": \"half-written");
    // An earlier damaged file already has the first name, so the new one must go to ".broken.2"
    // and not replace it.
    overwrite(path + QStringLiteral(".broken"), "an earlier damaged file");

    const Settings defaults(m_environment.shared().settingsFiles, path);
    // Text that breaks off in the middle gives no values at all, not even the key that can still
    // be made out.
    QVERIFY(!defaults.value("dyx.menubar.username").isValid());
    defaults.setValue("dyx.menubar.username", QStringLiteral("new"));

    QCOMPARE(contents(path + QStringLiteral(".broken")), QByteArray("an earlier damaged file"));
    QCOMPARE(contents(path + QStringLiteral(".broken.2")), QByteArray("{\"dyx.menubar.username\": \"half-written"));
    QCOMPARE(defaults.value("dyx.menubar.username").toString(), QStringLiteral("new"));
}

void SettingsTest::fileDamagedWhileRunningIsRewrittenWhole_data()
{
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<bool>("readFirst");
    // The damage can be noticed by a write or by a read that comes first. Both ways have to end
    // with the same files.
    QTest::newRow("typo, then a write") << QByteArray("{\"dyx.service.host\": \"a.example\",,}") << false;
    QTest::newRow("typo, then a read") << QByteArray("{\"dyx.service.host\": \"a.example\",,}") << true;
    QTest::newRow("not an object") << QByteArray("[\"dyx.service.host\"]") << false;
    // The length is given because the bytes include a zero, at which the constructor would
    // otherwise stop.
    QTest::newRow("binary") << QByteArray("\xff\xfe\x00{", 4) << false;
}

void SettingsTest::fileDamagedWhileRunningIsRewrittenWhole()
{
    QFETCH(QByteArray, damage);
    QFETCH(bool, readFirst);
    const QString path = m_environment.configHome() + QStringLiteral("/running-%1.json").arg(QTest::currentDataTag());
    const Settings defaults(m_environment.shared().settingsFiles, path);
    const QVariantMap known{{"dyx.service.host", QStringLiteral("attendance.example:8443")},
                            {"dyx.service.caCertificates", QStringLiteral("/etc/ca.pem")},
                            {"dyx.menubar.username", QStringLiteral("张三")},
                            {"dyx.punchReminders.u1.2024-05-06", 300}};
    // The values are set through the object, so the program knows them when the file is damaged
    // behind its back.
    for (auto it = known.cbegin(); it != known.cend(); ++it)
        defaults.setValue(it.key(), it.value());
    overwrite(path + QStringLiteral(".broken"), "an earlier damaged file");

    overwrite(path, damage); // a hand edit with a typo while the program runs
    if (readFirst)
        QCOMPARE(defaults.value("dyx.menubar.username").toString(), QStringLiteral("张三"));
    defaults.setValue("dyx.punchReminders.enabled", false);

    // The damaged file cannot be parsed, so the rewritten one must hold all the values known
    // before plus the new one. Writing only the changed key would lose the other four.
    QVariantMap expected = known;
    expected.insert("dyx.punchReminders.enabled", false);
    QCOMPARE(QJsonDocument::fromJson(contents(path)).object().toVariantMap(), expected);
    QCOMPARE(contents(path + QStringLiteral(".broken")), QByteArray("an earlier damaged file"));
    QCOMPARE(contents(path + QStringLiteral(".broken.2")), damage);
}

void SettingsTest::noSettingsFileIsSetAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo"; // would block a reader for good
    QTest::newRow("2 GB") << "huge"; // sparse: the settings, then a hole
    // One byte past 1024 * 1024, to catch a limit that is off by a little.
    QTest::newRow("just over 1 MiB") << "over";
}

// Something other than a small regular file in the settings' place is damaged: the program neither
// hangs on it nor reads it whole, and keeps what it knows.
void SettingsTest::noSettingsFileIsSetAside()
{
    QFETCH(QString, kind);
    const QString path = m_environment.configHome() + QStringLiteral("/odd-%1.json").arg(kind);
    const Settings defaults(m_environment.shared().settingsFiles, path);
    defaults.setValue("dyx.menubar.username", QStringLiteral("张三"));

    // mkfifo() fails if the name is taken, so the file stored just before has to go first.
    QVERIFY(QFile::remove(path));
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        // The file starts with valid settings and another name. If that name were returned below,
        // the oversized file would have been read after all.
        overwrite(path, "{\"dyx.menubar.username\": \"李四\"}");
        QVERIFY(QFile::resize(path, kind == "huge" ? 2LL * 1024 * 1024 * 1024 : 1024 * 1024 + 1));
    }
    // No setValue() follows: this read alone has to move the odd file aside and write the known
    // values back, as the next checks show.
    QCOMPARE(defaults.value("dyx.menubar.username").toString(), QStringLiteral("张三"));

    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QJsonDocument::fromJson(contents(path)).object().value("dyx.menubar.username"), QJsonValue("张三"));
    const QFileInfo aside(path + QStringLiteral(".broken"));
    QVERIFY(aside.exists());
    // The FIFO itself is moved, not a copy of its contents, so what lies aside is still no regular
    // file.
    QCOMPARE(aside.isFile(), kind != "fifo");
}

// Settings an administrator sets for everyone: the user's file wins key by key, except for the keys a
// system file pins; the first system folder wins over the later ones; nothing is written there.
void SettingsTest::fileIsReadAgainOnlyWhenItChanged_data()
{
    QTest::addColumn<bool>("settled"); // changed long before it was read
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<bool>("replaced"); // a new file in its place rather than the same one rewritten
    QTest::addColumn<bool>("sameTime");
    QTest::addColumn<bool>("seen");

    // The same size, inode and time: nothing tells the edit, so it is not read.
    QTest::newRow("nothing changed") << true << QByteArray(R"({"k": "bb"})") << false << true << false;
    // One letter more than "aa", so the size differs while inode and time stay the same.
    QTest::newRow("size") << true << QByteArray(R"({"k": "bbb"})") << false << true << true;
    QTest::newRow("inode") << true << QByteArray(R"({"k": "bb"})") << true << true << true;
    QTest::newRow("modification time") << true << QByteArray(R"({"k": "bb"})") << false << false << true;
    // Within the clock tick of the look before, an edit may keep the time: read again.
    QTest::newRow("nothing changed, just after a change")
        << false << QByteArray(R"({"k": "bb"})") << false << true << true;
}

void SettingsTest::fileIsReadAgainOnlyWhenItChanged()
{
    QFETCH(bool, settled);
    QFETCH(QByteArray, edit);
    QFETCH(bool, replaced);
    QFETCH(bool, sameTime);
    QFETCH(bool, seen);

    const QString path = m_environment.configHome() + QStringLiteral("/stamp ") + QTest::currentDataTag();
    overwrite(path, R"({"k": "aa"})");
    // An hour back is far outside any clock tick, so the time of this file can be relied on.
    // Without this the file counts as just written.
    if (settled)
        setModified(path, {std::time(nullptr) - 3600, 0});
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    const Settings settings(m_environment.shared().settingsFiles, path);
    // The first read, after which the object has a state of the file to compare with.
    QCOMPARE(settings.value("k").toString(), QStringLiteral("aa"));

    if (replaced) {
        // The old and the new file exist side by side until the rename, so their inodes are bound
        // to differ. Rewriting the file in place keeps the inode.
        overwrite(path + QStringLiteral(".new"), edit);
        QCOMPARE(std::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                             QFile::encodeName(path).constData()),
                 0);
    } else {
        overwrite(path, edit);
    }
    // The edit itself has changed the time, so it is put back to the old one, or to exactly one
    // second later for the rows in which the time shall tell.
    setModified(path, sameTime ? before.st_mtim : timespec{before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec});
    // An edit that must go unseen still reads as "aa", which shows that the value came from
    // memory.
    QCOMPARE(settings.value("k").toString(),
             seen ? QJsonDocument::fromJson(edit)["k"].toString() : QStringLiteral("aa"));
}

void SettingsTest::systemFilesLieBeneathTheUsers()
{
    QTemporaryDir first, second;
    const QString firstFile = first.filePath("dyx-attendance/settings.json");
    const QString secondFile = second.filePath("dyx-attendance/settings.json");
    QVERIFY(QDir().mkpath(QFileInfo(firstFile).path()) && QDir().mkpath(QFileInfo(secondFile).path()));
    // Sets the host, a switch and a certificate path, and pins only the last through the list
    // under dyx.admin.locked.
    const QByteArray firstBytes = R"({"dyx.service.host": "kq.corp.example", "dyx.punchReminders.enabled": false,
        "dyx.service.caCertificates": "/etc/corp-ca.pem", "dyx.admin.locked": ["dyx.service.caCertificates"]})";
    overwrite(firstFile, firstBytes);
    // The host here must lose to the first system file; the user name is set in no other file and
    // so has to come through.
    overwrite(secondFile, R"({"dyx.service.host": "later.example", "dyx.menubar.username": "default"})");
    const QString own = m_environment.configHome() + QStringLiteral("/layered.json");
    // The user sets both the free key and the pinned one, so the two rules can be told apart.
    overwrite(own, R"({"dyx.service.host": "mine.example", "dyx.service.caCertificates": "/home/ca.pem"})");

    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(first.path() + ':' + second.path()));
    // Also runs when a comparison below fails and returns early, so later tests do not search
    // these folders.
    const auto restore = qScopeGuard([] { qunsetenv("XDG_CONFIG_DIRS"); });
    QCOMPARE(m_environment.settings().systemFilesInUse(), (QStringList{firstFile, secondFile}));

    // The system files are given in order of precedence, the most important one first.
    const Settings defaults(m_environment.shared().settingsFiles, own, {firstFile, secondFile});
    QCOMPARE(defaults.value("dyx.service.host").toString(), "mine.example");               // the user's
    QCOMPARE(defaults.value("dyx.punchReminders.enabled"), QVariant(false));               // the first system file's
    QCOMPARE(defaults.value("dyx.menubar.username").toString(), "default");                // the second's
    QCOMPARE(defaults.value("dyx.service.caCertificates").toString(), "/etc/corp-ca.pem"); // pinned
    QVERIFY(defaults.isLocked("dyx.service.caCertificates"));
    QVERIFY(!defaults.isLocked("dyx.service.host"));

    // Setting a pinned key changes nothing in what is read back.
    defaults.setValue("dyx.service.caCertificates", QStringLiteral("/tmp/other.pem"));
    QCOMPARE(defaults.value("dyx.service.caCertificates").toString(), "/etc/corp-ca.pem");
    QCOMPARE(contents(firstFile), firstBytes);
    QVERIFY(!QFileInfo::exists(firstFile + QStringLiteral(".broken")));
}

void SettingsTest::damagedSystemFileIsLeftOut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not JSON") << "text";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("just over 1 MiB") << "over";
}

void SettingsTest::damagedSystemFileIsLeftOut()
{
    QFETCH(QString, kind);
    QTemporaryDir folder;
    const QString system = folder.filePath("settings.json");
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(system).constData(), 0600), 0);
    } else {
        // Each text mentions the list of pinned keys. The oversized file would pin the host if it
        // were read, so isLocked() below shows that it was not.
        overwrite(system, kind == "text" ? QByteArray("{\"dyx.admin.locked\": [")
                                         : QByteArray(R"({"dyx.admin.locked": ["dyx.service.host"]})"));
        if (kind == "over")
            QVERIFY(QFile::resize(system, 1024 * 1024 + 1));
    }
    const QString own = m_environment.configHome() + QStringLiteral("/beside-%1.json").arg(kind);
    overwrite(own, R"({"dyx.service.host": "mine.example"})");
    const Settings defaults(m_environment.shared().settingsFiles, own, {system});
    QCOMPARE(defaults.value("dyx.service.host").toString(), "mine.example");
    QVERIFY(!defaults.isLocked("dyx.service.host"));
    // A file that was left out must not be listed as in use either.
    QVERIFY(defaults.systemFilesInUse().isEmpty());
    // Unlike a damaged file of the user's, a system file stays where it is and is not moved aside.
    QVERIFY(QFileInfo::exists(system) && !QFileInfo::exists(system + QStringLiteral(".broken")));
}

void SettingsTest::failedWriteIsReportedOnceAndValuesKept_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("read-only folder") << false;
    QTest::newRow("full folder") << true;
}

void SettingsTest::failedWriteIsReportedOnceAndValuesKept()
{
    QFETCH(bool, full);
    if (geteuid() != 0)
        QSKIP("needs root to mount a read-only or full tmpfs over the settings folder (permissions do not stop root)");
    const QString folder = QFileInfo(m_environment.settingsPath()).absolutePath();
    // A mount needs an existing folder. It hides what earlier tests stored there and shows it
    // again once it is taken off.
    QVERIFY(QDir().mkpath(folder));
    // Declared before the settings and the store, so it is destroyed after them and the folder is
    // unmounted last.
    const TmpfsMount mount(folder, QStringLiteral("64k"));
    if (!mount.isMounted())
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: ") + mount.error()));

    const Settings defaults = m_environment.settings();
    // Both values are written while the folder still takes them, so the file has a good state that
    // a failed write could spoil.
    defaults.setValue("dyx.menubar.username", QStringLiteral("张三"));
    defaults.setValue("dyx.punchReminders.enabled", true);
    const QByteArray before = contents(defaults.filePath());
    if (full)
        fill(folder + QStringLiteral("/filler"));
    else
        QVERIFY(mount.remount(QStringLiteral("ro")));

    AttendanceStore store(m_environment.shared(), false, std::nullopt);
    QVERIFY(store.remindersEnabled());
    // The spy has to listen before the first write that fails.
    QSignalSpy failures(&m_environment.shared().settingsFiles, &SettingsFiles::writeFailed);
    // Turns the reminders from on to off; the write fails, the new value counts all the same.
    store.togglePunchReminders(); // the switch in the status item's menu
    QCOMPARE(failures.size(), 1);
    QCOMPARE(store.message(), QStringLiteral("设置无法保存到文件，本次运行中的更改在退出后会丢失"));
    QCOMPARE(defaults.value("dyx.punchReminders.enabled"), QVariant(false)); // runs on from memory
    QCOMPARE(contents(defaults.filePath()), before);                         // nothing half written
    // A temporary file left over from the failed write would show up in this list. The filler is
    // the test's own.
    const QStringList leftovers = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    const QStringList expected = full ? QStringList{"filler", "settings.json"} : QStringList{"settings.json"};
    QCOMPARE(leftovers, expected);

    // Back to on, with a second failed write that must not be reported again.
    store.togglePunchReminders();
    QCOMPARE(failures.size(), 1); // reported once

    // Makes the folder writable again, by freeing the space or by lifting the read-only mode.
    if (full)
        QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
    else
        QVERIFY(mount.remount(QStringLiteral("rw")));
    // The third switch, from on to off, is the first write to succeed. The file then holds "off"
    // and still the user name, so nothing was lost in between.
    store.togglePunchReminders();
    QCOMPARE(failures.size(), 1);
    const QJsonObject stored = QJsonDocument::fromJson(contents(defaults.filePath())).object();
    QCOMPARE(stored.value("dyx.menubar.username"), QJsonValue(QStringLiteral("张三")));
    QCOMPARE(stored.value("dyx.punchReminders.enabled"), QJsonValue(false));
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
