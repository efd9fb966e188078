#include "platform/statusitem/PngEncoding.h"

#include <QImage>
#include <QtEndian>

#include <zlib.h>

namespace {

void appendBigEndian(QByteArray &bytes, quint32 value)
{
    char word[4];
    qToBigEndian(value, word);
    bytes.append(word, sizeof word);
}

void appendChunk(QByteArray &png, QByteArrayView type, const QByteArray &data)
{
    const QByteArray typed = type.toByteArray() + data;
    appendBigEndian(png, quint32(data.size()));
    png += typed;
    // The CRC-32 of ISO 3309 that every chunk ends with is zlib's.
    appendBigEndian(png, quint32(crc32_z(0, reinterpret_cast<const Bytef *>(typed.constData()), size_t(typed.size()))));
}

} // namespace

QByteArray pngEncoded(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const qsizetype rowBytes = qsizetype(rgba.width()) * 4;

    QByteArray header;
    appendBigEndian(header, quint32(rgba.width()));
    appendBigEndian(header, quint32(rgba.height()));
    header.append("\x08\x06\x00\x00\x00", 5); // 8 bits per sample, RGBA, deflate, filter set 0, no interlace

    QByteArray rows;
    rows.reserve((rowBytes + 1) * rgba.height());
    for (int y = 0; y < rgba.height(); ++y) {
        rows.append('\0'); // the row's filter: none
        rows.append(reinterpret_cast<const char *>(rgba.constScanLine(y)), rowBytes);
    }

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    // qCompress puts the data's length in front of a zlib stream, which is what PNG's image data is.
    appendChunk(png, "IDAT", qCompress(rows, 9).sliced(4));
    appendChunk(png, "IEND", {});
    return png;
}
