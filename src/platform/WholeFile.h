#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `bytes` in one step, so that a reader sees the old file or the new
// one, never a part; false when it could not be written (the old file then stays).
bool writeWholeFile(const QString &path, const QByteArray &bytes);
