/*
 * Tests the switch that starts the program at login, from the text of a desktop entry up to the
 * files on disk. The table-driven tests compare what LoginAutostart makes of given texts and
 * paths. The later ones call enable(), disable() and isEnabled() and inspect the files left
 * behind. All paths come from the XDG variables that init() points into a temporary folder before
 * each row. Where a system entry competes with the user's, the dex tool gives a second opinion on
 * which one wins.
 */
#include "platform/autostart/LoginAutostart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

// The autostart switch against throwaway XDG folders: what the entry says, that only turning the
// switch on writes anything, and that it holds over the entry an administrator turns on for everyone.
class LoginAutostartTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void autostartEntry_data();
    void autostartEntry();
    void startsProgram_data();
    void startsProgram();
    void execCommand_data();
    void execCommand();
    void autostartCommand_data();
    void autostartCommand();
    void entryThatIsNoFileLeavesTheSwitchOff();
    void switchWritesAndRemovesTheEntry_data();
    void switchWritesAndRemovesTheEntry();
    void unwritableFolderLeavesTheSwitchOff();
    void switchHoldsOverTheSystemEntry_data();
    void switchHoldsOverTheSystemEntry();

private:
    static void writeFile(const QString &path, const QByteArray &content);
    static QByteArray readFile(const QString &path);
    // The key=value lines of the [Desktop Entry] group, in order.
    static QStringList mainGroup(const QByteArray &entry);
    // Whether a desktop's autostart (dex's, which follows the XDG rules of which entry wins) would
    // start the program.
    static bool autostartRuns();

    // Replaced by init() for each row; the assignment deletes the previous folder with everything
    // in it.
    std::unique_ptr<QTemporaryDir> m_root;
};

void LoginAutostartTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root->filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_root->filePath("data")));
    // Not the machine's own folders, which may hold an installed entry.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_root->filePath("system")));
    // Two folders separated by a colon, the more important one first. No test creates etc/first,
    // so a search has to go on past a folder that does not exist.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_root->filePath("etc/first") + ':' + m_root->filePath("etc/xdg")));
}

// Returns void because QVERIFY leaves the function with a plain return. A failed check is
// recorded, but the calling test runs on.
void LoginAutostartTest::writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is closed, and so flushed, when it goes out of scope, so the caller can read it
    // back at once.
    file.write(content);
}

