#pragma once

#include "platform/statusitem/StatusItemTypes.h"

#include <QDBusAbstractAdaptor>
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

// The flat menu of the status item, served over com.canonical.dbusmenu so that a panel can show it
// (GNOME opens it on a single click). A click on an entry is reported as triggered(id).
class DBusMenu : public QObject
{
    Q_OBJECT

public:
    explicit DBusMenu(QObject *parent = nullptr);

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
    // The bus library has taken in the whole of an overlong call before any of it reaches us; once the
    // call is done, the heap it grew is given back rather than kept for the life of the program.
    void releaseMemoryAfterwards();

    QList<DBusMenuEntry> m_entries;
    uint m_revision = 1;
    bool m_releasePending = false;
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
    // Of a longer list from another program only the start is looked at, so that no caller can keep the
    // event loop busy.
    template <typename T>
    QList<T> capped(const QList<T> &list) const;
    // The property names to answer with: ours among those asked for, or all of ours when none were
    // named. Of a long list from a caller only the start is looked at, once per call.
    QStringList wantedNames(const QStringList &asked) const;
    QVariantMap properties(int id, const QStringList &names) const;
    bool knows(int id) const;

    DBusMenu *m_menu;
};
