// dyx-system-autostart DESKTOP-ENTRY OUTPUT: writes the autostart entry the package puts in
// /etc/xdg/autostart, made from the desktop entry as the program makes a user's, but hidden: an
// administrator turns it on for everyone with Hidden=false.

#include "platform/autostart/LoginAutostart.h"

#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: dyx-system-autostart DESKTOP-ENTRY OUTPUT\n", stderr);
        return 2;
    }
    QFile desktopEntry(QFile::decodeName(argv[1]));
    const QByteArray entry = desktopEntry.open(QIODevice::ReadOnly)
                                 ? LoginAutostart::autostartEntry(desktopEntry.readAll(), {}, false)
                                 : QByteArray();
    QFile output(QFile::decodeName(argv[2]));
    if (entry.isEmpty() || !output.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        output.write(entry) != entry.size() || !output.flush()) {
        std::fprintf(stderr, "dyx-system-autostart: cannot make %s from %s\n", argv[2], argv[1]);
        return 1;
    }
    return 0;
}
