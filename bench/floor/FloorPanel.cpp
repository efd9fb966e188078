// bench_floor: the plainest Qt Widgets program doing the tray program's visible work, the floor its
// footprint is measured against. A status item whose only method is Activate, registered with the
// session's status-item watcher, toggles a frameless panel of Chinese labels and buttons as many as the
// dashboard's; at start it asks the service for the day over HTTPS once, as the first fetch does.
//   bench_floor HOST:PORT CA_PEM TOKEN

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The times and captions are fixed texts, so once built, the only text that changes is the sync
// label, through showSynced().
class FloorPanel : public QWidget
{
public:
    FloorPanel() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setWindowTitle(QStringLiteral("蓝杉杉考勤"));
        // Built on this, the layout hands the panel to every widget placed in it as parent, so the
        // labels and buttons created with a bare new are deleted with the panel.
        auto *layout = new QVBoxLayout(this);
        auto *nameRow = new QHBoxLayout;
        nameRow->addWidget(new QLabel(QStringLiteral("蓝杉杉考勤")));
        nameRow->addStretch();
        nameRow->addWidget(m_synced);
        // nameRow was made without a parent, so its labels, m_synced among them, become children
        // of the panel only when the row joins the outer layout.
        layout->addLayout(nameRow);
        layout->addWidget(new QLabel(QStringLiteral("今日考勤  打卡中")));
        layout->addWidget(new QLabel(QStringLiteral("已工作 7时32分15秒")));
        layout->addWidget(new QLabel(QStringLiteral("首次 09:02  末次 16:34  当前 16:34")));
        layout->addWidget(new QLabel(QStringLiteral("今日目标 已达94%")));
        auto *tiles = new QGridLayout;
        const char *const departures[][2] = {
            {"18:30", "距离18:30下班"}, {"19:00", "今日目标"}, {"20:30", "晚休后下班"}};
        // Each pair fills one grid column, the time in row 0 and its caption in row 1; 18:30 thus
        // stands above its caption in column 0.
        for (int column = 0; column < 3; ++column) {
            tiles->addWidget(new QLabel(QString::fromUtf8(departures[column][0])), 0, column);
            tiles->addWidget(new QLabel(QString::fromUtf8(departures[column][1])), 1, column);
        }
        layout->addLayout(tiles);
        auto *buttons = new QHBoxLayout;
        for (const char *title : {"刷新", "打开蓝杉杉", "更多操作"})
            buttons->addWidget(new QPushButton(QString::fromUtf8(title)));
        layout->addLayout(buttons);
    }

    void showSynced() { m_synced->setText(QStringLiteral("已同步")); }

private:
    // Member initialisers run before the constructor's body, which already needs this label for
    // the name row. The text stays as it is here until a fetch succeeds.
    QLabel *m_synced = new QLabel(QStringLiteral("同步中…"));
};

// The class info sets the interface name QtDBus exports the slots under; without it a name derived
// from the program and class would be used, and calls addressed to org.kde.StatusNotifierItem
// would not match.
class FloorItem : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")

public:
    explicit FloorItem(FloorPanel &panel) : m_panel(panel) {}

public slots:
    // Q_SCRIPTABLE is needed because main() exports scriptable slots only.
    Q_SCRIPTABLE void Activate(int x, int y)
    {
        if (m_panel.isVisible()) {
            m_panel.hide();
            return;
        }
        // Centres the panel on x with its top edge at y: for x = 600 and a hinted width of 300 the
        // left edge lands at 450. The size hint is used since before the first show the panel has
        // not been laid out to its real width.
        m_panel.move(x - m_panel.sizeHint().width() / 2, y);
        m_panel.show();
        m_panel.raise();
        m_panel.activateWindow();
    }

private:
    // Not owned: the panel must outlive the item, which main() ensures by declaring it first.
    FloorPanel &m_panel;
};

void fetchDay(QNetworkAccessManager &network, const QStringList &arguments, FloorPanel &panel)
{
    QNetworkRequest request(
        QUrl(QStringLiteral("https://%1/api/dyx/attendance/GetPersonalAttendance").arg(arguments[1])));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the default authorities for this request, so the server's certificate must chain to
    // one in the given file.
    tls.setCaCertificates(QSslCertificate::fromPath(arguments[2]));
    request.setSslConfiguration(tls);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Authorization", "Bearer " + arguments[3].toUtf8());
    const QJsonObject body{{"date", QDate::currentDate().toString(Qt::ISODate)}, {"period", "day"}};
    QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // The panel is the context object, so the callback is dropped if the panel is destroyed before
    // the reply finishes.
    QObject::connect(reply, &QNetworkReply::finished, &panel, [reply, &panel] {
        // Deletion waits for the event loop, so the reply can still be read below.
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError && QJsonDocument::fromJson(reply->readAll()).isObject())
            panel.showSynced();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The panel starts hidden and is hidden again by Activate; the program has to live on without
    // a visible window.
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = application.arguments();
    // Four counts the program's own name, which lets fetchDay() index arguments 1 to 3 unchecked.
    if (arguments.size() != 4) {
        std::fputs("usage: bench_floor HOST:PORT CA_PEM TOKEN\n", stderr);
        return 2;
    }
    FloorPanel panel;
    FloorItem item(panel);
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QApplication::applicationPid());
    // The object goes first, so whoever sees the service name appear already finds the item behind
    // it; if that fails, the name is not requested.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierItem"), &item, QDBusConnection::ExportScriptableSlots) ||
        !bus.registerService(service)) {
        std::fputs("bench_floor: the session bus refused the status item\n", stderr);
        return 2;
    }
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusMessage registration = QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                               watcher, QStringLiteral("RegisterStatusNotifierItem"));
    registration.setArguments({service});
    bus.send(registration);
    // Declared after the panel, so it is destroyed first, along with any reply still under way.
    QNetworkAccessManager network;
    fetchDay(network, arguments, panel);
    return application.exec();
}

#include "FloorPanel.moc"
