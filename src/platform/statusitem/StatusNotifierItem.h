#pragma once

#include "platform/statusitem/PrivateIconTheme.h"

#include <QDBusServiceWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

class DBusMenu;
class StatusNotifierItemAdaptor;

// The program's item in the desktop's status area, as a StatusNotifierItem on the session bus. It shows
// a one-line label (XAyatanaLabel, read by GNOME's AppIndicator extension, Ubuntu and MATE) and the same
// text as title and tooltip (all that KDE, Budgie and waybar show). Its icon goes out both by name, from
// a folder of its own (MATE's indicator applet reads nothing else), and as pixels. It registers with the
// status-item watcher, and again whenever a watcher appears later (a panel started after the program
// still shows it) or drops the item while the program runs.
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
    // Puts an icon into the item's icon folder. Panels take in what the folder holds when they first
    // see the item, so every icon the item will show goes there before it is published.
    bool addIcon(const QString &name, const QList<QImage> &images);
    // Shows an icon added before; the images go to panels that draw the pixels they are sent.
    void setIcon(const QString &name, const QList<QImage> &images);
    // The name panels look up: empty unless the icon is in the folder, so that they use the pixels.
    QString iconName() const;
    QList<QImage> iconImages() const { return m_iconImages; }
    QString iconThemePath() const { return m_iconTheme.path(); }
    QString serviceName() const { return m_serviceName; }
    // The item's menu, shown by panels that open a menu on click.
    DBusMenu *menu() const { return m_menu; }

    // The desktop's leave for the window that the next click opens to take the focus (Wayland). Kept
    // only when it looks like one: short and printable.
    void setActivationToken(const QString &token);
    static bool isActivationToken(const QString &token);
    // A click on the item: announces activated(), with the token lent to Qt for that one click.
    void activate(int x, int y);

signals:
    // The user clicked the item (x, y on screen, or 0 when the panel does not say).
    void activated(int x, int y);
    // After every answer of the watcher to our registration, and when the watcher goes away.
    void registrationSettled(bool registered);

private slots:
    void registerAgainIfDropped(const QString &item);

private:
    void registerWithWatcher();

    QString m_id;
    QString m_title;
    QString m_labelGuide;
    PrivateIconTheme m_iconTheme;
    QString m_iconName;
    QList<QImage> m_iconImages;
    QString m_serviceName;
    QByteArray m_activationToken;
    bool m_registered = false;
    int m_registrationsAfterDrop = 0; // for the current watcher
    StatusNotifierItemAdaptor *m_adaptor;
    DBusMenu *m_menu;
    QDBusServiceWatcher m_watcherWatcher;
};
