/*
 * Keeps a flat list of menu entries and serves it over D-Bus, with signals that tell panels what
 * changed. setEntries matches old and new entries by id, stores the new list, then has the adaptor
 * announce altered properties and, under a raised revision, an altered layout. The adaptor's slots
 * answer from that same list and revision, and pass clicks back through the menu's triggered
 * signal. Lists sent by callers are cut to a fixed length, and an overlong one also schedules a
 * heap trim for after the call.
 */
#include "platform/statusitem/DBusMenu.h"

#include <QSet>
#include <QTimer>

#include <algorithm>
#include <ranges>
#include <utility>

#include <malloc.h>

namespace {

// Far more than the menu has entries.
constexpr qsizetype maxGroupSize = 64;

// Every property of an entry, as GetLayout and GetGroupProperties send them and as changes are announced.
QVariantMap entryProperties(const DBusMenuEntry &entry)
{
    // A separator sends its type alone, whatever its other fields hold, so an entry that turns
    // into one has its label and enabled reported as gone.
    if (entry.separator)
        return {{QStringLiteral("type"), QStringLiteral("separator")}};
    QVariantMap all{{QStringLiteral("label"), entry.label}, {QStringLiteral("enabled"), entry.enabled}};
    // A switch that is off still sends toggle-state 0; only an absent value leaves out both toggle
    // properties.
    if (entry.checked) {
        all.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
        all.insert(QStringLiteral("toggle-state"), *entry.checked ? 1 : 0);
    }
    return all;
}

// What a panel that keeps the entries it shows must hear about one of them: the properties that are new or
// have another value, and the names of those it no longer has.
std::pair<QVariantMap, QStringList> propertyChanges(const DBusMenuEntry &before, const DBusMenuEntry &after)
{
    const QVariantMap was = entryProperties(before);
    const QVariantMap is = entryProperties(after);
    QVariantMap changed;
    for (auto property = is.cbegin(); property != is.cend(); ++property) {
        // A property the entry lacked before reads as an invalid QVariant and so counts as
        // changed. A switch going from off to on yields toggle-state 1 alone, with nothing gone.
        if (was.value(property.key()) != property.value())
            changed.insert(property.key(), property.value());
    }
    QStringList gone;
    for (auto property = was.cbegin(); property != was.cend(); ++property) {
        if (!is.contains(property.key()))
            gone.append(property.key());
    }
    return {changed, gone};
}

// The layout is which entries there are, in which order, and which of them are separators.
bool sameLayout(const QList<DBusMenuEntry> &before, const QList<DBusMenuEntry> &after)
{
    const auto shape = [](const DBusMenuEntry &entry) { return std::pair(entry.id, entry.separator); };
    return std::ranges::equal(before, after, {}, shape, shape);
}

} // namespace

DBusMenu::DBusMenu(QObject *parent) : QObject(parent), m_adaptor(new DBusMenuAdaptor(this))
{
    registerStatusItemTypes();
}

void DBusMenu::releaseMemoryAfterwards()
{
    // One pending trim serves several overlong lists, such as the ids and the names of a single
    // call.
    if (std::exchange(m_releasePending, true))
        return;
    // A zero timer fires from the event loop, when the running slot has returned; with the menu as
    // its context it is dropped if the menu goes first.
    QTimer::singleShot(0, this, [this] {
        m_releasePending = false;
        malloc_trim(0);
    });
}

void DBusMenu::setEntries(const QList<DBusMenuEntry> &entries)
{
    if (entries == m_entries)
        return;
    DBusMenuItemPropertiesList updated;
    DBusMenuItemPropertyNamesList removed;
    for (const DBusMenuEntry &entry : entries) {
        const auto before = std::ranges::find(std::as_const(m_entries), entry.id, &DBusMenuEntry::id);
        // A new entry has no earlier state to compare; the layout signal covers it.
        if (before == m_entries.cend())
            continue;
        const auto [changed, gone] = propertyChanges(*before, entry);
        if (!changed.isEmpty())
            updated.append({entry.id, changed});
        if (!gone.isEmpty())
            removed.append({entry.id, gone});
    }
    // Has to be worked out while m_entries still holds the old list.
    const bool layoutChanged = !sameLayout(m_entries, entries);
    // Stored before either signal goes out, so that whoever reacts to one reads the new entries.
    m_entries = entries;
    if (!updated.isEmpty() || !removed.isEmpty())
        emit m_adaptor->ItemsPropertiesUpdated(updated, removed);
    if (layoutChanged) {
        // A changed label alone leaves the revision as it is; AboutToShow relies on this to detect
        // a new layout.
        ++m_revision;
        emit m_adaptor->LayoutUpdated(m_revision, 0);
    }
}

