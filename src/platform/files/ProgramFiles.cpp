/*
 * Picks between two places for a file on each call; the installed path is returned without
 * checking it exists.
 */
#include "platform/files/ProgramFiles.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ProgramFiles {

QString locate(const QString &installedPath)
{
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + QFileInfo(installedPath).fileName();
    return QFileInfo(beside).isFile() ? beside : installedPath;
}

} // namespace ProgramFiles