QByteArray LoginAutostartTest::readFile(const QString &path)
{
    QFile file(path);
    // A file that is missing or cannot be opened gives the same empty bytes as an empty one; tests
    // that care about the difference use QFileInfo::exists().
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool LoginAutostartTest::autostartRuns()
{
    const QString dex = QStandardPaths::findExecutable(QStringLiteral("dex"));
    if (dex.isEmpty()) {
        // Without dex the answer is "not started", so a check that expects a start fails, and this
        // warning tells why.
        qWarning("dex is not installed (scripts/install-deps installs it)");
        return false;
    }
    QProcess process;
    // The child process inherits the environment, so dex searches the folders set by init(). With
    // --dry-run it only prints the commands it would run.
    process.start(dex, {QStringLiteral("--autostart"), QStringLiteral("--dry-run")});
    // Waits at most ten seconds. The exit code is looked at only once the process has finished.
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return false;
    return process.readAllStandardOutput().contains("Executing command: dyx-attendance");
}

QStringList LoginAutostartTest::mainGroup(const QByteArray &entry)
{
    QStringList lines;
    bool inMain = false;
    // Every group header sets the flag anew, so lines before the first header and those of other
    // groups are dropped. "[Desktop Entry]", "Exec=a", "[Desktop Action open]", "Exec=b --open"
    // yields just "Exec=a".
    for (const QString &line : QString::fromUtf8(entry).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inMain = line == QStringLiteral("[Desktop Entry]");
        else if (inMain && !line.isEmpty())
            lines << line;
    }
    return lines;
}

void LoginAutostartTest::autostartEntry_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QStringList>("expected"); // the main group; "…" stands for the autostart keys

    // The lists are compared in order, so these keys have to be written in exactly this sequence,
    // after the lines taken over from the entry.
    const QStringList keys{"X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-Delay=5", "X-KDE-autostart-after=panel",
                           "X-LXQt-Need-Tray=true"};
    QTest::newRow("installed entry keeps its command")
        << QByteArray("[Desktop Entry]\nType=Application\nName=蓝杉杉考勤\nExec=dyx-attendance\n") << QString() << true
        << QStringList{"Type=Application", "Name=蓝杉杉考勤", "Exec=dyx-attendance"} + keys;
    // Old switches are removed, not joined by a second line with the same key. The delay of 30
    // goes as well, although blanks surround its equals sign.
    QTest::newRow("switched-off entry is switched on again")
        << QByteArray("[Desktop Entry]\nExec=dyx-attendance\nHidden=true\nX-GNOME-Autostart-enabled=false\n"
                      "X-GNOME-Autostart-Delay = 30\n")
        << QString() << true << QStringList{"Exec=dyx-attendance"} + keys;
    // Not starting is expressed by Hidden=true at the end. The old Hidden=false has to disappear,
    // or the key would stand there twice.
    QTest::newRow("hidden, for the system folder or a user's mask")
        << QByteArray("[Desktop Entry]\nExec=dyx-attendance\nHidden=false\n") << QString() << false
        << QStringList{"Exec=dyx-attendance"} + keys + QStringList{"Hidden=true"};
    // A given command replaces the entry's own. The old Exec line is dropped and the new one
    // appended, which is why it follows Icon here.
    QTest::newRow("own copy runs this program")
        << QByteArray("[Desktop Entry]\nExec=dyx-attendance\nIcon=dyx-attendance\n") << "/opt/dyx/bin/dyx-attendance"
        << true << QStringList{"Icon=dyx-attendance", "Exec=/opt/dyx/bin/dyx-attendance"} + keys;
    // The comment before the group and the action after it must not confuse the search for the
    // place where the keys go.
    QTest::newRow("keys go to the main group only")
        << QByteArray("# made by hand\n[Desktop Entry]\nExec=a\n\n[Desktop Action open]\nExec=b --open\n") << QString()
        << true << QStringList{"Exec=a"} + keys;
    // Without a [Desktop Entry] group there is nothing to add the keys to, so the result is empty
    // rather than a broken entry.
    QTest::newRow("no main group") << QByteArray("[Desktop Action open]\nExec=b\n") << QString() << true
                                   << QStringList();
    QTest::newRow("empty") << QByteArray() << QString() << true << QStringList();
}

void LoginAutostartTest::autostartEntry()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, exec);
    QFETCH(bool, starts);
    QFETCH(QStringList, expected);

    const QByteArray result = LoginAutostart::autostartEntry(entry, exec, starts);
    QCOMPARE(mainGroup(result), expected);
    // mainGroup() also returns an empty list for text that merely lacks the group, so an empty
    // result is checked on its own.
    QCOMPARE(result.isEmpty(), expected.isEmpty());
    // Only one row has an action group. It must come through unchanged at the end, with the new
    // keys placed before it.
    if (entry.contains("Exec=b --open"))
        QVERIFY(result.endsWith("[Desktop Action open]\nExec=b --open\n"));
    // What was written has to read back as the state that was asked for, so the two functions must
    // agree on the keys.
    if (!result.isEmpty())
        QCOMPARE(LoginAutostart::startsProgram(result), starts);
}

void LoginAutostartTest::startsProgram_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("starts");

    QTest::newRow("plain") << QByteArray("[Desktop Entry]\nExec=dyx-attendance\n") << true;
    QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=dyx-attendance\nHidden=true\n") << false;
    // Either key is enough to switch an entry off: Hidden=true or GNOME's own key set to false.
    QTest::newRow("switched off in GNOME")
        << QByteArray("[Desktop Entry]\nExec=dyx-attendance\nX-GNOME-Autostart-enabled=false\n") << false;
    // A key in an action's group says nothing about the entry itself.
    QTest::newRow("hidden only in another group")
        << QByteArray("[Desktop Entry]\nExec=dyx-attendance\n[Desktop Action a]\nHidden=true\n") << true;
    QTest::newRow("not a desktop entry") << QByteArray("garbage\n") << false;
}

void LoginAutostartTest::startsProgram()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, starts);
    QCOMPARE(LoginAutostart::startsProgram(entry), starts);
}

