#include "platform/files/WholeFile.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Unbuffered: with a buffer, Qt 6.4's commit() reports success on a full disk and leaves an empty file.
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() &&
           file.commit();
}

std::variant<QByteArray, FileRefusal> readSmallFile(const QString &path, qsizetype maxBytes)
{
    // Non-blocking, so that opening a FIFO without a writer returns at once; its type is checked next.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? FileRefusal::Missing : FileRefusal::Unreadable;
    struct stat status = {};
    std::variant<QByteArray, FileRefusal> result = FileRefusal::Unreadable;
    if (::fstat(fd, &status) != 0) {
        result = FileRefusal::Unreadable;
    } else if (!S_ISREG(status.st_mode)) {
        result = FileRefusal::NotRegular;
    } else if (status.st_size > maxBytes) {
        result = FileRefusal::TooLarge;
    } else {
        // The file may grow while it is read: never more than the limit and one byte.
        QByteArray bytes(std::min<qsizetype>(status.st_size, maxBytes) + 1, Qt::Uninitialized);
        qsizetype total = 0;
        for (;;) {
            if (total == bytes.size()) {
                if (total > maxBytes)
                    break;
                bytes.resize(std::min(total * 2, maxBytes + 1));
            }
            const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                total = n < 0 ? -1 : total;
                break;
            }
            total += n;
        }
        if (total < 0) {
            result = FileRefusal::Unreadable;
        } else if (total > maxBytes) {
            result = FileRefusal::TooLarge;
        } else {
            bytes.resize(total);
            result = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
}
