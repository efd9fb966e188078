#include "platform/statusitem/PrivateIconTheme.h"

#include "config.h"
#include "platform/files/WholeFile.h"
#include "platform/statusitem/PngEncoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

#include <signal.h>

namespace {

QString iconFolderParent()
{
    QString parent = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (parent.isEmpty()) {
        parent = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QDir().mkpath(parent);
    }
    return parent;
}

const QString folderPrefix = QStringLiteral(DYX_PROGRAM_NAME "-icons-");

// Folders of earlier runs that ended without putting theirs away (killed, crashed): their names carry
// the ids of processes that no longer run.
void removeLeftBehind(const QString &parent)
{
    const QDir folder(parent);
    for (const QString &name : folder.entryList({folderPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const qint64 pid = name.mid(folderPrefix.size()).section(u'-', 0, 0).toLongLong(&isNumber);
        if (isNumber && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QDir(folder.filePath(name)).removeRecursively();
    }
}

// This run's folder, named after its process.
QString folderTemplate()
{
    const QString parent = iconFolderParent();
    removeLeftBehind(parent);
    return parent + u'/' + folderPrefix + QString::number(QCoreApplication::applicationPid()) +
           QStringLiteral("-XXXXXX");
}

QString sizeFolder(int size)
{
    return QStringLiteral("%1x%1/apps").arg(size);
}

} // namespace

// QTemporaryDir makes the folder with mode 0700 and removes it when the program ends.
PrivateIconTheme::PrivateIconTheme() : m_dir(folderTemplate()) {}

QString PrivateIconTheme::path() const
{
    return m_dir.isValid() ? m_dir.path() : QString();
}

bool PrivateIconTheme::add(const QString &name, const QList<QImage> &images)
{
    if (!m_dir.isValid())
        return false;
    bool newSize = false;
    for (const QImage &image : images) {
        const QString folder = m_dir.filePath(QStringLiteral("hicolor/") + sizeFolder(image.width()));
        const QByteArray png = pngEncoded(image);
        if (png.isEmpty() || !QDir().mkpath(folder) ||
            !writeWholeFile(folder + u'/' + name + QStringLiteral(".png"), png))
            return false;
        if (!m_sizes.contains(image.width())) {
            m_sizes.append(image.width());
            newSize = true;
        }
    }
    if (newSize && !writeIndex())
        return false;
    m_names.insert(name);
    return true;
}

// Panels read the theme's folders from its index; without one of ours they would look only in the
// folders that the installed hicolor theme happens to list.
bool PrivateIconTheme::writeIndex() const
{
    QList<int> sizes = m_sizes;
    std::sort(sizes.begin(), sizes.end());
    QStringList folders;
    QString sections;
    for (int size : sizes) {
        folders << sizeFolder(size);
        sections +=
            QStringLiteral("\n[%1]\nSize=%2\nContext=Applications\nType=Threshold\n").arg(sizeFolder(size)).arg(size);
    }
    const QString text =
        QStringLiteral("[Icon Theme]\nName=hicolor\nDirectories=%1\n").arg(folders.join(u',')) + sections;
    return writeWholeFile(m_dir.filePath(QStringLiteral("hicolor/index.theme")), text.toUtf8());
}
