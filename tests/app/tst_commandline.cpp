/*
 * Starts the built program once for each table row and checks its exit status and both output
 * streams. commandLine_data fills four columns that commandLine fetches by the same names, so the
 * two must change together. Rows with status 0 expect text on standard output and silence on
 * standard error; rows with status 2 expect the reverse.
 */
#include "config.h"

#include <QProcess>
#include <QtTest>

// The program's command line, run as the real executable: what it prints where, and its exit status.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
};

void CommandLineTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // The expected texts are matched as beginnings, so the first words are enough for the usage.
    // The version text is given in full and contains this test's own qVersion(), so the program
    // must run with the same Qt.
    const QString usage = QStringLiteral("用法：dyx-attendance [选项]");
    // The version, the service host the build carries (none in a test build) and the Qt that runs it.
    const QString version = QStringLiteral("dyx-attendance " DYX_VERSION "\n内置服务主机：无\nQt %1\n")
                                .arg(QString::fromLatin1(qVersion()));
    QTest::newRow("help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("short help") << QStringList{"-h"} << 0 << usage << QString();
    QTest::newRow("version") << QStringList{"--version"} << 0 << version << QString();
    QTest::newRow("short version") << QStringList{"-v"} << 0 << version << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QString() << "未知选项：--bogus";
    QTest::newRow("unknown short option") << QStringList{"-x"} << 2 << QString() << "未知选项：-x";
    // A valid option beside the wrong one must not hide it: the error names the misspelt option
    // and no status is printed.
    QTest::newRow("unknown beside status") << QStringList{"--status", "--jsn"} << 2 << QString() << "未知选项：--jsn";
    QTest::newRow("json alone") << QStringList{"--json"} << 2 << QString() << "--json 和 --follow 只能与 --status 同用";
    QTest::newRow("follow alone") << QStringList{"--follow"} << 2 << QString()
                                  << "--json 和 --follow 只能与 --status 同用";
    // The option exists but takes no value, so this is a different error from an unknown option.
    QTest::newRow("value for a switch") << QStringList{"--status=yes"} << 2 << QString() << "参数有误";
    QTest::newRow("stray argument") << QStringList{"status"} << 2 << QString() << "多余的参数：status";
}

void CommandLineTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcess program;
    program.start(QStringLiteral(DYX_ATTENDANCE_PATH), arguments);
    // False both when the program cannot start and when it is still running after ten seconds, so
    // a hang fails the row.
    QVERIFY(program.waitForFinished(10000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitStatus);
    const QString standardOutput = QString::fromUtf8(program.readAllStandardOutput());
    const QString standardError = QString::fromUtf8(program.readAllStandardError());
    if (exitStatus == 0) {
        QVERIFY2(standardOutput.startsWith(out), qPrintable(standardOutput));
        QVERIFY(standardError.isEmpty());
    } else {
        // The reason first, then the usage; nothing on the output a script would read.
        QVERIFY2(standardError.startsWith(err), qPrintable(standardError));
        QVERIFY(standardError.contains(QStringLiteral("用法：")));
        QVERIFY(standardOutput.isEmpty());
    }
    // Applies to the "--help" row alone; "-h" is checked only for the usage line. constFirst needs
    // a non-empty list, so each row must pass at least one argument.
    if (arguments.constFirst().startsWith("--help"))
        for (const char *option : {"--version", "--status", "--json", "--follow"})
            QVERIFY2(standardOutput.contains(QLatin1String(option)), option);
}

// The test process only starts another program, so it needs no display of its own.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
