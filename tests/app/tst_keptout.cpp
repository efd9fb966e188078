#include "app/AttendanceMenuBarApp.h"
#include "app/PanelWindow.h"
#include "app/SingleInstance.h"
#include "platform/secrets/Keychain.h"
#include "support/PublishedStatus.h"
#include "support/StandinProcess.h"
#include "support/StatusWatcherProcess.h"
#include "support/TestEnvironment.h"
#include "views/DayDashboard.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QtTest>

#include <optional>

// What the tray program keeps out of its memory for the whole session it runs, each for a reason:
// - the web engine: the web sign-in runs in its own helper program, which ends with the sign-in;
// - Qt's image-format plugins (and libjpeg and Qt SVG with them): the status item's icons go through our
//   own PNG writer, as Qt's image writer loads every installed plugin to ask whether it would write them
//   (half a MiB);
// - libsecret: the keychain speaks the Secret Service over Qt D-Bus itself (3.6 MiB; libgcrypt stays
//   mapped all the same, as libdbus-1 brings it through libsystemd, but is never set up);
// - the system's CJK font collections, 20 MB files: the panel draws from the faces cut at build time;
// - Qt's style-sheet machinery on the open dashboard (0.5 MiB; the sign-in form's buttons do carry a style
//   sheet): it lives inside QtWidgets, so it is looked for in the dashboard's styles, not in mapped files.
class KeptOutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void trayProgramMapsNothingKeptOut();
    void dashboardCarriesNoStyleSheet();

private:
    static QStringList keptOutFiles(qint64 pid);
    // Runs xdotool on the X server of DISPLAY; its output, or absent when it failed.
    static std::optional<QString> xdotool(const QStringList &arguments);

    TestEnvironment m_environment;
    Keychain m_keychain;
    StandinProcess m_standin;
    std::unique_ptr<QProcess> m_tray;
};

void KeptOutTest::initTestCase()
{
    QVERIFY(m_standin.isRunning());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool (which types as a user does) is not installed; see scripts/install-deps");
    m_environment.writeSettings(
        {{"dyx.service.host", m_standin.host()}, {"dyx.service.caCertificates", m_standin.caPath()}});
}

void KeptOutTest::cleanup()
{
    if (!m_tray)
        return;
    m_tray->terminate();
    if (!QTest::qWaitFor([&] { return m_tray->state() == QProcess::NotRunning; }, 20000))
        m_tray->kill();
    m_tray.reset();
}

QStringList KeptOutTest::keptOutFiles(qint64 pid)
{
    static const QRegularExpression keptOut(
        QStringLiteral(R"(libQt6WebEngine|/imageformats/|libsecret|NotoSansCJK|NotoSerifCJK)"));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no maps)")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // address, permissions, offset, device, inode, path
        const QString path = QString::fromUtf8(line).section(QLatin1Char(' '), 5).trimmed();
        if (path.contains(keptOut) && !found.contains(path))
            found += path;
    }
    return found;
}

std::optional<QString> KeptOutTest::xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Started signed out as a user would, its panel opened through the status item, signed in by typing
// into the panel, the day fetched and shown.
void KeptOutTest::trayProgramMapsNothingKeptOut()
{
    QCoro::waitFor(m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount));
    StatusWatcherProcess watcher;
    QVERIFY(watcher.start());
    m_tray = std::make_unique<QProcess>();
    QProcess &tray = *m_tray;
    tray.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    tray.start(QStringLiteral(DYX_ATTENDANCE_PATH), {});
    QVERIFY(!watcher.waitForEvent("registered").isEmpty());
    // A loaded machine can take seconds to start and read the keyring.
    QVERIFY(QTest::qWaitFor([] { return publishedStatus().value("class").toString() == "signed-out"; }, 30000));

    watcher.activate(600, 10);
    std::optional<QString> panel;
    QVERIFY(QTest::qWaitFor(
        [&] {
            panel = xdotool({"search", "--onlyvisible", "--pid", QString::number(tray.processId())});
            return panel && !panel->isEmpty();
        },
        10000));
    QStringList found = keptOutFiles(tray.processId());
    QVERIFY2(found.isEmpty(), qPrintable("signed out, panel open: " + found.join(", ")));

    // The account field has the focus; Return in it goes on to the password, and in that signs in.
    const QString window = panel->section(QLatin1Char('\n'), 0, 0);
    QVERIFY(xdotool({"windowfocus", "--sync", window}));
    QVERIFY(xdotool({"type", "--delay", "20", "wang"}));
    QVERIFY(xdotool({"key", "Return"}));
    QVERIFY(xdotool({"type", "--delay", "20", "demo"}));
    QVERIFY(xdotool({"key", "Return"}));
    QVERIFY(QTest::qWaitFor(
        [] {
            const QString state = publishedStatus().value("class").toString();
            return !state.isEmpty() && state != "signed-out" && state != "syncing";
        },
        30000));
    QTest::qWait(1500); // the dashboard drawn and ticking: its name, figures and timeline
    found = keptOutFiles(tray.processId());
    QVERIFY2(found.isEmpty(), qPrintable("signed in, dashboard open: " + found.join(", ")));
}

void KeptOutTest::dashboardCarriesNoStyleSheet()
{
    QCoro::waitFor(m_keychain.save(QStringLiteral("tok"), Keychain::tokenService, Keychain::tokenAccount));
    m_standin.setScript({{200, testData("attendance-at-work.json")}});
    // A status area to sit in: without one the program opens its panel at once, before the keychain answers.
    StatusWatcherProcess watcher;
    QVERIFY(watcher.start());
    AttendanceMenuBarApp app(m_keychain);
    // The record's day.
    app.store().setClock([] { return QDateTime::fromString(QStringLiteral("2024-05-06T08:00:00Z"), Qt::ISODate); });
    QVERIFY(QTest::qWaitFor([&] { return app.store().day().has_value(); }, 20000));
    app.showPanel();
    QVERIFY(QTest::qWaitForWindowExposed(&app.panel()));
    QVERIFY(app.panel().findChild<DayDashboard *>());
    QVERIFY(qApp->styleSheet().isEmpty());
    for (const QWidget *widget : app.panel().findChildren<QWidget *>()) {
        QVERIFY2(!widget->style()->inherits("QStyleSheetStyle"),
                 qPrintable(widget->metaObject()->className() + (" " + widget->objectName())));
    }
    QCoro::waitFor(m_keychain.deleteItem(Keychain::tokenService, Keychain::tokenAccount));
}

QTEST_MAIN(KeptOutTest)
#include "tst_keptout.moc"
