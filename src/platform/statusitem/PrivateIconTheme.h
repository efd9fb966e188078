#pragma once

#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

// A folder of our own icons, laid out as an icon theme (hicolor/22x22/apps/NAME.png, …), that a panel adds
// to its icon search path to find the icons by name. Only this user can open it; it lives in the
// session's runtime folder (the cache folder when there is none) and goes away with the program.
class PrivateIconTheme
{
public:
    PrivateIconTheme();

    // Empty when the folder could not be made.
    QString path() const;
    bool contains(const QString &name) const { return m_names.contains(name); }
    // Writes one icon from square images of the sizes it comes in; false when that did not work out.
    bool add(const QString &name, const QList<QImage> &images);

private:
    bool writeIndex() const;

    QTemporaryDir m_dir;
    QSet<QString> m_names;
    QList<int> m_sizes;
};