DBusMenuAdaptor::DBusMenuAdaptor(DBusMenu *menu) : QDBusAbstractAdaptor(menu), m_menu(menu)
{
    setAutoRelaySignals(false);
}

template <typename T>
QList<T> DBusMenuAdaptor::capped(const QList<T> &list) const
{
    // A list of 65 is cut to 64 and schedules the trim; one of 64 passes whole.
    if (list.size() > maxGroupSize)
        m_menu->releaseMemoryAfterwards();
    return list.first(std::min(list.size(), maxGroupSize));
}

bool DBusMenuAdaptor::knows(int id) const
{
    return id == 0 || std::any_of(m_menu->entries().cbegin(), m_menu->entries().cend(),
                                  [id](const DBusMenuEntry &entry) { return entry.id == id; });
}

QStringList DBusMenuAdaptor::wantedNames(const QStringList &asked) const
{
    static const QStringList ours{
        QStringLiteral("children-display"), QStringLiteral("type"),        QStringLiteral("label"),
        QStringLiteral("enabled"),          QStringLiteral("toggle-type"), QStringLiteral("toggle-state")};
    if (asked.isEmpty())
        return ours;
    const QStringList looked = capped(asked);
    QStringList wanted;
    // Walking our own names drops unknown and repeated ones: label, foo, label gives just label.
    for (const QString &name : ours) {
        if (looked.contains(name))
            wanted.append(name);
    }
    return wanted;
}

QVariantMap DBusMenuAdaptor::properties(int id, const QStringList &names) const
{
    QVariantMap all;
    // The menu itself has this one property; an id that matches no entry leaves the map empty.
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (const auto entry = std::ranges::find(m_menu->entries(), id, &DBusMenuEntry::id);
               entry != m_menu->entries().cend()) {
        all = entryProperties(*entry);
    }
    QVariantMap wanted;
    for (const QString &name : names) {
        if (all.contains(name))
            wanted.insert(name, all.value(name));
    }
    return wanted;
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                DBusMenuLayout &layout)
{
    const QStringList names = wantedNames(propertyNames);
    layout = {parentId, properties(parentId, names), {}};
    // Entries have no children, so any depth but 0 gives the same single level, and an entry as
    // parent gets none.
    if (parentId == 0 && recursionDepth != 0) {
        for (const DBusMenuEntry &entry : m_menu->entries())
            layout.children.append({entry.id, properties(entry.id, names), {}});
    }
    return m_menu->revision();
}

DBusMenuItemPropertiesList DBusMenuAdaptor::GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames)
{
    const QStringList names = wantedNames(propertyNames);
    DBusMenuItemPropertiesList items;
    for (int id : capped(ids)) {
        if (knows(id))
            items.append({id, properties(id, names)});
    }
    return items;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString &name)
{
    return QDBusVariant(properties(id, wantedNames({name})).value(name));
}

void DBusMenuAdaptor::Event(int id, const QString &eventId, const QDBusVariant &, uint)
{
    if (eventId != QLatin1String("clicked") || id == 0)
        return;
    // A greyed-out entry does nothing, whoever clicks it.
    const auto entry = std::ranges::find(m_menu->entries(), id, &DBusMenuEntry::id);
    // A separator is enabled by default, so it needs its own test.
    if (entry != m_menu->entries().cend() && entry->enabled && !entry->separator)
        emit m_menu->triggered(id);
}

QList<int> DBusMenuAdaptor::EventGroup(const DBusMenuEventList &events)
{

    QList<int> unknown;
    QSet<int> clicked; // once per entry, however often the list names it
    // With only entry 3 known and enabled, clicks on 3, 3 and 9 trigger 3 once and return 9.
    for (const DBusMenuEvent &event : capped(events)) {
        if (!knows(event.id)) {
            unknown.append(event.id);
        } else if (event.eventId == QLatin1String("clicked") && !clicked.contains(event.id)) {
            clicked.insert(event.id);
            Event(event.id, event.eventId, event.data, event.timestamp);
        }
    }
    return unknown;
}

bool DBusMenuAdaptor::AboutToShow(int id)
{
    if (id != 0)
        return false;
    // Read before the signal, since a directly connected handler may call setEntries while it is
    // being emitted. True then means the layout changed; mere property changes give false and are
    // announced by their own signal.
    const uint revision = m_menu->revision();
    emit m_menu->aboutToShow();
    return m_menu->revision() != revision;
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    for (int id : capped(ids)) {
        if (!knows(id))
            idErrors.append(id);
    }
    return {};
}
