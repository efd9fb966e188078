#include "websignin/WebProfileQueue.h"

#include <QProcess>
#include <QtTest>

#include <memory>

// Helpers take turns at the one web profile: each start waits for every helper held before it, in the
// order asked, and is dropped with its context.
class WebProfileQueueTest : public QObject
{
    Q_OBJECT

private slots:
    void startsWaitForEveryHeldHelper();
    void startOfAGoneContextIsDropped();
    void helperMayOutliveItsQueue();
};

void WebProfileQueueTest::startsWaitForEveryHeldHelper()
{
    WebProfileQueue queue;
    QObject context;
    QStringList started;
    auto first = std::make_unique<QProcess>();
    auto second = std::make_unique<QProcess>();
    queue.whenFree(&context, [&] {
        started.append("first");
        queue.hold(first.get());
        queue.hold(second.get());
    });
    QCOMPARE(started, QStringList{"first"}); // nothing held: at once
    queue.whenFree(&context, [&] { started.append("second"); });
    queue.whenFree(&context, [&] { started.append("third"); });
    first.reset();
    QCOMPARE(started, QStringList{"first"}); // one still held
    second.reset();
    QCOMPARE(started, (QStringList{"first", "second", "third"}));
}

void WebProfileQueueTest::startOfAGoneContextIsDropped()
{
    WebProfileQueue queue;
    QObject context;
    auto gone = std::make_unique<QObject>();
    auto helper = std::make_unique<QProcess>();
    queue.hold(helper.get());
    QStringList started;
    queue.whenFree(gone.get(), [&] { started.append("gone"); });
    queue.whenFree(&context, [&] { started.append("kept"); });
    gone.reset();
    helper.reset();
    QCOMPARE(started, QStringList{"kept"});
}

// A helper closing in the background may end after the program put its queue away.
void WebProfileQueueTest::helperMayOutliveItsQueue()
{
    auto helper = std::make_unique<QProcess>();
    int started = 0;
    {
        WebProfileQueue queue;
        QObject context;
        queue.hold(helper.get());
        queue.whenFree(&context, [&] { ++started; });
    }
    helper.reset();
    QCOMPARE(started, 0);
}

QTEST_GUILESS_MAIN(WebProfileQueueTest)
#include "tst_webprofilequeue.moc"
