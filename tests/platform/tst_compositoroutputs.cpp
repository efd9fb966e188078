/*
 * Runs CompositorOutputs against real compositor processes and checks the list of outputs it
 * reports. Two of the tests start a headless Weston in a private runtime folder, wait for its
 * socket, connect by full path and poll until the expected list appears. The last puts a mute
 * local server in the compositor's place and waits for the client to hang up.
 */
#include "platform/wayland/CompositorOutputs.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(CompositorOutput)

class CompositorOutputsTest : public QObject
{
    Q_OBJECT

private slots:
    void outputsAsTheCompositorTells_data();
    void outputsAsTheCompositorTells();
    void noOutputsOnceTheCompositorIsGone();
    void givesUpOnACompositorThatNeverAnswers();
};

namespace {

// A fixed name cannot clash between runs, because each socket lies in a temporary folder of its
// own.
const char *const socketName = "wayland-test";

// A headless Weston on a runtime folder of its own, with one output.
class Weston
{
public:
    explicit Weston(const QStringList &output)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Weston creates its socket under this folder, so the test stays apart from a desktop
        // session's own compositor.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(DYX_WESTON_PATH),
                        QStringList{QStringLiteral("--backend=headless-backend.so"),
                                    QStringLiteral("--shell=kiosk-shell.so"), QStringLiteral("--no-config"),
                                    QStringLiteral("--socket=") + socketName} +
                            output);
    }
    ~Weston() { stop(); }

    QByteArray socket() const { return QFile::encodeName(m_runtime.filePath(socketName)); }
    bool listening()
    {
        // Polls for the socket file, for five seconds by default; false means it never appeared,
        // and the log then serves as the failure message.
        return QTest::qWaitFor([this] { return QFile::exists(m_runtime.filePath(socketName)); });
    }
    QByteArray log() { return m_process.readAll(); }
    // May run twice, by hand and again from the destructor; with no process running, both calls
    // return at once.
    void stop()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }

private:
    // Declared before the process, so the folder is removed only after the process object is gone.
    QTemporaryDir m_runtime;
    QProcess m_process;
};

} // namespace

void CompositorOutputsTest::outputsAsTheCompositorTells_data()
{
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<CompositorOutput>("told");

    // Weston's sizes are logical: the output's device pixels are so many times the scale.
    QTest::newRow("100 %") << QStringList{"--width=1920", "--height=1080"}
                           << CompositorOutput{QPoint(0, 0), QSize(1920, 1080)};
    QTest::newRow("200 %") << QStringList{"--width=1280", "--height=800", "--scale=2"}
                           << CompositorOutput{QPoint(0, 0), QSize(2560, 1600)};
    // A quarter turn swaps the sides: 1280 x 800 is told as 800 x 1280.
    QTest::newRow("turned a quarter") << QStringList{"--width=1280", "--height=800", "--transform=rotate-90"}
                                      << CompositorOutput{QPoint(0, 0), QSize(800, 1280)};
}

void CompositorOutputsTest::outputsAsTheCompositorTells()
{
    QFETCH(QStringList, output);
    QFETCH(CompositorOutput, told);
    Weston weston(output);
    QVERIFY2(weston.listening(), weston.log().constData());
    const CompositorOutputs outputs(weston.socket());
    QTRY_COMPARE(outputs.outputs(), QList<CompositorOutput>{told});
}

void CompositorOutputsTest::noOutputsOnceTheCompositorIsGone()
{
    Weston weston({"--width=1280", "--height=800", "--scale=2"});
    QVERIFY2(weston.listening(), weston.log().constData());
    const CompositorOutputs outputs(weston.socket());
    // Without first seeing the output, the empty list below could just mean that nothing had
    // arrived yet.
    QTRY_COMPARE(outputs.outputs().size(), 1);
    weston.stop();
    QTRY_VERIFY(outputs.outputs().isEmpty());
}

void CompositorOutputsTest::givesUpOnACompositorThatNeverAnswers()
{
    QTemporaryDir runtime;
    QLocalServer silent;
    QVERIFY(silent.listen(runtime.filePath(socketName)));
    const CompositorOutputs outputs(QFile::encodeName(runtime.filePath(socketName)));
    QVERIFY(silent.waitForNewConnection(5000));
    // The socket is a child of the server; declared later, it is deleted first, so the server does
    // not delete it again.
    std::unique_ptr<QLocalSocket> client(silent.nextPendingConnection());
    // The server never writes a byte, so the state changes only when the other end closes the
    // connection.
    QTRY_COMPARE_WITH_TIMEOUT(client->state(), QLocalSocket::UnconnectedState, 5000);
    QVERIFY(outputs.outputs().isEmpty());
}

QTEST_GUILESS_MAIN(CompositorOutputsTest)
#include "tst_compositoroutputs.moc"
