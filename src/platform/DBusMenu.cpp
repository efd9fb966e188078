/*
 * Serves a flat menu over D-Bus: a root with id 0 and the entries as its direct children. Setting
 * new entries raises a revision and announces it; a panel then reads layout and properties through
 * the adaptor, and its clicks and about-to-show notices come back as signals of the menu. The
 * adaptor keeps no copy of the entries but reads the menu's list on each call. The stream
 * operators must write and read fields in the same order, since that order is the wire format.
 */
#include "platform/DBusMenu.h"

#include <QDBusMetaType>

#include <algorithm>

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayout &layout)
{
    argument.beginStructure();
    argument << layout.id << layout.properties;
    // A D-Bus signature cannot be recursive, so each child is wrapped in a variant that holds
    // another structure of this shape.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayout &child : layout.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayout &layout)
{
    argument.beginStructure();
    argument >> layout.id >> layout.properties;
    argument.beginArray();
    // Children are appended below, so whatever the target held before has to go first.
    layout.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // Unpacking the variant calls this operator again, once per level of nesting.
        layout.children.append(qdbus_cast<DBusMenuLayout>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemProperties &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemProperties &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuEvent &event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuEvent &event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

DBusMenu::DBusMenu(QObject *parent) : QObject(parent), m_adaptor(new DBusMenuAdaptor(this))
{
    // The types have to be known to QtDBus before a message carries them, so this happens before
    // the menu can be exported.
    registerTypes();
}

void DBusMenu::registerTypes()
{
    qDBusRegisterMetaType<DBusMenuLayout>();
    qDBusRegisterMetaType<DBusMenuItemProperties>();
    qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuEventList>();
}

void DBusMenu::setEntries(const QList<DBusMenuEntry> &entries)
{
    // An equal list leaves the revision alone, which spares panels a reload and lets AboutToShow
    // report that nothing changed.
    if (entries == m_entries)
        return;
    m_entries = entries;
    ++m_revision;
    // Sent after the list and revision are stored, so a panel that asks at once gets the new ones.
    // Parent 0 marks the whole menu as changed.
    emit m_adaptor->LayoutUpdated(m_revision, 0);
}

DBusMenuAdaptor::DBusMenuAdaptor(DBusMenu *menu) : QDBusAbstractAdaptor(menu), m_menu(menu)
{
    // The adaptor's signals are emitted on it directly, so none need relaying from the menu.
    setAutoRelaySignals(false);
}

bool DBusMenuAdaptor::knows(int id) const
{
    return id == 0 || std::any_of(m_menu->entries().cbegin(), m_menu->entries().cend(),
                                  [id](const DBusMenuEntry &entry) { return entry.id == id; });
}

// An unknown id gives an empty map, and empty `names` means every property. Names the item lacks
// are left out of the answer.
QVariantMap DBusMenuAdaptor::properties(int id, const QStringList &names) const
{
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else {
        for (const DBusMenuEntry &entry : m_menu->entries()) {
            if (entry.id != id)
                continue;
            if (entry.separator) {
                all.insert(QStringLiteral("type"), QStringLiteral("separator"));
            } else {
                all.insert(QStringLiteral("label"), entry.label);
                all.insert(QStringLiteral("enabled"), entry.enabled);
            }
        }
    }
    if (names.isEmpty())
        return all;
    QVariantMap asked;
    for (const QString &name : names) {
        if (all.contains(name))
            asked.insert(name, all.value(name));
    }
    return asked;
}

// Depth 0 returns the node alone; any other depth, -1 included, returns the same full tree,
// because entries have no children. With three entries, parent 0 and depth 1 give the root and
// three children.
uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                DBusMenuLayout &layout)
{
    layout = {parentId, properties(parentId, propertyNames), {}};
    if (parentId == 0 && recursionDepth != 0) {
        for (const DBusMenuEntry &entry : m_menu->entries())
            layout.children.append({entry.id, properties(entry.id, propertyNames), {}});
    }
    return m_menu->revision();
}

DBusMenuItemPropertiesList DBusMenuAdaptor::GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames)
{
    DBusMenuItemPropertiesList items;
    for (int id : ids) {
        if (knows(id))
            items.append({id, properties(id, propertyNames)});
    }
    return items;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString &name)
{
    return QDBusVariant(properties(id, {}).value(name));
}

void DBusMenuAdaptor::Event(int id, const QString &eventId, const QDBusVariant &, uint)
{
    if (eventId == QLatin1String("clicked") && id != 0 && knows(id))
        emit m_menu->triggered(id);
}

QList<int> DBusMenuAdaptor::EventGroup(const DBusMenuEventList &events)
{
    QList<int> unknown;
    // Each id is checked when its turn comes, so entries replaced while an earlier click was
    // handled already count for the later ones.
    for (const DBusMenuEvent &event : events) {
        if (knows(event.id))
            Event(event.id, event.eventId, event.data, event.timestamp);
        else
            unknown.append(event.id);
    }
    return unknown;
}

// Receivers get the chance to call setEntries during the signal. If that moves the revision from 4
// to 5, the answer is true and the panel knows to fetch the layout again; this works only for
// receivers that run directly, not queued.
bool DBusMenuAdaptor::AboutToShow(int id)
{
    if (id != 0)
        return false;
    const uint revision = m_menu->revision();
    emit m_menu->aboutToShow();
    return m_menu->revision() != revision;
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    for (int id : ids) {
        if (!knows(id))
            idErrors.append(id);
    }
    return {};
}
