#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>

// The keys and values of one [group] of an INI-style settings file, as desktops write theirs
// (kdeglobals, lxqt.conf), each trimmed, without surrounding double quotes. Lines that are neither a
// group, a key=value pair nor a comment are passed over; a key given twice keeps its last value. Nothing
// in the values is interpreted (no QSettings escapes or variants), so any file reads safely.
QHash<QString, QString> readIniGroup(QByteArrayView text, QStringView group);
