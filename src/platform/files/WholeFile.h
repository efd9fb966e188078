#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

// Replaces the file at `path` with `bytes` in one step, so that a reader sees the old file or the new
// one, never a part; false when it could not be written (the old file then stays).
bool writeWholeFile(const QString &path, const QByteArray &bytes);

// Why a small file of the user's could not be taken in.
enum class FileRefusal {
    Missing,
    Unreadable,
    NotRegular, // a FIFO, device or folder: reading it could block or never end
    TooLarge,
};

// Far more than any settings or desktop entry of ours; a larger file is not one.
inline constexpr qsizetype smallFileMaxBytes = 1024 * 1024;

// The bytes of a regular file of at most `maxBytes`, read without ever blocking on what is at `path`.
std::variant<QByteArray, FileRefusal> readSmallFile(const QString &path, qsizetype maxBytes = smallFileMaxBytes);
