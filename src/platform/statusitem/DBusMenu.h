#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// One entry of the status item's menu.
struct DBusMenuEntry
{
    int id = 0; // above 0; 0 is the menu itself
    QString label;
    bool enabled = true;
    bool separator = false;
    // A switch, shown with a checkmark that is on or off; absent for a plain entry.
    std::optional<bool> checked;

    friend bool operator==(const DBusMenuEntry &, const DBusMenuEntry &) = default;
};

// A menu node as com.canonical.dbusmenu sends it: (ia{sv}av), the children as variants of the same.
struct DBusMenuLayout
{
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayout> children;
};
struct DBusMenuItemProperties
{
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;
struct DBusMenuItemPropertyNames
{
    int id = 0;
    QStringList names;
};
using DBusMenuItemPropertyNamesList = QList<DBusMenuItemPropertyNames>;
struct DBusMenuEvent
{
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

Q_DECLARE_METATYPE(DBusMenuLayout)
Q_DECLARE_METATYPE(DBusMenuItemProperties)
Q_DECLARE_METATYPE(DBusMenuItemPropertiesList)
Q_DECLARE_METATYPE(DBusMenuItemPropertyNames)
Q_DECLARE_METATYPE(DBusMenuItemPropertyNamesList)
Q_DECLARE_METATYPE(DBusMenuEvent)
Q_DECLARE_METATYPE(DBusMenuEventList)

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayout &layout);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayout &layout);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemProperties &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemProperties &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemPropertyNames &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemPropertyNames &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuEvent &event);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuEvent &event);

// The flat menu of the status item, served over com.canonical.dbusmenu so that a panel can show it
// (GNOME opens it on a single click). A click on an entry is reported as triggered(id).
class DBusMenu : public QObject
{
    Q_OBJECT

public:
    explicit DBusMenu(QObject *parent = nullptr);

    static void registerTypes();

    const QList<DBusMenuEntry> &entries() const { return m_entries; }
    // Replaces the entries. The panel is told what changed: the properties of entries it already shows
    // (panels keep those and read them anew only when told), and the layout when entries come, go or move.
    void setEntries(const QList<DBusMenuEntry> &entries);
    uint revision() const { return m_revision; }

signals:
    void triggered(int id);
    // The panel is about to show the menu: a chance to bring its entries up to date.
    void aboutToShow();

private:
    QList<DBusMenuEntry> m_entries;
    uint m_revision = 1;
    class DBusMenuAdaptor *m_adaptor;
    friend class DBusMenuAdaptor;
};

// The com.canonical.dbusmenu interface of a DBusMenu.
class DBusMenuAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit DBusMenuAdaptor(DBusMenu *menu);

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames, DBusMenuLayout &layout);
    DBusMenuItemPropertiesList GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames);
    QDBusVariant GetProperty(int id, const QString &name);
    void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    QList<int> EventGroup(const DBusMenuEventList &events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemsPropertiesUpdated(const DBusMenuItemPropertiesList &updatedProps,
                                const DBusMenuItemPropertyNamesList &removedProps);

private:
    // The property names to answer with: ours among those asked for, or all of ours when none were
    // named. Of a long list from a caller only the start is looked at, once per call.
    static QStringList wantedNames(const QStringList &asked);
    QVariantMap properties(int id, const QStringList &names) const;
    bool knows(int id) const;

    DBusMenu *m_menu;
};
