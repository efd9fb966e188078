/*
 * Decodes the binary settings blob into a map from name to value. parseXSettings() takes the byte
 * order from the first byte and then walks the entries with one BlobReader, whose offset is the
 * only state and moves forward only after a bounds check. A failed read comes back as an empty
 * optional or false, and the parser then drops the whole result, since every later entry depends
 * on the offset.
 */
#include "platform/look/XSettingsBlob.h"

#include <QColor>

#include <limits>

namespace {

class BlobReader
{
public:
    BlobReader(QByteArrayView blob, bool bigEndian) : m_blob(blob), m_bigEndian(bigEndian) {}

    bool skip(qsizetype count)
    {
        // Compared with what is left, not by adding to the offset, so that a huge count cannot
        // overflow. A refused skip leaves the offset where it was.
        if (count < 0 || count > m_blob.size() - m_offset)
            return false;
        m_offset += count;
        return true;
    }

    // Skips to the next multiple of four, as each name and string value is padded.
    bool align() { return skip((4 - m_offset % 4) % 4); }

    template <typename T>
    std::optional<T> number()
    {
        if (qsizetype(sizeof(T)) > m_blob.size() - m_offset)
            return std::nullopt;
        quint64 value = 0;
        for (qsizetype i = 0; i < qsizetype(sizeof(T)); ++i) {
            // The most significant byte is taken first in either order: bytes 01 02 give 258 when
            // big-endian and 513 when little-endian.
            const qsizetype at = m_bigEndian ? i : qsizetype(sizeof(T)) - 1 - i;
            value = value << 8 | quint8(m_blob[m_offset + at]);
        }
        m_offset += qsizetype(sizeof(T));
        return T(value);
    }

    // Returns a view into the blob, not a copy, so it is valid only as long as the blob's bytes
    // are.
    std::optional<QByteArrayView> bytes(qsizetype count)
    {
        const qsizetype start = m_offset;
        if (!skip(count))
            return std::nullopt;
        return m_blob.sliced(start, count);
    }

private:
    QByteArrayView m_blob;
    bool m_bigEndian;
    qsizetype m_offset = 0;
};

enum SettingType : quint8 { integerType = 0, stringType = 1, colorType = 2 };

std::optional<QVariant> readValue(BlobReader &reader, quint8 type)
{
    switch (type) {
    case integerType:
        if (const auto value = reader.number<qint32>())
            return QVariant(int(*value));
        return std::nullopt;
    case stringType: {
        const auto length = reader.number<quint32>();
        // Matters where qsizetype has 32 bits: a length above its maximum would turn negative in
        // the cast below.
        if (!length || *length > quint32(std::numeric_limits<qsizetype>::max()))
            return std::nullopt;
        const auto text = reader.bytes(qsizetype(*length));
        if (!text || !reader.align())
            return std::nullopt;
        return QVariant(QString::fromUtf8(*text));
    }
    case colorType: {
        // In this order, blue before green.
        const auto red = reader.number<quint16>();
        const auto blue = reader.number<quint16>();
        const auto green = reader.number<quint16>();
        const auto alpha = reader.number<quint16>();
        // Checking the last one is enough: a failed read does not move the offset, so if an
        // earlier channel had found too few bytes, this one would have too.
        if (!alpha)
            return std::nullopt;
        return QVariant(QColor::fromRgba64(*red, *green, *blue, *alpha));
    }
    default:
        return std::nullopt; // its length is unknown, so nothing after it can be read
    }
}

} // namespace

std::optional<XSettings> parseXSettings(QByteArrayView blob)
{
    // The cast matters where char is signed: 0xFF would be -1 there and pass as not above 1.
    if (blob.isEmpty() || quint8(blob[0]) > 1)
        return std::nullopt;
    BlobReader reader(blob, blob[0] == 1);
    // The byte order mark and three bytes of padding. On a shorter blob the skip is refused, and
    // the read of the serial then fails as well.
    reader.skip(4);
    const auto serial = reader.number<quint32>();
    const auto count = reader.number<quint32>();
    if (!serial || !count)
        return std::nullopt;
    XSettings settings;
    // The count comes from the blob, but an absurd one does no harm: each entry consumes at least
    // 12 bytes, so the loop ends with the first read past the end.
    for (quint32 i = 0; i < *count; ++i) {
        const auto type = reader.number<quint8>();
        const auto nameLength = reader.skip(1) ? reader.number<quint16>() : std::nullopt;
        const auto name = nameLength ? reader.bytes(*nameLength) : std::nullopt;
        if (!type || !name || !reader.align() || !reader.number<quint32>()) // the last change's serial
            return std::nullopt;
        const std::optional<QVariant> value = readValue(reader, *type);
        if (!value)
            return std::nullopt;
        // The name is copied here, as the text was in readValue(), so the map may outlive the
        // blob.
        settings.insert(name->toByteArray(), *value);
    }
    return settings;
}
