#pragma once

#include "store/AttendanceStore.h"

#include <QObject>
#include <QStringList>

// The store's title as the status item shows it, each change in order: "A → B → C".
class TitleHistory : public QObject
{
public:
    explicit TitleHistory(AttendanceStore &store) : m_store(store), m_titles{store.menuTitle()}
    {
        connect(&store, &AttendanceStore::changed, this, [this] {
            if (m_titles.last() != m_store.menuTitle())
                m_titles << m_store.menuTitle();
        });
    }

    // Ends with the title now: a change not yet announced is, at the event loop's next turn.
    QString text() const
    {
        QStringList titles = m_titles;
        if (titles.last() != m_store.menuTitle())
            titles << m_store.menuTitle();
        return titles.join(QStringLiteral(" → "));
    }

private:
    const AttendanceStore &m_store;
    QStringList m_titles;
};
