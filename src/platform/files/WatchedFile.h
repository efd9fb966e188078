#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>

// A small file another program writes (a desktop's settings), followed as it changes: written in place,
// replaced by a new file renamed over it (as most programs save theirs), removed, or made later in a
// folder that exists. The system tells of each change (inotify); nothing is polled.
class WatchedFile : public QObject
{
    Q_OBJECT

public:
    explicit WatchedFile(const QString &path, QObject *parent = nullptr);

    // What the file held when last read: empty while there is none, and at most its first mebibyte.
    const QByteArray &contents() const { return m_contents; }

signals:
    void contentsChanged();

private:
    void reread();

    QString m_path;
    QFileSystemWatcher m_watcher;
    QByteArray m_contents;
};
