#include "platform/files/WatchedFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Desktop settings files hold a few kilobytes.
constexpr qint64 largestFile = 1024 * 1024;

} // namespace

WatchedFile::WatchedFile(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    // The folder tells when the file is made, removed or replaced; the file, when it is written.
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &WatchedFile::reread);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &WatchedFile::reread);
    reread();
}

void WatchedFile::reread()
{
    // Watched again each time: a file replaced by another keeps the old one's watch until that is gone.
    if (m_watcher.files().contains(m_path))
        m_watcher.removePath(m_path);
    QFile file(m_path);
    QByteArray contents;
    if (file.open(QIODevice::ReadOnly)) {
        m_watcher.addPath(m_path);
        contents = file.read(largestFile);
    }
    if (contents == m_contents)
        return;
    m_contents = contents;
    emit contentsChanged();
}