void LoginAutostartTest::execCommand_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("command");

    QTest::newRow("plain") << "/usr/bin/dyx-attendance"
                           << "/usr/bin/dyx-attendance";
    // A blank would split the command into two arguments, so the whole path is put in quotes.
    QTest::newRow("space") << "/home/a b/dyx-attendance"
                           << "\"/home/a b/dyx-attendance\"";
    // Each of $, ` and " needs a backslash inside quotes, and the entry's string escaping doubles
    // that backslash. The file therefore holds two backslashes before each of them; the C++
    // literal shows four.
    QTest::newRow("shell characters") << "/tmp/$x`y\"/d"
                                      << "\"/tmp/\\\\$x\\\\`y\\\\\"/d\"";
    // A percent sign starts a field code such as %f, so a literal one is written twice. It does
    // not call for quotes.
    QTest::newRow("field code") << "/tmp/100%/d"
                                << "/tmp/100%%/d";
    // One backslash becomes two by the quoting and four by the string escaping on top.
    QTest::newRow("backslash") << "/tmp/a\\b"
                               << "\"/tmp/a\\\\\\\\b\"";
}

void LoginAutostartTest::execCommand()
{
    QFETCH(QString, program);
    QFETCH(QString, command);
    QCOMPARE(LoginAutostart::execCommand(program), command);
}

void LoginAutostartTest::autostartCommand_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("onPath");
    QTest::addColumn<QString>("command"); // empty: refused

    // The program's own path is preferred even though a command is found on PATH.
    QTest::newRow("by its path") << "/opt/a b/dyx-attendance-tray"
                                 << "/usr/bin/dyx-attendance"
                                 << "\"/opt/a b/dyx-attendance-tray\"";
    // execCommand() can double a percent sign, yet here a path containing one is not used. The
    // bare command name takes its place if PATH leads to an installed command.
    QTest::newRow("percent, command on PATH") << "/home/u/100%/dyx-attendance-tray"
                                              << "/usr/bin/dyx-attendance"
                                              << "dyx-attendance";
    QTest::newRow("percent, no command on PATH") << "/home/u/100%/dyx-attendance-tray"
                                                 << ""
                                                 << "";
    // The command found on PATH has a percent sign in its own path, so it is no way out either.
    QTest::newRow("percent on PATH too") << "/home/u/100%/dyx-attendance-tray"
                                         << "/home/u/100%/dyx-attendance"
                                         << "";
    // An entry consists of lines, so a line break in the path would cut the Exec line short. It is
    // refused even with a command on PATH.
    QTest::newRow("line break") << "/tmp/a\nb"
                                << "/usr/bin/dyx-attendance"
                                << "";
}

void LoginAutostartTest::autostartCommand()
{
    QFETCH(QString, program);
    QFETCH(QString, onPath);
    QFETCH(QString, command);
    // A refusal arrives as an empty optional and is turned into the empty text that the table uses
    // for it.
    QCOMPARE(LoginAutostart::autostartCommand(program, onPath).value_or(QString()), command);
}

// A FIFO where the entry should be would block a reader for good; a huge file is no desktop entry.
void LoginAutostartTest::entryThatIsNoFileLeavesTheSwitchOff()
{
    const QString path = LoginAutostart::entryPath();
    // Nothing has been switched on yet, so the autostart folder has to be made before the FIFO.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QVERIFY(!LoginAutostart::isEnabled());
    // Switching off has to remove whatever lies at the path, even if it is no regular file.
    QVERIFY(LoginAutostart::disable());
    QVERIFY(!QFileInfo::exists(path));

    // The same path first holds a proper entry that counts as on, so the later "off" can only come
    // from the size.
    writeFile(path, "[Desktop Entry]\nType=Application\nExec=dyx-attendance\n");
    QVERIFY(LoginAutostart::isEnabled());
    QVERIFY(QFile::resize(path, 2LL * 1024 * 1024 * 1024)); // sparse: a hole after the entry
    QVERIFY(!LoginAutostart::isEnabled());
}

void LoginAutostartTest::switchWritesAndRemovesTheEntry_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed") << true;
    QTest::newRow("build tree") << false;
}

