/*
 * Builds the bytes by appending: a 12-byte header with byte order, serial and count, then the
 * settings in list order. number() writes integers in the chosen byte order, and pad() fills up to
 * four bytes so that what follows starts aligned.
 */
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

// An XSETTINGS blob as a settings daemon writes it into _XSETTINGS_SETTINGS: an int, a QString or a QColor
// for each name, in either byte order.
class XSettingsWriter
{
public:
    explicit XSettingsWriter(bool bigEndian = false) : m_bigEndian(bigEndian) {}

    QByteArray blob(const QList<std::pair<QByteArray, QVariant>> &settings, quint32 serial = 1) const
    {
        QByteArray out;
        out.append(char(m_bigEndian ? 1 : 0)).append(3, '\0');
        number(out, serial, 4);
        number(out, quint32(settings.size()), 4);
        for (const auto &[name, value] : settings) {
            const bool isText = value.metaType().id() == QMetaType::QString;
            const bool isColor = value.metaType().id() == QMetaType::QColor;
            // A value that is neither a QString nor a QColor goes out as an integer through
            // toInt(), which gives 0 when it cannot convert.
            out.append(char(isText ? 1 : isColor ? 2 : 0)).append('\0');
            number(out, quint64(name.size()), 2);
            out.append(name);
            pad(out);
            number(out, serial, 4);
            if (isText) {
                const QByteArray text = value.toString().toUtf8();
                number(out, quint64(text.size()), 4);
                out.append(text);
                pad(out);
            } else if (isColor) {
                const QRgba64 color = value.value<QColor>().rgba64();
                // The format puts blue before green.
                for (quint16 channel : {color.red(), color.blue(), color.green(), color.alpha()})
                    number(out, channel, 2);
            } else {
                number(out, quint32(value.toInt()), 4);
            }
        }
        return out;
    }

private:
    void number(QByteArray &out, quint64 value, int bytes) const
    {
        for (int i = 0; i < bytes; ++i) {
            // 0x0102 in 2 bytes becomes 01 02 big-endian and 02 01 little-endian.
            const int shift = 8 * (m_bigEndian ? bytes - 1 - i : i);
            out.append(char(value >> shift & 0xff));
        }
    }
    // The 13-byte name Net/ThemeName gets 3 zeros; the outer % 4 turns 4 into 0 when the size is
    // already aligned.
    static void pad(QByteArray &out) { out.append((4 - out.size() % 4) % 4, '\0'); }

    bool m_bigEndian;
};
