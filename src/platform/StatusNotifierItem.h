#pragma once

#include <QDBusServiceWatcher>
#include <QImage>
#include <QObject>
#include <QString>

class DBusMenu;
class StatusNotifierItemAdaptor;

// The program's item in the desktop's status area, as a StatusNotifierItem on the session bus. It shows
// a one-line label (XAyatanaLabel, read by GNOME's AppIndicator extension, Ubuntu and MATE) and the same
// text as title and tooltip (all that KDE, Budgie and waybar show). It registers with the status-item
// watcher, and again whenever a watcher appears later: a panel started after the program still shows it.
class StatusNotifierItem : public QObject
{
    Q_OBJECT

public:
    explicit StatusNotifierItem(QString id, QObject *parent = nullptr);
    ~StatusNotifierItem() override;

    // Puts the item on the bus; false when there is no session bus.
    bool publish();
    bool isRegisteredWithWatcher() const { return m_registered; }

    QString id() const { return m_id; }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // The widest title, so that the label keeps its width while the title changes.
    QString labelGuide() const { return m_labelGuide; }
    void setLabelGuide(const QString &guide);
    QImage icon() const { return m_icon; }
    void setIcon(const QImage &icon);
    QString serviceName() const { return m_serviceName; }
    // The item's menu, shown by panels that open a menu on click, and where it is on the bus.
    DBusMenu *menu() const { return m_menu; }
    static QString menuObjectPath() { return QStringLiteral("/MenuBar"); }

signals:
    // The user clicked the item (x, y on screen, or 0 when the panel does not say).
    void activated(int x, int y);
    // After every answer of the watcher to our registration, and when the watcher goes away.
    void registrationSettled(bool registered);

private:
    void registerWithWatcher();

    QString m_id;
    QString m_title;
    QString m_labelGuide;
    QImage m_icon;
    QString m_serviceName;
    bool m_registered = false;
    StatusNotifierItemAdaptor *m_adaptor;
    DBusMenu *m_menu;
    QDBusServiceWatcher m_watcherWatcher;
};
