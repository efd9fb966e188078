#pragma once

#include "store/AttendanceStore.h"

#include <QObject>
#include <QStringList>

// The store's title as the status item shows it, each change in order: "A → B → C".
class TitleHistory : public QObject
{
public:
    explicit TitleHistory(AttendanceStore &store) : m_titles{store.menuTitle()}
    {
        connect(&store, &AttendanceStore::changed, this, [this, &store] {
            if (m_titles.last() != store.menuTitle())
                m_titles << store.menuTitle();
        });
    }

    QString text() const { return m_titles.join(QStringLiteral(" → ")); }

private:
    QStringList m_titles;
};
