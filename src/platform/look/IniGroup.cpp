/*
 * Scans the text once, line by line, remembering whether the last group header was the wanted one
 * and collecting pairs only while it was. A group that appears twice is merged.
 */
#include "platform/look/IniGroup.h"

QHash<QString, QString> readIniGroup(QByteArrayView text, QStringView group)
{
    QHash<QString, QString> values;
    bool inGroup = false;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        // A last line without a newline still counts; start then passes the size and ends the
        // loop.
        if (end < 0)
            end = text.size();
        const QString line = QString::fromUtf8(text.sliced(start, end - start)).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            // KDE marks a group that the user may not change with a suffix: [Colors:Window][$i].
            const qsizetype end = line.indexOf(u']');
            // For "[Colors:Window][$i]" the first bracket closes at 14, so the 13 characters from
            // 1 are compared. A header that is never closed ends the current group.
            inGroup = end > 0 && QStringView(line).sliced(1, end - 1) == group;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Zero means an empty key, a negative index no equals sign at all. Later equals signs stay
        // in the value.
        if (!inGroup || equals <= 0)
            continue;
        QString value = line.sliced(equals + 1).trimmed();
        // The size check keeps a lone quote, which both starts and ends the value, from being cut
        // to a negative length.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.sliced(1, value.size() - 2);
        values.insert(line.first(equals).trimmed(), value);
    }
    return values;
}