void LoginAutostartTest::switchWritesAndRemovesTheEntry()
{
    QFETCH(bool, installed);
    // Without an installed entry, as in a build tree, enable() has no template in the data folders
    // and must still produce a complete entry.
    if (installed)
        writeFile(m_root->filePath("system/applications/dyx-attendance.desktop"),
                  "[Desktop Entry]\nType=Application\nName=蓝杉杉考勤\nExec=dyx-attendance\nIcon=dyx-attendance\n");
    const QString path = m_root->filePath("config/autostart/dyx-attendance.desktop");
    QCOMPARE(LoginAutostart::entryPath(), path);

    QVERIFY(!LoginAutostart::isEnabled());
    // Switching off what was never on succeeds and leaves no trace, not even the folder.
    QVERIFY(LoginAutostart::disable());
    QVERIFY2(!QFileInfo::exists(m_root->filePath("config/autostart")), "nothing is written before the switch is on");

    QVERIFY(LoginAutostart::enable());
    QVERIFY(LoginAutostart::isEnabled());
    const QStringList entry = mainGroup(readFile(path));
    QVERIFY(entry.contains("Name=蓝杉杉考勤"));
    QVERIFY(entry.contains("X-KDE-autostart-after=panel"));
    // filter() returns every Exec line, so a second one would fail too. With an installed entry
    // its command is kept; otherwise the path of the running program goes in, quoted by
    // execCommand().
    QCOMPARE(entry.filter(QRegularExpression("^Exec=")),
             QStringList{"Exec=" + (installed ? "dyx-attendance"
                                              : LoginAutostart::execCommand(QCoreApplication::applicationFilePath()))});

    QVERIFY(LoginAutostart::enable()); // again: the same one entry
    QCOMPARE(QDir(m_root->filePath("config/autostart")).entryList(QDir::Files), QStringList{"dyx-attendance.desktop"});

    // No system entry exists here, so the user's file is deleted. With a system entry it would
    // have to stay as a mask, as switchHoldsOverTheSystemEntry() checks.
    QVERIFY(LoginAutostart::disable());
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!LoginAutostart::isEnabled());
}

void LoginAutostartTest::unwritableFolderLeavesTheSwitchOff()
{
    // A file where the folder should be: no folder can be made there, even by root.
    writeFile(m_root->filePath("config/autostart"), "not a folder");
    QVERIFY(!LoginAutostart::enable());
    QVERIFY(!LoginAutostart::isEnabled());
}

void LoginAutostartTest::switchHoldsOverTheSystemEntry_data()
{
    QTest::addColumn<bool>("turnedOn"); // by the administrator, for everyone
    QTest::newRow("as the package ships it") << false;
    QTest::newRow("turned on for everyone") << true;
}

void LoginAutostartTest::switchHoldsOverTheSystemEntry()
{
    QFETCH(bool, turnedOn);
    const QByteArray installed = "[Desktop Entry]\nType=Application\nName=蓝杉杉考勤\nExec=dyx-attendance\n";
    writeFile(m_root->filePath("system/applications/dyx-attendance.desktop"), installed);
    // In the second folder of XDG_CONFIG_DIRS: every folder counts, not the first alone.
    const QString systemEntry = m_root->filePath("etc/xdg/autostart/dyx-attendance.desktop");
    const QByteArray shipped = LoginAutostart::autostartEntry(installed, {}, false);
    // The administrator's change is imitated by flipping Hidden in a copy, since replace() edits
    // the array it is called on and shipped is const.
    writeFile(systemEntry, turnedOn ? QByteArray(shipped).replace("Hidden=true", "Hidden=false") : shipped);
    // Kept to show after each switch that the system entry has not been written to.
    const QByteArray system = readFile(systemEntry);
    const QString path = LoginAutostart::entryPath();

    QCOMPARE(LoginAutostart::systemEntryPath(), systemEntry);
    // The user has no entry yet, so the system's state decides, and dex has to come to the same
    // answer as isEnabled().
    QCOMPARE(LoginAutostart::isEnabled(), turnedOn);
    QCOMPARE(autostartRuns(), turnedOn);

    QVERIFY(LoginAutostart::enable());
    QVERIFY(LoginAutostart::isEnabled());
    QVERIFY(autostartRuns());

    // Removing the user's entry would leave the system one in force: the user's must mask it.
    QVERIFY(LoginAutostart::disable());
    QVERIFY(!LoginAutostart::isEnabled());
    QVERIFY(mainGroup(readFile(path)).contains("Hidden=true"));
    QVERIFY(!autostartRuns());
    QCOMPARE(readFile(systemEntry), system);

    // The mask is in place now, so switching on has to overwrite its Hidden=true instead of taking
    // the existing file as it is.
    QVERIFY(LoginAutostart::enable());
    QVERIFY(LoginAutostart::isEnabled());
    QVERIFY(autostartRuns());
    QCOMPARE(readFile(systemEntry), system);
}

QTEST_GUILESS_MAIN(LoginAutostartTest)
#include "tst_loginautostart.moc"
